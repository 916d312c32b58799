#pragma once

#include <QLabel>
#include <QWidget>

namespace vq::platform {
class CircularProgressLabel;
}

namespace vq::host {

// The small server status display carried in every screen's navigation bar: ticks per second
// (outer ring), players (middle ring), CPU load (inner ring) and the state label. A tap on it
// starts or stops the server.
class ServerStatusView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ringsSize = 40;

    explicit ServerStatusView(QWidget *parent = nullptr);

    void showTicksPerSecond(int ticksPerSecond);
    void showPlayers(int players, int maximumPlayers);
    // Fills the load ring; withFigure also writes the load into it. A load below 1 empties it.
    void showLoad(int load, bool withFigure);
    void updateVQStatusLabel(const QString &text);
    // A new display takes this one's place. This one stays in the bar that shows it, still
    // taking taps, and goes once the bar lets it go.
    void retire();

    platform::CircularProgressLabel &serverStatus_TPS() const { return *m_ticksRing; }
    platform::CircularProgressLabel &serverStatus_PlayerCount() const { return *m_playersRing; }
    platform::CircularProgressLabel &serverStatus_Load() const { return *m_loadRing; }
    QLabel &serverStatus_Label() const { return *m_label; }

    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void hideEvent(QHideEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChildren();

    platform::CircularProgressLabel *m_ticksRing;
    platform::CircularProgressLabel *m_playersRing;
    platform::CircularProgressLabel *m_loadRing;
    QLabel *m_label;
    bool m_retired = false;
};

} // namespace vq::host
