/*
 * Draws the server's figures as three rings around one centre, with the state name laid across
 * them, and reports a left click as a tap. The show methods set a ring's progress and figure,
 * while a change of label text or size runs layoutChildren() to fit and centre everything again.
 * The view also disposes of itself: after retire() it lives on only until it is hidden.
 */
#include "host/ServerStatusView.h"

#include "platform/CircularProgressLabel.h"

#include <QFontDatabase>
#include <QMouseEvent>

#include <algorithm>

namespace vq::host {

namespace {

constexpr int ticksPerSecondForFullRing = 20;
constexpr int playersRingSize = 27;
constexpr int loadRingSize = 14;

QFont systemFont(double pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointSize);
    return font;
}

platform::CircularProgressLabel *makeRing(QWidget *parent, int size, double width,
                                          const QColor &trackColor, const QColor &progressColor)
{
    auto *ring = new platform::CircularProgressLabel(parent);
    ring->resize(size, size);
    ring->setTextFont(systemFont(6.5));
    ring->setStartLabelFont(systemFont(6.5));
    ring->setTrackWidth(width);
    ring->setProgressWidth(width);
    ring->setFillColor(trackColor);
    ring->setTrackColor(trackColor);
    ring->setProgressColor(progressColor);
    return ring;
}

// Zero and negative figures are left blank, so an idle ring carries no number.
QString figureOrEmpty(int value)
{
    return value < 1 ? QString() : QString::number(value);
}

} // namespace

ServerStatusView::ServerStatusView(QWidget *parent)
    : QWidget(parent)
    , m_ticksRing(makeRing(this, ringsSize, 6.5, QColor::fromRgbF(0.8, 0.8, 0.8),
                           QColor::fromRgbF(1, 0.62, 0.19)))
    , m_playersRing(makeRing(this, playersRingSize, 6.5, QColor::fromRgbF(0.9, 0.9, 0.9),
                             QColor(Qt::green)))
    , m_loadRing(makeRing(this, loadRingSize, 7, Qt::white, QColor::fromRgbF(0.02, 0.73, 0.88)))
    , m_label(new QLabel(this))
{
    m_ticksRing->setRoundedCornersWidth(6.5);
    m_playersRing->setRoundedCornersWidth(6.5);
    m_label->setFont(systemFont(8));
    m_label->setAlignment(Qt::AlignCenter);
    // Clicks pass through the children to the view, whose mouseReleaseEvent() turns them into
    // taps.
    for (QWidget *child : {static_cast<QWidget *>(m_ticksRing), static_cast<QWidget *>(m_playersRing),
                           static_cast<QWidget *>(m_loadRing), static_cast<QWidget *>(m_label)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    layoutChildren();
}

// Progress is capped but the figure is not: 10 gives half a ring, and 25 gives a full ring marked
// 25.
void ServerStatusView::showTicksPerSecond(int ticksPerSecond)
{
    m_ticksRing->setProgress(ticksPerSecond < 1 ? 0.0
                                                : std::min(1.0, double(ticksPerSecond)
                                                                    / ticksPerSecondForFullRing));
    m_ticksRing->setStartLabelText(figureOrEmpty(ticksPerSecond));
}

// Testing for no players first keeps 0 of 0 from dividing by zero. 5 of 20 fills a quarter, and 3
// of 2 fills the ring.
void ServerStatusView::showPlayers(int players, int maximumPlayers)
{
    // A maximum of 0 with players present shows a full ring.
    m_playersRing->setProgress(players < 1 ? 0.0
                               : players > maximumPlayers ? 1.0
                                                          : double(players) / maximumPlayers);
    m_playersRing->setStartLabelText(figureOrEmpty(players));
}

// A failed reading of -1 clears the ring just as 0 does. Without withFigure, a load of 1 or more
// moves the ring but leaves the earlier figure standing.
void ServerStatusView::showLoad(int load, bool withFigure)
{
    if (load < 1) {
        m_loadRing->setProgress(0);
        m_loadRing->setText(QString());
        return;
    }
    m_loadRing->setProgress(std::min(1.0, load / 100.0));
    if (withFigure)
        m_loadRing->setText(QString::number(load));
}

void ServerStatusView::updateVQStatusLabel(const QString &text)
{
    m_label->setText(text);
    layoutChildren();
}

// A view that is already hidden would get no further hide event, so it is deleted from here.
// deleteLater() waits for the event loop, which lets a handler of this view that is still running
// finish first.
void ServerStatusView::retire()
{
    m_retired = true;
    if (isHidden())
        deleteLater();
}

void ServerStatusView::hideEvent(QHideEvent *)
{
    // Hidden on its own, not with its window: the bar has let it go.
    if (m_retired && isHidden())
        deleteLater();
}

QSize ServerStatusView::sizeHint() const
{
    return {std::max(ringsSize, m_label->sizeHint().width()), ringsSize};
}

// Letting go outside the view cancels the tap.
void ServerStatusView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void ServerStatusView::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void ServerStatusView::layoutChildren()
{
    // A state name is wider than the rings: the view grows to it, rings stay centred.
    const QSize hint = sizeHint();
    // Raising the minimum can resize the view and re-enter through resizeEvent(); the inner call
    // finds the same hint, so it ends there.
    setMinimumSize(hint);
    // In a view 100 wide the centre is x = 50, and the 14 wide load ring starts at 43. Height
    // beyond ringsSize stays empty below the rings.
    const QPoint centre(std::max(width(), hint.width()) / 2, ringsSize / 2);
    for (QWidget *ring : {m_ticksRing, m_playersRing, m_loadRing})
        ring->move(centre - QPoint(ring->width() / 2, ring->height() / 2));
    m_label->resize(m_label->sizeHint().width(), ringsSize);
    m_label->move(centre.x() - m_label->width() / 2, 0);
}

} // namespace vq::host
