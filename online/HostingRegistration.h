#pragma once

#include "online/HostingListing.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

namespace vq::online {

class RelaySession;

// What hosting asks of the central controller and the shared state. Main thread.
class HostingHost
{
public:
    virtual ~HostingHost() = default;

    // Called only for replies that carry data without error, on the main thread.
    using ReplyHandler = std::function<void(const QString &data)>;

    // The signed-in account's user id; nothing when no one is signed in.
    virtual std::optional<QString> signedInUserId() = 0;
    virtual QString nickname() = 0;
    // The account's public address (localPlayer_ip); empty when it has none.
    virtual QString publicAddress() = 0;
    // internet_on and ip_internet_on of the running configuration.
    virtual bool internetOn() = 0;
    virtual bool ipInternetOn() = 0;
    // The running configuration (selectedConfig).
    virtual QJsonObject runningConfiguration() = 0;
    virtual std::uint16_t lastReportedPlayerCount() = 0;
    // The core information's "list_version".
    virtual QString listVersion() = 0;
    // The VPN tunnel's address, "127.0.0.1" without a tunnel; whether there is a Wi-Fi address.
    virtual QString vpnAddress() = 0;
    virtual bool onWifi() = 0;
    virtual QString documentsPath() = 0;
    virtual void sendHostingRequest(const QString &name, const QVariantMap &parameters,
                                    ReplyHandler onReply) = 0;
};

// The voice session that hosting starts and stops. Voice chat plugs in here; without it
// hosting runs without voice.
class HostingVoice
{
public:
    virtual ~HostingVoice() = default;
    virtual void vc_start(bool microphoneOn) = 0;
    virtual void vc_stop() = 0;
};

struct HostingTimings
{
    std::chrono::milliseconds keepAlive{10000};
    std::chrono::milliseconds listingCheck{30000};
};

// Makes the running server reachable: lists it with the account server, opens the relay and
// keeps it alive, checks the listing, registers IP hosting, and takes all of it down again.
class HostingRegistration : public QObject
{
    Q_OBJECT
public:
    enum class State { Off, Registering, Listed, UnlistedRelay };

    static constexpr std::uint16_t defaultRelayPort = 60000;

    HostingRegistration(HostingHost &host, RelaySession &relay, HostingTimings timings = {},
                        QObject *parent = nullptr);

    void setVoice(HostingVoice *voice) { m_voice = voice; }

    // The server reached RUNNING.
    void worldStart();
    // The server is stopping, a network alert stopped it, or the listing was banned.
    void worldEnd();
    // The server's run ended; ends hosting when it was not ended on the way (a crash), and the
    // owner's voice in any case.
    void serverStopped();

    void srvRefresh();
    void hostingHTMLRefresh();
    void deleteHostingServer();

    State state() const { return m_state; }
    bool keepAliveRunning() const { return m_keepAliveTimer.isActive(); }
    bool listingCheckRunning() const { return m_listingCheckTimer.isActive(); }

private:
    void sendRegistration();
    void openRelay(std::uint16_t port, State state);
    void startIpHosting(const QString &userId);
    void stopTimers();
    void voiceStart();
    // A handler that runs only while the worldStart that asked is still the current one.
    HostingHost::ReplyHandler forThisHosting(std::function<void(const QString &)> handle);

    HostingHost &m_host;
    RelaySession &m_relay;
    HostingVoice *m_voice = nullptr;
    QTimer m_keepAliveTimer;
    QTimer m_listingCheckTimer;
    State m_state = State::Off;
    bool m_hosting = false;      // between worldStart and worldEnd
    quint64 m_generation = 0;    // counts worldStart and worldEnd calls
};

} // namespace vq::online
