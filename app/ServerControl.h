#pragma once

#include "app/AppDelegate.h"
#include "host/ProcessLoad.h"
#include "host/ServerLauncher.h"
#include "host/ServerOutputRouter.h"
#include "host/ServerStartPath.h"
#include "host/ServerStateMachine.h"
#include "platform/Alert.h"
#include "platform/MakerSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace vq::app {

class tabViewController;

// The hosted server as the central controller runs it: the start path on a tap of the status
// display, the state machine drawing on the current status display, the program's output routed
// into the console, and the end of each run. What belongs to other subsystems (alerts, the
// command port, online hosting, account requests) it asks of the controller.
class ServerControl : public QObject,
                      private host::ServerStartHost,
                      private host::ServerStateHost,
                      private host::ServerOutputHost
{
    Q_OBJECT
public:
    // Made once the controller's view has loaded: output routing uses the shared converter.
    ServerControl(tabViewController &controller, AppDelegate &app,
                  const platform::MakerSettings &settings);
    ~ServerControl() override;

    // A new status display replaces the old one, showing STOPPED; a tap on it is a server
    // control click.
    void buildServerStatusView();
    void serverControlClick();
    void setVQState(int state);
    // The stop question stays open while the run goes on, so its answer may come after the
    // run has ended: only a run still alive is stopped.
    void stopConfirmed();
    quint16 lastReportedPlayerCount() const { return m_router.lastReportedPlayerCount(); }
    bool isServerRunning() const { return m_launcher.isRunning(); }

private:
    void serverDidExit();

    // ServerStartHost
    QString vpnAddress() override;
    bool hasSignedInUser() override;
    void showSignInRequired() override;
    std::optional<QJsonObject> selectedConfiguration() override;
    void showAlert(const QString &title, const QString &message) override; // also ServerStateHost
    void openLanDiscoverySocket() override;
    void setHostingFlags(bool internet, bool ipInternet) override;
    host::ServerRunRequest sharedRunValues() override;
    void clearConsoleLog() override;

    // ServerStateHost
    void showProgressAlert(const QString &title, int verticalOffset) override;
    void dismissProgressAlert() override;
    void serverStarting() override;
    void worldStart() override;
    void worldEnd() override;
    void startServer() override;
    void askToStopServer() override;
    void sendStop() override;

    // ServerOutputHost
    void runInternalCommand(const QString &chunk) override;
    host::ConsoleScreenUpdates *console() override;
    QString signedInUserId() override;
    void sendServerRequest(const QString &request,
                           const QList<QPair<QString, QString>> &parameters) override;

    tabViewController &m_controller;
    AppDelegate &app;
    const platform::MakerSettings &m_settings;
    host::ServerLauncher m_launcher;
    host::ServerStartPath m_startPath;
    host::ProcessLoad m_processLoad;
    host::ServerStateMachine m_stateMachine;
    host::ServerOutputRouter m_router;
    QPointer<platform::Alert> VQAlert; // the progress alert of a start
};

} // namespace vq::app
