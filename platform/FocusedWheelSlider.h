#pragma once

#include <QSlider>

namespace vq::platform {

// A slider that takes wheel turns only after the owner chose it, by a click or by Tab: scrolling
// a long form with the wheel passes over it to the scroll area instead of changing its value,
// even when it holds the focus a window gives its first widget.
class FocusedWheelSlider : public QSlider
{
    Q_OBJECT
public:
    explicit FocusedWheelSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool m_chosen = false;
};

} // namespace vq::platform
