#pragma once

#include <QWidget>

namespace vq::platform {

// A widget that always covers its whole parent, on top of the parent's other children, also
// after the parent resizes or the overlay moves to another parent. Overlays sharing a parent
// stack in the order they last covered it.
class CoverOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit CoverOverlay(QWidget *parent = nullptr);

    // Moves the overlay onto `view`, covering it, on top.
    void coverView(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void followParent();
    void comeBackOnTop();

    QWidget *m_followed = nullptr;
};

} // namespace vq::platform
