#pragma once

#include "platform/Keychain.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace vq::platform {
class ReachabilityMonitor;
class VpnManager;
} // namespace vq::platform

namespace vq::app {

// What the network connection asks of the central controller.
class NetworkConnectionController
{
public:
    virtual ~NetworkConnectionController() = default;
    virtual void showVPNAlert(int type, const QString &text) = 0;
    // Makes the relay's control socket anew, as each connection attempt does.
    virtual void renewControlSocket() = 0;
};

// The connection to the maker's network: installs the VPN profile with the keychain item of its
// shared secret, connects and reconnects the tunnel, and turns the tunnel's status and the VPN
// host's reachability into network alerts. Main thread only.
class NetworkConnection : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString vpnServerHost; // "host" or "host:port"
        QString vpnSharedSecret;
    };

    // The keychain item of the shared secret.
    static const platform::KeychainItem secretItem;

    NetworkConnection(Settings settings, platform::VpnManager &vpn, platform::Keychain &keychain,
                      NetworkConnectionController &controller, QObject *parent = nullptr);
    ~NetworkConnection() override;

    void installVPN();
    void connectVPN(int retry);
    void vpnConnectionStatusChanged();
    void reachabilityChanged(platform::ReachabilityMonitor *monitor);

    // Replaces the keychain item; added is true when the new item is in.
    void storePw(std::function<void(bool added)> done);
    // Deletes the keychain item; a missing item is no error.
    void delPw(std::function<void()> done);
    // The item's persistent reference, or none when it is missing. The name is not used: there
    // is one item.
    void getPw(const QString &name, platform::Keychain::ReferenceResult result);

private:
    void saveProfile(const QByteArray &secretReference);
    void observe();
    void showVPNAlert(int type, const QString &text);

    Settings m_settings;
    platform::VpnManager &m_vpn;
    platform::Keychain &m_keychain;
    NetworkConnectionController &m_controller;
    int m_retry = 0;
    // "Vesk Network Unreachable!" was the last word, with its wait for the network behind it.
    bool m_waitingForNetwork = false;
    std::unique_ptr<platform::ReachabilityMonitor> m_reachability;
};

} // namespace vq::app
