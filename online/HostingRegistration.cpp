/*
 * Runs the life of one hosting: worldStart registers the server or opens an unlisted relay, timers
 * then keep the relay alive and check the listing, and worldEnd takes it all down. Replies arrive
 * later, so m_generation marks which worldStart they belong to and m_state tells whether a
 * registration is still wanted. deleteHostingServer is the smaller teardown: it leaves m_hosting
 * and m_generation alone, so serverStopped still runs the full worldEnd afterwards. Signing out is
 * noticed on the timer ticks, not at once.
 */
#include "online/HostingRegistration.h"

#include "online/BanList.h"
#include "online/DeviceModel.h"
#include "online/RelayLimits.h"
#include "online/RelaySession.h"
#include "store/MakerServersContract.h"

#include <QCoreApplication>
#include <QPointer>

namespace vq::online {
namespace {

const QString insertServer = QString::fromLatin1(store::contract::request::insertServer);
const QString startServerIp = QString::fromLatin1(store::contract::request::startServerIP);
const QString ping = QString::fromLatin1(store::contract::request::ping);
const QString deleteServer = QString::fromLatin1(store::contract::request::deleteServer);
const QString banned = QStringLiteral("BANNED");

} // namespace

// The timers are only set up here; openRelay starts them. The host and the relay are held by
// reference and must outlive this object.
HostingRegistration::HostingRegistration(HostingHost &host, RelaySession &relay,
                                         HostingTimings timings, QObject *parent)
    : QObject(parent), m_host(host), m_relay(relay)
{
    m_keepAliveTimer.setInterval(timings.keepAlive);
    m_listingCheckTimer.setInterval(timings.listingCheck);
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &HostingRegistration::srvRefresh);
    connect(&m_listingCheckTimer, &QTimer::timeout, this, &HostingRegistration::hostingHTMLRefresh);
}

void HostingRegistration::worldStart()
{
    // Replies still on the way for an earlier run stop counting from here.
    ++m_generation;
    m_hosting = true;
    // Players of a run that ended without worldEnd would otherwise keep their sockets.
    m_relay.dropAllPlayers();
    // Set before either path below can open the relay for this run.
    m_relay.setLimits(relayLimitsFor(m_host.runningConfiguration()));
    stopTimers();

    const auto userId = m_host.signedInUserId();
    if (m_host.internetOn() && userId)
        sendRegistration();
    else
        openRelay(defaultRelayPort, State::UnlistedRelay);

    if (userId)
        startIpHosting(*userId);
}

void HostingRegistration::sendRegistration()
{
    ListingInputs inputs;
    inputs.configuration = m_host.runningConfiguration();
    inputs.userId = m_host.signedInUserId().value_or(QString());
    inputs.nickname = m_host.nickname();
    inputs.bans = getBanIDs(m_host.documentsPath());
    inputs.reportedPlayerCount = m_host.lastReportedPlayerCount();
    inputs.listVersion = m_host.listVersion();
    inputs.appVersion = QCoreApplication::applicationVersion();
    inputs.model = platformString();
    inputs.vpnAddress = m_host.vpnAddress();
    inputs.onWifi = m_host.onWifi();

    // Set before sending, because the handler opens the relay only in this state. The generation
    // test alone is not enough: deleteHostingServer turns the state to Off without a new
    // generation. A reply without a port opens nothing and leaves the state at Registering.
    m_state = State::Registering;
    m_host.sendHostingRequest(insertServer, insertServerParameters(inputs),
                             forThisHosting([this](const QString &reply) {
                                 const auto port = relayPortOfRegistration(reply);
                                 if (port && m_state == State::Registering)
                                     openRelay(*port, State::Listed);
                             }));
}

void HostingRegistration::openRelay(std::uint16_t port, State state)
{
    m_state = state;
    m_relay.openRelay(port);
    // An unlisted relay has no listing to check, so only the keep-alive runs for it.
    if (state == State::Listed)
        m_listingCheckTimer.start();
    m_keepAliveTimer.start();
    voiceStart();
}

void HostingRegistration::startIpHosting(const QString &userId)
{
    const QString vpnAddress = m_host.vpnAddress();
    if (!m_host.ipInternetOn() || m_host.publicAddress().isEmpty() || !isTunnelAddress(vpnAddress))
        return;
    m_host.sendHostingRequest(startServerIp,
                             startServerIpParameters(m_host.runningConfiguration(), userId,
                                                     m_host.nickname(), vpnAddress),
                             {});
}

void HostingRegistration::srvRefresh()
{
    if (m_host.signedInUserId())
        m_relay.sendtoSRV(std::nullopt, {}, RelayPacketType::RelayData);
    else
        deleteHostingServer();
}

void HostingRegistration::hostingHTMLRefresh()
{
    const auto userId = m_host.signedInUserId();
    if (!userId) {
        // With no user id left this stops the timers and closes the relay, but sends no
        // deleteServer.
        deleteHostingServer();
        return;
    }
    m_host.sendHostingRequest(ping, {{QStringLiteral("playerId"), *userId}},
                             forThisHosting([this](const QString &reply) {
                                 if (reply == banned)
                                     worldEnd();
                             }));
}

void HostingRegistration::worldEnd()
{
    // Raised first, so a late registration reply cannot open the relay again after the teardown.
    ++m_generation;
    m_hosting = false;
    if (m_voice)
        m_voice->vc_stop();
    stopTimers();
    m_relay.closeRelaySocket();
    m_relay.closeChannelSocket();
    m_relay.closeLanDiscoverySocket();
    m_relay.dropAllPlayers();
    // Repeats the timer and relay steps above, since it also runs on its own from the timers; what
    // it adds here is the Off state and the deleteServer request.
    deleteHostingServer();
}

void HostingRegistration::serverStopped()
{
    if (m_hosting)
        worldEnd();
    else if (m_voice)
        m_voice->vc_stop(); // the owner's voice, switched on after a ban ended hosting
}

void HostingRegistration::deleteHostingServer()
{
    stopTimers();
    m_relay.closeRelaySocket();
    m_state = State::Off;
    if (const auto userId = m_host.signedInUserId())
        m_host.sendHostingRequest(deleteServer, deleteServerParameters(*userId, m_host.vpnAddress()),
                                 {});
}

void HostingRegistration::stopTimers()
{
    m_keepAliveTimer.stop();
    m_listingCheckTimer.stop();
}

void HostingRegistration::voiceStart()
{
    if (m_voice)
        m_voice->vc_start(false);
}

HostingHost::ReplyHandler
HostingRegistration::forThisHosting(std::function<void(const QString &)> handle)
{
    return [self = QPointer(this), generation = m_generation, handle = std::move(handle)](
               const QString &data) {
        // Example: worldStart makes the generation 1 and asks, worldEnd makes it 2, and the reply,
        // still carrying 1, is dropped. self is tested first, as the object may be gone by then.
        if (self && self->m_generation == generation)
            handle(data);
    };
}

} // namespace vq::online
