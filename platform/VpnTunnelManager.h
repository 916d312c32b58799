#pragma once

#include "platform/VpnManager.h"
#include "platform/VpnPreferencesFile.h"
#include "platform/VpnTunnelProtocol.h"

#include <QPointer>

#include <chrono>

namespace vq::platform {

class Keychain;

// The VPN manager of this build: a stand-in tunnel to the VPN service at the profile's server
// address ("host" or "host:port"). The profile is kept in a preferences file; the shared secret
// is read from the keychain item its reference names, proved to the service and never sent. As a
// system VPN does, the tunnel reports "disconnected" when the service stops answering, in the
// handshake or later.
class VpnTunnelManager final : public VpnManager
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultHandshakeTimeout{10000};

    VpnTunnelManager(QString preferencesPath, Keychain &keychain, QObject *parent = nullptr);
    ~VpnTunnelManager() override;

    // For the tunnels started from now on.
    void setKeepAlive(const vpntunnel::KeepAlive &keepAlive);
    void setHandshakeTimeout(std::chrono::milliseconds timeout);

    void loadPreferences(Completion completion) override;
    void savePreferences(Completion completion) override;

    VpnProfile profile() const override;
    void setProfile(const VpnProfile &profile) override;

    VpnStatus status() const override;
    QString startTunnel() override;
    void stopTunnel() override;

private:
    enum class Stage { AwaitingChallenge, AwaitingVerdict, Up };

    void followProfile();
    void setStatus(VpnStatus status);
    void openTunnel(const QByteArray &secret);
    void handleMessage(const QByteArray &word, const QList<QByteArray> &arguments);
    bool answerChallenge(const QList<QByteArray> &arguments);
    void closeTunnel();
    void dropTunnel();

    VpnPreferencesFile m_preferences;
    Keychain &m_keychain;
    VpnProfile m_profile;
    VpnStatus m_status = VpnStatus::Invalid;

    QPointer<vpntunnel::Channel> m_channel;
    Stage m_stage = Stage::AwaitingChallenge;
    QByteArray m_secret; // held only while the handshake needs it
    QByteArray m_appNonce;
    quint64 m_attempt = 0; // tells a stale keychain answer from the current start
    vpntunnel::KeepAlive m_keepAlive;
    std::chrono::milliseconds m_handshakeTimeout = defaultHandshakeTimeout;
};

} // namespace vq::platform
