// Internal commands of the hosted program and voice chat, and what they need from the shared
// state.
#include "app/AppInfo.h"
#include "app/tabViewController.h"

#include "host/ServerStateMachine.h"
#include "platform/AppPaths.h"
#include "platform/MicrophonePermission.h"

#include <QDir>

namespace vq::app {

void tabViewController::runInternalCommand(const QString &chunk)
{
    internalCommands().runInternalCommand(chunk);
}

// relaySession() is called because it creates m_internalCommands along with the relay. voiceHub()
// relies on the same side effect, so asking for either one builds the whole hosting group.
online::InternalCommands &tabViewController::internalCommands()
{
    relaySession();
    return *m_internalCommands;
}

online::VoiceHub &tabViewController::voiceHub()
{
    relaySession();
    return *m_voiceHub;
}

std::optional<QString> tabViewController::ownerUserId()
{
    return signedInUserId();
}

QString tabViewController::ownerNickname()
{
    return app.localPlayer_nickname;
}

// Shares the path of the hosting requests and their rule: the handler is called on success only.
void tabViewController::sendPlayerRequest(const QString &name, const QVariantMap &parameters,
                                          online::InternalCommandHost::ReplyHandler onReply)
{
    sendHostingRequest(name, parameters, std::move(onReply));
}

// The permission object is made on the first request and kept for later ones. It is given the path
// of privacy.ini in the configuration folder and the application's name, and it decides when the
// answer is called.
void tabViewController::requestMicrophonePermission(
    std::function<void(platform::MicrophoneAccess access)> answer)
{
    if (!m_microphonePermission)
        m_microphonePermission = std::make_unique<platform::MicrophonePermission>(
            QDir(platform::AppPaths::configPath()).filePath(QStringLiteral("privacy.ini")),
            QString::fromLatin1(appName));
    m_microphonePermission->requestRecordPermission(std::move(answer));
}

// Only the RUNNING state counts; in every other state the server is reported as not started.
bool tabViewController::serverStarted()
{
    return app.VQState == host::RUNNING;
}

} // namespace vq::app
