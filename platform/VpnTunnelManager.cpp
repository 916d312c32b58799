/*
 * Runs the app's side of the tunnel conversation as a state machine. startTunnel asks the keychain
 * for the secret, openTunnel connects and says hello, and handleMessage moves m_stage from
 * challenge to verdict to up; a failure on the way ends in dropTunnel. m_status is what callers
 * see, while m_stage decides which word may come next. The status starts as Invalid, so an enabled
 * profile has to be loaded or saved before a start can work.
 */
#include "platform/VpnTunnelManager.h"

#include "platform/Keychain.h"
#include "platform/MainThread.h"

#include <QTcpSocket>

namespace vq::platform {

namespace {

// Connecting counts as up, so a second start changes nothing and a stop can cancel a start still
// under way.
bool isUp(VpnStatus status)
{
    return status == VpnStatus::Connecting || status == VpnStatus::Connected
           || status == VpnStatus::Reasserting;
}

} // namespace

VpnTunnelManager::VpnTunnelManager(QString preferencesPath, Keychain &keychain, QObject *parent)
    : VpnManager(parent), m_preferences(std::move(preferencesPath)), m_keychain(keychain)
{
}

VpnTunnelManager::~VpnTunnelManager()
{
    m_secret.fill('\0');
}

void VpnTunnelManager::setKeepAlive(const vpntunnel::KeepAlive &keepAlive)
{
    m_keepAlive = keepAlive;
}

void VpnTunnelManager::setHandshakeTimeout(std::chrono::milliseconds timeout)
{
    m_handshakeTimeout = timeout;
}

void VpnTunnelManager::loadPreferences(Completion completion)
{
    auto loaded = m_preferences.load();
    QString error;
    if (auto *profile = std::get_if<VpnProfile>(&loaded)) {
        m_profile = std::move(*profile);
        followProfile();
    } else {
        error = std::get<QString>(loaded);
    }
    postToMain([completion = std::move(completion), error] { completion(error); });
}

void VpnTunnelManager::savePreferences(Completion completion)
{
    // setProfile changes only the copy in memory; the status follows once the save succeeds, so a
    // profile disabled there keeps its tunnel until then.
    const QString error = m_preferences.save(m_profile);
    if (error.isEmpty())
        followProfile();
    postToMain([completion = std::move(completion), error] { completion(error); });
}

VpnProfile VpnTunnelManager::profile() const
{
    return m_profile;
}

void VpnTunnelManager::setProfile(const VpnProfile &profile)
{
    m_profile = profile;
}

VpnStatus VpnTunnelManager::status() const
{
    return m_status;
}

// The status of a disabled profile is invalid; an enabled one can connect.
void VpnTunnelManager::followProfile()
{
    if (!m_profile.enabled) {
        closeTunnel();
        setStatus(VpnStatus::Invalid);
    } else if (m_status == VpnStatus::Invalid) {
        setStatus(VpnStatus::Disconnected);
    }
}

QString VpnTunnelManager::startTunnel()
{
    if (m_status == VpnStatus::Invalid)
        return QStringLiteral("The VPN profile is not enabled");
    if (isUp(m_status))
        return {};
    // Each start takes a new number and a stop uses one up: after start (1), stop (2), start (3),
    // a keychain answer for 1 no longer matches and is dropped.
    const quint64 attempt = ++m_attempt;
    setStatus(VpnStatus::Connecting);
    m_keychain.secret(m_profile.sharedSecretReference,
                      [this, attempt, guard = QPointer(this)](std::optional<QByteArray> secret) {
                          // The guard comes first, as m_attempt cannot be read once the manager is
                          // gone.
                          if (!guard || attempt != m_attempt)
                              return;
                          if (secret)
                              openTunnel(*secret);
                          else
                              dropTunnel();
                      });
    return {};
}

void VpnTunnelManager::stopTunnel()
{
    if (!isUp(m_status))
        return;
    // While the keychain is still being asked there is no channel to close, so only the new number
    // keeps its answer from opening a tunnel.
    ++m_attempt;
    closeTunnel();
    setStatus(VpnStatus::Disconnected);
}

void VpnTunnelManager::setStatus(VpnStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void VpnTunnelManager::openTunnel(const QByteArray &secret)
{
    const auto service = vpntunnel::parseServiceAddress(m_profile.serverAddress);
    if (!service) {
        dropTunnel();
        return;
    }
    m_secret = secret;
    m_appNonce = vpntunnel::newNonce();
    m_stage = Stage::AwaitingChallenge;
    auto *socket = new QTcpSocket;
    m_channel = new vpntunnel::Channel(socket, this);
    connect(m_channel, &vpntunnel::Channel::received, this, &VpnTunnelManager::handleMessage);
    connect(m_channel, &vpntunnel::Channel::ended, this, &VpnTunnelManager::dropTunnel);
    // A service that does not answer a step of the handshake in time is as good as gone.
    m_channel->endWhenSilentFor(m_handshakeTimeout);
    connect(socket, &QTcpSocket::connected, m_channel, [this] {
        m_channel->send(vpntunnel::hello, {m_profile.remoteIdentifier.toUtf8(),
                                           m_profile.localIdentifier.toUtf8(),
                                           m_appNonce.toHex()});
    });
    // The handshake limit is already running, so a host that never takes the connection ends the
    // attempt as well.
    socket->connectToHost(service->host, service->port);
}

void VpnTunnelManager::handleMessage(const QByteArray &word, const QList<QByteArray> &arguments)
{
    switch (m_stage) {
    case Stage::AwaitingChallenge:
        if (word == vpntunnel::challenge && answerChallenge(arguments)) {
            m_stage = Stage::AwaitingVerdict;
            return;
        }
        break;
    case Stage::AwaitingVerdict:
        if (word == vpntunnel::accepted) {
            m_stage = Stage::Up;
            // Replaces the handshake's limit with the keep-alive timeout: by default 15 s instead
            // of 10 s.
            m_channel->keepAlive(m_keepAlive);
            setStatus(VpnStatus::Connected);
            return;
        }
        break;
    case Stage::Up:
        if (word == vpntunnel::reasserting) {
            setStatus(VpnStatus::Reasserting);
            return;
        }
        if (word == vpntunnel::restored) {
            setStatus(VpnStatus::Connected);
            return;
        }
        break;
    }
    // A refusal, or anything this side did not expect, ends the tunnel.
    dropTunnel();
}

// Checks that the service knows the secret, then proves it in turn.
bool VpnTunnelManager::answerChallenge(const QList<QByteArray> &arguments)
{
    if (arguments.size() != 2)
        return false;
    // fromHex skips characters that are not hex instead of failing, so the size check below is
    // what rejects a malformed nonce: 64 hex digits give the 32 bytes required.
    const QByteArray serviceNonce = QByteArray::fromHex(arguments[0]);
    const QByteArray serviceProof = QByteArray::fromHex(arguments[1]);
    const bool serviceKnowsSecret
        = serviceNonce.size() == vpntunnel::nonceSize
          && vpntunnel::proofMatches(
              vpntunnel::proof(vpntunnel::Role::Service, m_secret, m_appNonce), serviceProof);
    if (serviceKnowsSecret)
        m_channel->send(vpntunnel::proofWord,
                        {vpntunnel::proof(vpntunnel::Role::App, m_secret, serviceNonce).toHex()});
    m_secret.fill('\0');
    m_secret.clear();
    return serviceKnowsSecret;
}

void VpnTunnelManager::closeTunnel()
{
    m_secret.fill('\0');
    m_secret.clear();
    if (!m_channel)
        return;
    // Cut off first, so that nothing this channel still reports reaches dropTunnel or passes for a
    // message of the next tunnel.
    m_channel->disconnect(this);
    m_channel->close();
    // This may run inside one of the channel's own signals, so the channel must outlive the
    // current call.
    m_channel->deleteLater();
    m_channel = nullptr;
}

void VpnTunnelManager::dropTunnel()
{
    closeTunnel();
    // Losing the connection does not enable a disabled profile, so Invalid stands.
    if (m_status != VpnStatus::Invalid)
        setStatus(VpnStatus::Disconnected);
}

} // namespace vq::platform
