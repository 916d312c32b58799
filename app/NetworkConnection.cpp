/*
 * Brings up the VPN tunnel and retries it, reporting the stages to the controller as alerts.
 * installVPN runs a chain of callbacks: load the preferences, replace the shared secret in the
 * keychain, fetch its reference, save the profile, then observe. From there on events drive it:
 * reachability reports call connectVPN with a retry count of 0, and status reports show an alert
 * or schedule the next retry. m_retry carries the count from one attempt to the next, and
 * m_waitingForNetwork remembers that the last alert was the unreachable one.
 */
#include "app/NetworkConnection.h"

#include "app/NetworkAlerts.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/VpnManager.h"
#include "platform/VpnTunnelProtocol.h"

#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>

#include <chrono>

namespace vq::app {

using platform::VpnStatus;

namespace {

constexpr std::chrono::milliseconds retryDelay{500};
// Retries are numbered 0 to 4, so one reachability report leads to five attempts if each ends in
// Disconnected, and then to the disconnected alert.
constexpr int lastRetry = 4;

const QString installingText = QStringLiteral("Installing Secure Vesk Connection...");
const QString connectingText = QStringLiteral("Connecting to the Vesk Network...");
const QString reconnectingText = QStringLiteral("Reconnecting...");

// The device's identifier for this app's maker: stable on this machine, and telling nothing
// about the machine's own identifier.
QString deviceIdentifierForVendor()
{
    static const QUuid vendorNamespace(QStringLiteral("{6f2a8c1e-3d4b-5a69-8e7f-0b1c2d3e4f50}"));
    // A version 5 UUID is a hash of namespace and name, so nothing has to be stored to get the
    // same value again. Another namespace would change the local identifier written into the
    // profile.
    return QUuid::createUuidV5(vendorNamespace, QSysInfo::machineUniqueId())
        .toString(QUuid::WithoutBraces)
        .toUpper();
}

} // namespace

const platform::KeychainItem NetworkConnection::secretItem{QStringLiteral("VPN"),
                                                           QStringLiteral("s")};

NetworkConnection::NetworkConnection(Settings settings, platform::VpnManager &vpn,
                                     platform::Keychain &keychain,
                                     NetworkConnectionController &controller, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_vpn(vpn), m_keychain(keychain),
      m_controller(controller)
{
}

NetworkConnection::~NetworkConnection() = default;

void NetworkConnection::installVPN()
{
    showVPNAlert(networkAlert::progress, installingText);
    // The callbacks may arrive after this object is gone, so each checks the QPointer before it
    // touches a member. A failed load or store ends the chain with the access alert.
    m_vpn.loadPreferences([this, guard = QPointer(this)](const QString &error) {
        if (!guard)
            return;
        if (!error.isEmpty()) {
            showVPNAlert(networkAlert::access, {});
            return;
        }
        storePw([this, guard](bool added) {
            if (!guard)
                return;
            if (!added) {
                showVPNAlert(networkAlert::access, {});
                return;
            }
            // A missing reference does not end the chain: the profile is then saved with an empty
            // one.
            getPw({}, [this, guard](const std::optional<QByteArray> &reference) {
                if (guard)
                    saveProfile(reference.value_or(QByteArray()));
            });
        });
    });
}

void NetworkConnection::saveProfile(const QByteArray &secretReference)
{
    platform::VpnProfile profile;
    profile.serverAddress = m_settings.vpnServerHost;
    profile.remoteIdentifier = m_settings.vpnServerHost;
    profile.localIdentifier = deviceIdentifierForVendor();
    profile.sharedSecretReference = secretReference;
    profile.extendedAuthentication = false;
    profile.disconnectOnSleep = false;
    profile.onDemand = false;
    profile.localizedDescription = QString::fromLatin1(secureConnectionDescription);
    profile.enabled = true;
    m_vpn.setProfile(profile);
    m_vpn.savePreferences([this, guard = QPointer(this)](const QString &error) {
        if (!guard)
            return;
        if (!error.isEmpty()) {
            showVPNAlert(networkAlert::access, {});
            return;
        }
        // Shown before observe(), so that an alert raised by the first reachability report is not
        // replaced by this progress text.
        showVPNAlert(networkAlert::progress, connectingText);
        observe();
    });
}

// The profile is saved again at every launch, but the observers and the reachability monitor
// are set up once: a second registration would double every alert and retry.
void NetworkConnection::observe()
{
    // The monitor doubles as the mark that the set-up has been done.
    if (m_reachability)
        return;
    connect(&m_vpn, &platform::VpnManager::statusChanged, this,
            &NetworkConnection::vpnConnectionStatusChanged);
    // If the setting does not parse, the whole string becomes the host and the port stays at the
    // default of ServiceAddress.
    const auto service = platform::vpntunnel::parseServiceAddress(m_settings.vpnServerHost)
                             .value_or(platform::vpntunnel::ServiceAddress{m_settings.vpnServerHost});
    m_reachability = std::make_unique<platform::ReachabilityMonitor>(service.host, service.port);
    connect(m_reachability.get(), &platform::ReachabilityMonitor::reachabilityChanged, this,
            &NetworkConnection::reachabilityChanged);
    // Started last, so the slot is already connected when the first report comes.
    m_reachability->startNotifier();
}

void NetworkConnection::connectVPN(int retry)
{
    if (m_vpn.status() == VpnStatus::Connected)
        return;
    m_retry = retry;
    m_controller.renewControlSocket();
    m_vpn.stopTunnel();
    // Read again after the stop: a tunnel that is connecting or connected at this point is left
    // alone instead of being started a second time.
    const VpnStatus status = m_vpn.status();
    if (status == VpnStatus::Connecting || status == VpnStatus::Connected)
        return;
    // Errors of the start are not shown: the status reports tell the rest.
    m_vpn.loadPreferences([this, guard = QPointer(this)](const QString &) {
        if (guard)
            m_vpn.startTunnel();
    });
}

void NetworkConnection::vpnConnectionStatusChanged()
{
    switch (m_vpn.status()) {
    case VpnStatus::Disconnected:
        // The timer is bound to this object and is dropped with it. m_retry is read when the timer
        // fires, so if connectVPN(0) has run within the 500 ms, the count goes on from 0 to retry
        // 1.
        QTimer::singleShot(retryDelay, this, [this] {
            if (m_retry >= lastRetry)
                showVPNAlert(networkAlert::disconnected, {});
            else
                connectVPN(m_retry + 1);
        });
        break;
    case VpnStatus::Connecting:
        showVPNAlert(networkAlert::progress, connectingText);
        break;
    case VpnStatus::Connected:
        showVPNAlert(networkAlert::connected, {});
        break;
    case VpnStatus::Reasserting:
        showVPNAlert(networkAlert::progress, reconnectingText);
        break;
    case VpnStatus::Invalid:
    case VpnStatus::Disconnecting:
        break;
    }
}

void NetworkConnection::reachabilityChanged(platform::ReachabilityMonitor *monitor)
{
    if (!monitor->isReachable())
        showVPNAlert(networkAlert::unreachable, {});
    else if (m_waitingForNetwork && m_vpn.status() == VpnStatus::Connected)
        // The tunnel lived through the outage, so no status report will end the wait: go on as
        // when it comes up.
        showVPNAlert(networkAlert::connected, {});
    // Runs whether or not the host is reachable. With the tunnel up it returns at once; otherwise
    // it starts the retry count afresh.
    connectVPN(0);
}

void NetworkConnection::showVPNAlert(int type, const QString &text)
{
    // An alert of another type clears the flag, so the wait ends with whatever is shown next.
    m_waitingForNetwork = type == networkAlert::unreachable;
    m_controller.showVPNAlert(type, text);
}

void NetworkConnection::storePw(std::function<void(bool added)> done)
{
    delPw([this, guard = QPointer(this), done = std::move(done)] {
        if (guard)
            m_keychain.write(secretItem, m_settings.vpnSharedSecret.toUtf8(), done);
    });
}

void NetworkConnection::delPw(std::function<void()> done)
{
    // The result of the removal is dropped, so storePw goes on to write even when there was no old
    // item.
    m_keychain.remove(secretItem, [done = std::move(done)](bool) { done(); });
}

void NetworkConnection::getPw(const QString &, platform::Keychain::ReferenceResult result)
{
    m_keychain.persistentReference(secretItem, std::move(result));
}

} // namespace vq::app
