/*
 * Joins the server's launcher, start path, state machine and output router to the app. A click on
 * the status display goes to the state machine, which calls back here for its effects; startServer
 * then runs the start path, which asks this class for its conditions and for the values of the
 * run. Output from the launcher goes to the router, and the exit signal returns the state to
 * STOPPED. The parts know only the host interfaces implemented here, while the shared data stays
 * in the delegate and the controller.
 */
#include "app/ServerControl.h"

#include "app/AlertDispatcher.h"
#include "app/AppInfo.h"
#include "app/NetworkAlerts.h"
#include "app/tabViewController.h"
#include "host/ConsoleViewController.h"
#include "host/ServerStatusView.h"
#include "platform/ActivityIndicator.h"
#include "store/AccountApiClient.h"

namespace vq::app {

namespace {

constexpr int progressAccessorySide = 50;

// The progress alert's accessory: a grey spinner at the centre, moved down by the offset.
QWidget *makeSpinnerView(int verticalOffset)
{
    auto *view = new QWidget;
    view->setFixedSize(progressAccessorySide, progressAccessorySide);
    // The view is the spinner's parent and deletes it along with itself.
    auto *spinner = new platform::ActivityIndicator(platform::ActivityIndicator::Size::Large, view);
    spinner->setColor(Qt::gray);
    const QSize size = spinner->sizeHint();
    // Centres the spinner in the 50 by 50 view: one of 30 by 30 gets x = (50 - 30) / 2 = 10, and
    // with an offset of 5 it gets y = 15.
    spinner->setGeometry((progressAccessorySide - size.width()) / 2,
                         (progressAccessorySide - size.height()) / 2 + verticalOffset, size.width(),
                         size.height());
    spinner->startAnimating();
    return view;
}

} // namespace

// The parts hold on to one another, so their order of declaration in the class matters: the
// launcher comes before the start path, and the state machine and process load before the router.
// ANSIHelper is dereferenced here and must already be set.
ServerControl::ServerControl(tabViewController &controller, AppDelegate &appDelegate,
                             const platform::MakerSettings &settings)
    : m_controller(controller),
      app(appDelegate),
      m_settings(settings),
      m_startPath(*this, m_launcher),
      m_stateMachine(*this, app.VQState, app.serverStatusView),
      m_router(*this, m_stateMachine, m_processLoad, *app.ANSIHelper, app.consoleText)
{
    connect(&m_launcher, &host::ServerLauncher::serverOutput, this,
            [this](const QString &chunk) { m_router.handleServerOutput(chunk); });
    connect(&m_launcher, &host::ServerLauncher::serverDidExit, this, &ServerControl::serverDidExit);
    connect(&m_launcher, &host::ServerLauncher::coreDamaged, this,
            [this] { m_controller.failSSH(); });
}

ServerControl::~ServerControl() = default;

void ServerControl::buildServerStatusView()
{
    // Screens take the new display when they next come on screen; the one on show keeps the
    // old display until then.
    if (app.serverStatusView)
        app.serverStatusView->retire();
    app.serverStatusView = new host::ServerStatusView(m_controller.view());
    app.serverStatusView->hide();
    connect(app.serverStatusView, &host::ServerStatusView::tapped, this,
            &ServerControl::serverControlClick);
    // The state machine was given the earlier display, so it has to be pointed at the new one
    // before it draws the stopped status.
    m_stateMachine.setStatusView(app.serverStatusView);
    m_stateMachine.showStoppedStatus();
}

void ServerControl::serverControlClick()
{
    m_stateMachine.serverControlClick();
}

void ServerControl::setVQState(int state)
{
    m_stateMachine.setVQState(state);
}

void ServerControl::stopConfirmed()
{
    if (m_launcher.isRunning())
        m_stateMachine.stopConfirmed();
}

void ServerControl::serverDidExit()
{
    // The state is set first, so the controller handles the end of the run with the state machine
    // already told of STOPPED.
    m_stateMachine.setVQState(host::STOPPED);
    m_controller.serverRunEnded();
}

// --- The start path's questions ---

QString ServerControl::vpnAddress()
{
    return m_controller.getVPNAddress();
}

bool ServerControl::hasSignedInUser()
{
    // Judged by the user id, so a player object with an empty id counts as not signed in.
    return !signedInUserId().isEmpty();
}

void ServerControl::showSignInRequired()
{
    m_controller.showVPNAlert(networkAlert::signInRequired, QString());
}

std::optional<QJsonObject> ServerControl::selectedConfiguration()
{
    if (!app.selectedConfig)
        return std::nullopt;
    return app.selectedConfig->values();
}

void ServerControl::showAlert(const QString &title, const QString &message)
{
    m_controller.showAlert(title, message);
}

void ServerControl::openLanDiscoverySocket()
{
    m_controller.openLanDiscoverySocket();
}

void ServerControl::setHostingFlags(bool internet, bool ipInternet)
{
    m_controller.internet_on = internet;
    m_controller.ip_internet_on = ipInternet;
}

host::ServerRunRequest ServerControl::sharedRunValues()
{
    // Collects what a run needs from the delegate, the settings and the controller at the moment
    // of the call, so a later change of nickname or session does not reach a request already
    // built.
    host::ServerRunRequest request;
    request.documentsPath = app.documentsDirPath;
    request.expectedSettingsDigest = app.yamlSSH;
    request.expectedProgramDigest = app.vqSSH;
    request.dataFilePassword = m_settings.dataFilePassword();
    host::ServerLaunchGlobals &globals = request.globals;
    globals.appVersion = QString::fromLatin1(appShortVersion);
    // Without a configuration store the core version keeps its default.
    if (app.allConfig)
        globals.coreVersion = app.allConfig->coreInfo().internal_version;
    globals.documentsPath = app.documentsDirPath;
    globals.userId = signedInUserId();
    globals.nickname = app.localPlayer_nickname;
    globals.permissionGroups = m_controller.getJSONPermissions();
    if (const std::optional<QString> &session = m_controller.accountApi().loginSessionID())
        globals.session = *session;
    // Address and port are set as a pair. The test is for a null string, so an address that is
    // empty but not null would still be passed on.
    if (!app.localPlayer_ip.isNull()) {
        globals.hostingAddress = app.localPlayer_ip;
        globals.hostingPort = app.localPlayer_port;
    }
    return request;
}

void ServerControl::clearConsoleLog()
{
    app.consoleText = host::RichText();
}

// --- The state machine's effects ---

void ServerControl::showProgressAlert(const QString &title, int verticalOffset)
{
    // One alert serves a whole start: later calls change its title only, and their vertical offset
    // has no effect because the spinner is already placed.
    if (!VQAlert) {
        // No buttons: only the server's own progress ends it.
        VQAlert = new platform::Alert(QString(), host::ServerAlertTexts::progressMessage, nullptr,
                                      QString());
        VQAlert->setAccessoryView(makeSpinnerView(verticalOffset));
        VQAlert->present();
    }
    VQAlert->setTitle(title);
}

void ServerControl::dismissProgressAlert()
{
    if (VQAlert)
        VQAlert->dismissWithClickedButtonIndex(0, true);
    // Cleared at once instead of when the alert object is destroyed, so the next showProgressAlert
    // builds a new alert and does not retitle the dismissed one.
    VQAlert = nullptr;
}

void ServerControl::serverStarting()
{
    // The router outlives a single run, so the count of the previous run must not carry over into
    // this one.
    m_router.resetLastReportedPlayerCount();
    m_controller.voiceHub().serverStarting();
}

void ServerControl::worldStart()
{
    m_controller.worldStart();
}

void ServerControl::worldEnd()
{
    m_controller.worldEnd();
}

void ServerControl::startServer()
{
    // The start path calls back into the ServerStartHost methods above for its checks and values.
    m_startPath.start();
}

void ServerControl::askToStopServer()
{
    using namespace host::ServerAlertTexts;
    // The controller receives the answer, and the tag tells it which question was answered.
    // Nothing is stopped here.
    auto *question = new platform::Alert(stopQuestionTitle, stopQuestionMessage, &m_controller,
                                         stopQuestionCancel, {stopQuestionConfirm});
    question->setTag(alertTag::stopServer);
    question->present();
}

void ServerControl::sendStop()
{
    m_controller.sendStop();
}

// --- Output routing's needs ---

void ServerControl::runInternalCommand(const QString &chunk)
{
    m_controller.runInternalCommand(chunk);
}

host::ConsoleScreenUpdates *ServerControl::console()
{
    // May be null, when no console screen is there to take updates.
    return app.refToConsole.data();
}

QString ServerControl::signedInUserId()
{
    return app.localPlayer ? app.localPlayer->userId : QString();
}

void ServerControl::sendServerRequest(const QString &request,
                                      const QList<QPair<QString, QString>> &parameters)
{
    // The map holds one value per name, so if a name occurs twice in the list the later value
    // wins, and the order of the list is lost.
    QVariantMap values;
    for (const auto &[name, value] : parameters)
        values.insert(name, value);
    m_controller.sendServerRequest(request, values);
}

} // namespace vq::app
