// Online hosting: the relay of remote players and the hosting registration with the account
// server, and what they need from the shared state.
#include "app/tabViewController.h"

#include "host/ConsoleCommandPath.h"
#include "host/ConsoleViewController.h"
#include "platform/NetworkInterfaces.h"
#include "platform/ThreadedVoiceUnit.h"
#include "store/AccountApiClient.h"

namespace vq::app {

// The first call builds the relay session, the hosting registration, the voice hub and the
// internal commands as one group, and later calls return the same session. The order is fixed by
// references: the hosting and the hub each take the session, and the commands take both the
// session and the hub, so each object must exist before the next one is made.
online::RelaySession &tabViewController::relaySession()
{
    if (!m_relaySession) {
        // The controller plays a different host role for each object, and the named references
        // pick the interface that each constructor receives.
        online::RelayHost &relayHost = *this;
        online::HostingHost &hostingHost = *this;
        m_relaySession = std::make_unique<online::RelaySession>(
            online::RelaySettings{m_settings.relayServerAddress(), m_settings.apiSigningSalt(),
                                  m_settings.relayControlPassword()},
            relayHost);
        m_hosting = std::make_unique<online::HostingRegistration>(hostingHost, *m_relaySession);
        online::VoiceHubHost &voiceHost = *this;
        m_voiceHub = std::make_unique<online::VoiceHub>(
            voiceHost, *m_relaySession, std::make_unique<platform::ThreadedVoiceUnit>());
        // The hub is made after the hosting, so it is handed over here and not through the
        // constructor. The session likewise learns only now where its voice frames go.
        m_hosting->setVoice(m_voiceHub.get());
        m_relaySession->setVoiceFrameReceiver(m_voiceHub.get());
        online::InternalCommandHost &commandHost = *this;
        m_internalCommands = std::make_unique<online::InternalCommands>(commandHost, *m_relaySession,
                                                                        *m_voiceHub);
    }
    return *m_relaySession;
}

online::HostingRegistration &tabViewController::hosting()
{
    // Called for its side effect: m_hosting is created inside relaySession(), and without this
    // call the first use would dereference a null pointer.
    relaySession();
    return *m_hosting;
}

void tabViewController::worldStart()
{
    hosting().worldStart();
}

void tabViewController::worldEnd()
{
    hosting().worldEnd();
}

void tabViewController::serverRunEnded()
{
    hosting().serverStopped();
}

void tabViewController::renewControlSocket()
{
    relaySession().openControlSocket();
}

// The interface is looked up on every call, so calling this again after a network change moves the
// discovery socket to the new broadcast address. With no such interface, or one without a
// broadcast address, the socket is closed.
void tabViewController::openLanDiscoverySocket()
{
    const auto wifi = platform::firstIPv4Interface(m_settings.wifiInterfaceName());
    if (wifi && !wifi->broadcast.isEmpty())
        relaySession().openLanDiscoverySocket(wifi->broadcast);
    else
        relaySession().closeLanDiscoverySocket();
}

// --- What the relay and the hosting read from the shared state ---

std::optional<QString> tabViewController::signedInUserId()
{
    // A player object with an empty userId counts as signed out, the same as no player at all.
    if (!app.localPlayer || app.localPlayer->userId.isEmpty())
        return std::nullopt;
    return app.localPlayer->userId;
}

// Gives no account when nobody is signed in. A missing login session alone does not prevent an
// account: its ID is then an empty string, which the receiver has to expect.
std::optional<online::BroadcastAccount> tabViewController::signedInAccount()
{
    const auto userId = signedInUserId();
    if (!userId)
        return std::nullopt;
    return online::BroadcastAccount{*userId, app.localPlayer_nickname,
                                    accountApi().loginSessionID().value_or(QString())};
}

QString tabViewController::currentWifiAddress()
{
    const auto wifi = platform::firstIPv4Interface(m_settings.wifiInterfaceName());
    return wifi ? wifi->address : QString();
}

bool tabViewController::onWifi()
{
    return !currentWifiAddress().isEmpty();
}

QString tabViewController::vpnAddress()
{
    return getVPNAddress();
}

void tabViewController::sendScriptMessage(const QString &message)
{
    sendConsoleCommand(message);
}

// The line goes into the shared console text first, so it is kept even when no console screen is
// open. An open console is then told to refresh itself.
void tabViewController::showConsoleWarning(const QString &line)
{
    app.consoleText.append(host::consoleWarningLine(line));
    if (app.refToConsole)
        app.refToConsole->updateConsole();
}

QString tabViewController::nickname()
{
    return app.localPlayer_nickname;
}

QString tabViewController::publicAddress()
{
    return app.localPlayer_ip;
}

bool tabViewController::internetOn()
{
    return internet_on;
}

bool tabViewController::ipInternetOn()
{
    return ip_internet_on;
}

QJsonObject tabViewController::runningConfiguration()
{
    return app.selectedConfig ? app.selectedConfig->values() : QJsonObject();
}

QString tabViewController::documentsPath()
{
    return app.documentsDirPath;
}

// The reply handler runs only when the request succeeds. An error is dropped here, so a caller
// must not rely on the handler to learn that the request has ended. An empty handler is allowed
// and means that the reply is ignored.
void tabViewController::sendHostingRequest(const QString &name, const QVariantMap &parameters,
                                           online::HostingHost::ReplyHandler onReply)
{
    accountApi().sendServerRequest(
        name, parameters,
        [onReply = std::move(onReply)](const QString &data, const QByteArray &,
                                       const std::optional<store::ApiError> &error) {
            if (!error && onReply)
                onReply(data);
        });
}

} // namespace vq::app
