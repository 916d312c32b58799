/*
 * Covers a view with a dark rounded box that holds a spinner or a progress ring, and a label when
 * there is text. showOn builds the overlay and may fade it in; hideOverlay takes it away, at once
 * or after a fade, and then schedules its deletion, so callers must let go of the pointer. Both
 * fades animate the same opacity effect.
 */
#include "platform/ProgressOverlay.h"

#include "platform/ActivityIndicator.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>

namespace vq::platform {

// The determinate ring: a faint full circle with the done share drawn over it from the top.
class ProgressRing : public QWidget
{
public:
    explicit ProgressRing(QWidget *parent) : QWidget(parent) { setFixedSize(37, 37); }

    double progress() const { return m_progress; }
    void setProgress(double progress)
    {
        // Values out of range are pinned: 1.2 becomes 1 and -0.5 becomes 0.
        m_progress = std::clamp(progress, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal lineWidth = 3;
        // The inset keeps the whole stroke inside the widget: a width of 37 leaves a circle 31
        // wide.
        const QRectF circle = QRectF(rect()).adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
        painter.setPen(QPen(QColor(255, 255, 255, 60), lineWidth));
        painter.drawEllipse(circle);
        painter.setPen(QPen(Qt::white, lineWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. So 90 *
        // 16 starts at the top and the minus sign runs clockwise: a progress of 0.25 spans -1440
        // and ends at three o'clock.
        painter.drawArc(circle, 90 * 16, -int(m_progress * 360 * 16));
    }

private:
    double m_progress = 0;
};

ProgressOverlay *ProgressOverlay::showOn(QWidget *view, bool animated)
{
    auto *overlay = new ProgressOverlay(view);
    overlay->show();
    if (animated)
        overlay->fade(0, 1, {});
    return overlay;
}

ProgressOverlay::ProgressOverlay(QWidget *parent)
    : CoverOverlay(parent),
      m_box(new QWidget(this)),
      m_spinner(new ActivityIndicator(ActivityIndicator::Size::Large, m_box)),
      m_ring(new ProgressRing(m_box)),
      m_label(new QLabel(m_box)),
      m_opacity(new QGraphicsOpacityEffect(this))
{
    // The effect is not fully opaque by default, so an overlay shown without a fade would look
    // faint.
    m_opacity->setOpacity(1);
    setGraphicsEffect(m_opacity);

    m_label->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->hide();
    m_ring->hide();

    auto *boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(20, 20, 20, 20);
    boxLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    boxLayout->addWidget(m_ring, 0, Qt::AlignHCenter);
    boxLayout->addWidget(m_label);
    m_box->setMaximumWidth(260);

    auto *centre = new QVBoxLayout(this);
    centre->addStretch();
    centre->addWidget(m_box, 0, Qt::AlignHCenter);
    centre->addStretch();

    m_spinner->startAnimating();
    raise();
}

ProgressOverlay::Mode ProgressOverlay::mode() const
{
    return m_mode;
}

void ProgressOverlay::setMode(Mode mode)
{
    m_mode = mode;
    const bool determinate = mode == Mode::Determinate;
    // The ring is only hidden, so its progress survives a change of mode.
    m_ring->setVisible(determinate);
    if (determinate)
        m_spinner->stopAnimating();
    else
        m_spinner->startAnimating();
}

double ProgressOverlay::progress() const
{
    return m_ring->progress();
}

void ProgressOverlay::setProgress(double progress)
{
    m_ring->setProgress(progress);
}

QString ProgressOverlay::labelText() const
{
    return m_label->text();
}

void ProgressOverlay::setLabelText(const QString &text)
{
    m_label->setText(text);
    m_label->setVisible(!text.isEmpty());
}

void ProgressOverlay::hideOverlay(bool animated)
{
    // A second call is ignored, even one without animation during a fade, which then runs to its
    // end.
    if (m_hiding)
        return;
    m_hiding = true;
    if (!animated) {
        hide();
        deleteLater();
        return;
    }
    // Starting from the current opacity avoids a jump when hiding begins during the fade in: at
    // 0.4 it goes from 0.4 to 0.
    fade(m_opacity->opacity(), 0, [this] {
        hide();
        deleteLater();
    });
}

bool ProgressOverlay::isHiding() const
{
    return m_hiding;
}

void ProgressOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 200));
    // Only the area behind the box is darkened; the rest of the covered view stays visible.
    painter.drawRoundedRect(m_box->geometry(), 10, 10);
}

void ProgressOverlay::fade(double from, double to, std::function<void()> done)
{
    auto *animation = new QPropertyAnimation(m_opacity, "opacity", this);
    animation->setDuration(fadeMilliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    if (done)
        connect(animation, &QPropertyAnimation::finished, this, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vq::platform
