#pragma once

#include <QPointer>
#include <QString>

namespace vq::host {

class ServerStatusView;

// The value of AppDelegate.VQState.
enum ServerState : int {
    STOPPED = 0,
    STARTING = 1,
    GENERATING = 2,
    RUNNING = 3,
    STOPPING = 4,
};

// What the state machine needs from the central controller: its alerts, the progress alert
// held during start-up, and the hooks of the other parts of the app.
class ServerStateHost
{
public:
    virtual ~ServerStateHost() = default;

    virtual void showAlert(const QString &title, const QString &message) = 0;
    // Shows the progress alert ("Please wait...", a spinner moved by verticalOffset) when none
    // is up, and gives it the title.
    virtual void showProgressAlert(const QString &title, int verticalOffset) = 0;
    virtual void dismissProgressAlert() = 0;
    // A new run begins: the last reported player count and the voice flags go back to zero.
    virtual void serverStarting() = 0;
    virtual void worldStart() = 0;
    virtual void worldEnd() = 0;
    // The start path, for a tap on the status display while stopped.
    virtual void startServer() = 0;
    // The "Stop Server?" question; its "STOP SERVER" answer calls stopConfirmed().
    virtual void askToStopServer() = 0;
    virtual void sendStop() = 0;
};

// The server's life: STOPPED, STARTING, GENERATING, RUNNING, STOPPING. The program does not
// report its start-up steps; they are inferred from the app's own CPU load on each status line.
class ServerStateMachine
{
public:
    // Load bands of the status lines.
    static constexpr int mediumLoadFrom = 41;
    static constexpr int highLoadFrom = 71;

    // state: where the state lives (AppDelegate.VQState), so the rest of the app reads it there.
    ServerStateMachine(ServerStateHost &host, int &state, ServerStatusView *statusView = nullptr);

    // Start-up builds a new status display each time; the machine draws on the current one.
    void setStatusView(ServerStatusView *statusView);

    int VQState() const { return m_state; }
    // Stores the state without any of its effects (start-up).
    void storeVQState(int state) { m_state = state; }
    void setVQState(int state);

    // A status line of the program: draws it and counts its load in the bands.
    void updateServerStatus(const QString &text, int ticksPerSecond, int load, int players,
                            int maximumPlayers);
    // Draws "STOPPED" with all figures at zero. Not a status line, so it counts nothing.
    void showStoppedStatus();
    void serverControlClick();
    void stopConfirmed();

    int VQCPU_low_count() const { return m_lowCount; }
    int VQCPU_medium_count() const { return m_mediumCount; }
    int VQCPU_high_count() const { return m_highCount; }

private:
    void drawStatus(const QString &text, int ticksPerSecond, int load, int players,
                    int maximumPlayers);
    void countLoadBand(int load);

    void showStateLabel(const QString &text);

    ServerStateHost &m_host;
    QPointer<ServerStatusView> m_statusView;
    int &m_state;
    int m_lowCount = 0;
    int m_mediumCount = 0;
    int m_highCount = 0;
};

namespace ServerAlertTexts {
inline const QString startingTitle = QStringLiteral("Starting Server");
inline const QString generatingTitle = QStringLiteral("Generating Terrain");
inline const QString progressMessage = QStringLiteral("Please wait...");
inline const QString startedTitle = QStringLiteral("Server Started!");
inline const QString startedMessage = QStringLiteral(
    "Your server has started successfully :)\n\nTo join your server open Minecraft PE, press "
    "PLAY and select the blue server at the top of the list.\n\nYou can send commands to your "
    "server through the Minecraft PE chat window, OR from the console tab in this app.");
inline const QString stoppedTitle = QStringLiteral("Server Stopped!");
inline const QString stoppedMessage = QStringLiteral("Your server has stopped successfully :)");
inline const QString crashedTitle = QStringLiteral("Server Crashed!");
inline const QString crashedMessage = QStringLiteral(
    "Your server crashed. Please check the console tab for errors and restart your server."
    "\n\nNOTE: If a newly installed plugin caused the crash, go to the settings tab and edit the "
    "current configuration, then scroll right to the bottom to delete or disable the plugin "
    "before restarting your server.");
inline const QString stopQuestionTitle = QStringLiteral("Stop Server?");
inline const QString stopQuestionMessage =
    QStringLiteral("Are you sure you want to stop your server and disconnect all players?");
inline const QString stopQuestionCancel = QStringLiteral("Cancel");
inline const QString stopQuestionConfirm = QStringLiteral("STOP SERVER");
constexpr int stopQuestionTag = 5;
constexpr int startingSpinnerOffset = -10;
constexpr int generatingSpinnerOffset = 0;
} // namespace ServerAlertTexts

} // namespace vq::host
