#pragma once

#include "platform/CoverOverlay.h"

#include <QPointer>

class QLabel;
class QGraphicsOpacityEffect;

namespace vq::platform {

class ActivityIndicator;
class ProgressRing;

// A progress overlay over a screen: a dark rounded box in the middle with a spinner or a
// determinate ring and a label. It blocks touches to the screen beneath while shown and deletes
// itself once hidden.
class ProgressOverlay : public CoverOverlay
{
    Q_OBJECT
public:
    enum class Mode { Indeterminate, Determinate };

    static constexpr int fadeMilliseconds = 300;

    // A new overlay shown on `view`; owned by the view until it hides.
    static ProgressOverlay *showOn(QWidget *view, bool animated);

    Mode mode() const;
    void setMode(Mode mode);
    // 0 to 1, shown by the ring in determinate mode.
    double progress() const;
    void setProgress(double progress);
    QString labelText() const;
    void setLabelText(const QString &text);

    // Hides (fading out when animated) and then deletes the overlay. Main thread only.
    void hideOverlay(bool animated);
    bool isHiding() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit ProgressOverlay(QWidget *parent);
    void fade(double from, double to, std::function<void()> done);

    Mode m_mode = Mode::Indeterminate;
    bool m_hiding = false;
    QWidget *m_box;
    ActivityIndicator *m_spinner;
    ProgressRing *m_ring;
    QLabel *m_label;
    QGraphicsOpacityEffect *m_opacity;
};

} // namespace vq::platform
