/*
 * Infers the server's progress from runs of similar CPU load and turns each state change into
 * labels, alerts and host hooks. Status lines enter through updateServerStatus(), which draws
 * them, counts the load and may call setVQState(); taps and the end of a run change the state from
 * outside. The state itself lives with the caller and is shared by reference, while the counts
 * belong to the current state alone.
 */
#include "host/ServerStateMachine.h"

#include "host/ServerStatusView.h"

#include <algorithm>

namespace vq::host {

using namespace ServerAlertTexts;

namespace {

constexpr int runsToLeaveStarting = 5;
constexpr int calmRunToStart = 5;
// There is no such limit for the high band: a steadily high load keeps the state at GENERATING.
constexpr int middlingRunToStart = 9;

} // namespace

ServerStateMachine::ServerStateMachine(ServerStateHost &host, int &state,
                                       ServerStatusView *statusView)
    : m_host(host)
    , m_statusView(statusView)
    , m_state(state)
{}

// Nothing is redrawn here; a new view stays as built until the next status line or state change.
void ServerStateMachine::setStatusView(ServerStatusView *statusView)
{
    m_statusView = statusView;
}

void ServerStateMachine::showStateLabel(const QString &text)
{
    if (m_statusView)
        m_statusView->updateVQStatusLabel(text);
}

void ServerStateMachine::setVQState(int state)
{
    // Read before the store, because the STOPPED case needs the state being left to tell a
    // requested stop from a crash.
    const int previous = m_state;
    m_state = state;
    // Each state starts counting afresh, so the run that ended STARTING does not also count
    // towards RUNNING.
    m_lowCount = m_mediumCount = m_highCount = 0;
    switch (state) {
    case STOPPED:
        showStoppedStatus();
        m_host.dismissProgressAlert();
        // Every end that was not asked for counts as a crash.
        if (previous == STOPPING)
            m_host.showAlert(stoppedTitle, stoppedMessage);
        else
            m_host.showAlert(crashedTitle, crashedMessage);
        break;
    case STARTING:
        showStateLabel(QStringLiteral("STARTING"));
        m_host.serverStarting();
        m_host.showProgressAlert(startingTitle, startingSpinnerOffset);
        break;
    case GENERATING:
        showStateLabel(QStringLiteral("GENERATING"));
        m_host.showProgressAlert(generatingTitle, generatingSpinnerOffset);
        break;
    case RUNNING:
        showStateLabel(QStringLiteral("RUNNING"));
        m_host.dismissProgressAlert();
        m_host.showAlert(startedTitle, startedMessage);
        m_host.worldStart();
        break;
    case STOPPING:
        m_host.worldEnd();
        break;
    default:
        break;
    }
}

// With a steady load of 10, the fifth line moves STARTING to GENERATING and the tenth moves on to
// RUNNING. With a steady 50, RUNNING comes on the fourteenth line, five plus nine.
void ServerStateMachine::updateServerStatus(const QString &text, int ticksPerSecond, int load,
                                            int players, int maximumPlayers)
{
    drawStatus(text, ticksPerSecond, load, players, maximumPlayers);
    // A failed reading (-1) counts for nothing and keeps the runs going; a calm program reads
    // below 1 and counts as low.
    if (load >= 0) {
        countLoadBand(load);
        if (m_state == STARTING
            && std::max({m_lowCount, m_mediumCount, m_highCount}) >= runsToLeaveStarting)
            setVQState(GENERATING);
        if (m_state == GENERATING
            && (m_lowCount >= calmRunToStart || m_mediumCount >= middlingRunToStart))
            setVQState(RUNNING);
    }
    // Coming last, this replaces any state name that a change just above has put on the label.
    showStateLabel(text);
}

void ServerStateMachine::showStoppedStatus()
{
    drawStatus(QStringLiteral("STOPPED"), 0, 0, 0, 0);
    showStateLabel(QStringLiteral("STOPPED"));
}

// The text is not drawn here; it only decides whether the load ring gets a figure, which it does
// when the text is empty.
void ServerStateMachine::drawStatus(const QString &text, int ticksPerSecond, int load, int players,
                                    int maximumPlayers)
{
    if (!m_statusView)
        return;
    m_statusView->showTicksPerSecond(ticksPerSecond);
    m_statusView->showPlayers(players, maximumPlayers);
    m_statusView->showLoad(load, text.isEmpty());
}

void ServerStateMachine::countLoadBand(int load)
{
    int &band = load >= highLoadFrom     ? m_highCount
                : load >= mediumLoadFrom ? m_mediumCount
                                         : m_lowCount;
    // band refers to one of the three counts zeroed next, so the new length is saved first. Loads
    // of 40, 40, 41 give low 1, low 2, then medium 1 with low back at 0.
    const int run = band + 1;
    m_lowCount = m_mediumCount = m_highCount = 0;
    band = run;
}

void ServerStateMachine::serverControlClick()
{
    if (m_state == STOPPED)
        m_host.startServer();
    else
        m_host.askToStopServer();
}

void ServerStateMachine::stopConfirmed()
{
    // STOPPING is set before the stop is sent, so the end that follows is announced as a stop and
    // not as a crash.
    setVQState(STOPPING);
    m_host.sendStop();
}

} // namespace vq::host
