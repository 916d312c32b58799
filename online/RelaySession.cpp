/*
 * Joins remote players to the game server on this device, giving each player entry its own
 * loopback socket. Datagrams from the relay socket are parsed, checked against m_senders and
 * routed; game data creates or finds the player's entry and goes out through its socket. The
 * server's answers come back on that socket, which identifies the player, and sendtoSRV picks the
 * direct path or the relay. Entries leave m_players through the removal timer, the silence check,
 * dropPlayer or dropAllPlayers, and closing the socket goes with it. Until openRelay has run,
 * sendtoSRV sends nothing.
 */
#include "online/RelaySession.h"

#include "online/PlayerMessages.h"

#include <QHostAddress>
#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace vq::online {
namespace {

constexpr long sendTag = 0;
constexpr char connectionStart = 0x05;
const QString loopback = QStringLiteral("127.0.0.1");

} // namespace

// The signer and the sender list read m_settings, not the moved-from parameter, so m_settings must
// stay declared before them.
RelaySession::RelaySession(RelaySettings settings, RelayHost &host, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_host(host),
      m_signer(m_settings.apiSigningSalt), m_senders(m_settings.relayServerAddress, m_settings.limits.holePunchedAddresses)
{
    m_silenceCheck.setInterval(m_settings.silenceCheckInterval);
    // Only connected here; watchSilence starts the timer once there is something to watch.
    connect(&m_silenceCheck, &QTimer::timeout, this, &RelaySession::removeSilentPlayers);
}

// A lowered bound removes nobody: entries and addresses beyond it stay, and only new ones are
// refused. The sender list keeps its own copy of its bound, hence the second assignment.
void RelaySession::setLimits(const RelayLimits &limits)
{
    m_settings.limits = limits;
    m_senders.setHolePunchedLimit(limits.holePunchedAddresses);
}

RelaySession::~RelaySession()
{
    dropAllPlayers();
}

MainThreadOwned<platform::UdpSocket> RelaySession::makeSocket()
{
    return MainThreadOwned<platform::UdpSocket>(new platform::UdpSocket);
}

QString RelaySession::userId()
{
    const auto account = m_host.signedInAccount();
    // Signed out, the user id is empty, and datagrams still go out with it.
    return account ? account->userId : QString();
}

// --- Relay, channel, control and LAN sockets ---

void RelaySession::openRelay(std::uint16_t port)
{
    closeRelaySocket();
    m_relaySocket = makeSocket();
    m_relaySocket->bind();
    connect(m_relaySocket.get(), &platform::UdpSocket::received, this,
            [this](platform::UdpSocket *, const QByteArray &data, const QString &host, quint16 from) {
                handleRelayDatagram(data, host, from);
            });

    closeChannelSocket();
    m_channelSocket = makeSocket();
    m_channelSocket->bind(QHostAddress::AnyIPv4);
    // What the channel socket receives is read and dropped.
    m_channelSocket->beginReceiving();

    // Forgets the addresses punched under the previous socket. This comes before beginReceiving,
    // so that the new socket's datagrams are checked against the fresh list. Entries in the player
    // table are left as they are.
    m_senders = RelaySenders(m_settings.relayServerAddress, m_settings.limits.holePunchedAddresses);
    m_refusedNotices.clear();
    m_srvPort = port;
    m_relaySocket->beginReceiving();
    // Without a player id this sends a packet with empty id and payload, in the form of
    // relayKeepAlive. m_srvPort has to be set by now, as it is the destination.
    sendtoSRV(std::nullopt, {}, RelayPacketType::RelayData);
}

void RelaySession::closeRelaySocket()
{
    if (m_relaySocket)
        m_relaySocket->close();
    m_relaySocket.reset();
}

void RelaySession::closeChannelSocket()
{
    if (m_channelSocket)
        m_channelSocket->close();
    m_channelSocket.reset();
}

void RelaySession::openControlSocket()
{
    if (m_controlSocket)
        m_controlSocket->close();
    m_controlSocket = makeSocket();
    m_controlSocket->bind();
}

bool RelaySession::openLanDiscoverySocket(const QString &broadcastAddress)
{
    closeLanDiscoverySocket();
    m_lanDiscoverySocket = makeSocket();
    // Sharing lets another socket on the device hold the same port. After a failed bind the socket
    // stays in the member, unconnected to any handler, until the next open or close.
    if (!m_lanDiscoverySocket->bind(QHostAddress(broadcastAddress), m_settings.lanPort,
                                    QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        return false;
    connect(m_lanDiscoverySocket.get(), &platform::UdpSocket::received, this,
            [this](platform::UdpSocket *, const QByteArray &data, const QString &host, quint16 from) {
                handleLanDatagram(data, host, from);
            });
    m_lanDiscoverySocket->beginReceiving();
    return true;
}

void RelaySession::closeLanDiscoverySocket()
{
    if (m_lanDiscoverySocket)
        m_lanDiscoverySocket->close();
    m_lanDiscoverySocket.reset();
}

// --- Sending ---

void RelaySession::sendtoSRV(const std::optional<QString> &pID, const QByteArray &data,
                             RelayPacketType type)
{
    // Direct datagrams leave through the relay socket too, so without it neither path works.
    if (!m_relaySocket)
        return;
    const QString sender = userId();
    // The data argument is not used on this path; the payload is always empty.
    if (!pID) {
        m_relaySocket->send(m_signer.packet(QString(), type, sender, {}), srvHost(), m_srvPort,
                            sendTag);
        return;
    }
    const auto player = getPlayerBySRVpID(*pID);
    // An id without an entry goes through the relay, as does one whose entry is not hole-punched.
    // The direct send uses the same socket that sent the hole-punch reply, and its packet has no
    // digest.
    if (player && player->UDPhole()) {
        m_relaySocket->send(directPacket(type, sender, data), player->clientHost(),
                            player->clientPort(), sendTag);
        return;
    }
    m_relaySocket->send(m_signer.packet(*pID, type, sender, data), srvHost(), m_srvPort, sendTag);
}

void RelaySession::sendToControlPort(const QString &message)
{
    // Messages before openControlSocket are dropped, not queued.
    if (!m_controlSocket)
        return;
    m_controlSocket->send(controlMessage(message, m_settings.relayControlPassword),
                          m_settings.relayServerAddress, m_settings.controlPort, sendTag);
}

void RelaySession::sendtoSRV_new(const QString &userIdText, const QByteArray &data)
{
    if (!m_channelSocket || m_channelSocket->isClosed())
        return;
    m_channelSocket->send(channelDatagram(userIdText, data), m_settings.relayServerAddress,
                          m_settings.channelPort, sendTag);
}

// --- Receiving ---

void RelaySession::handleLanDatagram(const QByteArray &datagram, const QString &host,
                                     std::uint16_t port)
{
    if (!isLanDiscoveryPing(datagram, host, m_host.currentWifiAddress()))
        return;
    const auto account = m_host.signedInAccount();
    sendToControlPort(broadcastNotice(port, account));
    // Signed out, the channel datagram starts with the bare comma, and the notice above holds only
    // the port.
    sendtoSRV_new(account ? account->userId : QString(), datagram);
}

void RelaySession::handlePlayerDatagram(platform::UdpSocket *socket, const QByteArray &datagram)
{
    // The player sockets share this handler, so the address of the socket object tells whose
    // answer this is. An answer whose entry has already gone is dropped.
    const auto player =
        m_players.findFirst([socket](const MCPlayer &candidate) { return &candidate.serverSocket() == socket; });
    if (player)
        sendtoSRV(player->pID(), datagram, RelayPacketType::RelayData);
}

void RelaySession::handleRelayDatagram(const QByteArray &datagram, const QString &host,
                                       std::uint16_t port)
{
    const auto packet = parseInboundRelayPacket(datagram);
    if (!packet)
        return;
    // Parsing comes first because the check needs the packet's type and player id. For a punched
    // address, admitting also renews the time it was last heard.
    const auto sender = m_senders.admit(host, port, *packet, m_settings.clock());
    if (sender == RelaySenders::Sender::Refused)
        return;
    switch (routeOf(packet->type)) {
    case RelayRoute::HolePunch:
        answerHolePunch(*packet);
        break;
    case RelayRoute::Voice:
        // Voice frames are dropped while no receiver is set. They neither create a player entry
        // nor pass the heardAt call in handlePlayerPacket.
        if (m_voiceReceiver)
            m_voiceReceiver->receiveVoiceFrame(packet->pID, packet->payload);
        break;
    case RelayRoute::Player:
        handlePlayerPacket(*packet, host, port, sender == RelaySenders::Sender::HolePunched);
        break;
    case RelayRoute::Ignore:
        break;
    }
}

void RelaySession::answerHolePunch(const InboundRelayPacket &request)
{
    const auto target = parseHolePunchRequest(request.payload);
    if (!target)
        return;
    // The address is opened before the reply goes out, so that the player's datagrams are admitted
    // when they arrive.
    if (!m_senders.allowHolePunched(target->host, target->port, request.pID, m_settings.clock())) {
        reportRefused(request.pID, RefusedPlayerNotices::Reason::HolePunchedAddressesFull,
                      m_settings.limits.holePunchedAddresses);
        return;
    }
    // A punched address can fall silent before any player entry exists, so the check has to run
    // from here on.
    watchSilence();
    m_relaySocket->send(holePunchReply(userId()), target->host, target->port, sendTag);
}

void RelaySession::handlePlayerPacket(const InboundRelayPacket &packet, const QString &host,
                                      std::uint16_t port, bool holePunched)
{
    // The key takes in the address as well as the id, so a player seen both through the relay and
    // directly can have two entries.
    const QString key = playerKey(packet.pID, host, port);
    auto player = m_players.find(key);
    if (!player) {
        // Tested only for a new key, so known players go on when the table is full. With a bound
        // of 20, the twentieth entry is made and the twenty-first refused.
        if (m_players.size() >= m_settings.limits.players) {
            reportRefused(packet.pID, RefusedPlayerNotices::Reason::PlayerTableFull,
                          m_settings.limits.players);
            return;
        }
        player = createPlayer(key, packet, host, port, holePunched);
    }
    // The player's socket could not be bound; this datagram is lost, and the next one tries again.
    if (!player)
        return;
    // Set before the packet is handled, which also gives a new entry its first time for the
    // silence check.
    player->heardAt(m_settings.clock());
    if (packet.type == RelayPacketType::PlayerIdentity)
        takeIdentity(*player, packet.payload, holePunched);
    else
        forwardToGameServer(*player, packet.payload);
}

void RelaySession::reportRefused(const QString &pID, RefusedPlayerNotices::Reason reason,
                                 std::size_t limit)
{
    // The notices may yield no line for a refusal, and then the console stays quiet.
    if (const auto line = m_refusedNotices.lineFor(pID, reason, limit))
        m_host.showConsoleWarning(*line);
}

std::shared_ptr<MCPlayer> RelaySession::createPlayer(const QString &key,
                                                     const InboundRelayPacket &packet,
                                                     const QString &host, std::uint16_t port,
                                                     bool holePunched)
{
    // A socket of its own gives each entry a separate local port; that port also names the player
    // in the script messages.
    auto socket = makeSocket();
    if (!socket->bind(QHostAddress(loopback)))
        return nullptr;
    socket->connectToPeer(QHostAddress(loopback), m_settings.gamePort);
    connect(socket.get(), &platform::UdpSocket::received, this,
            [this](platform::UdpSocket *from, const QByteArray &data, const QString &, quint16) {
                handlePlayerDatagram(from, data);
            });
    socket->beginReceiving();

    // Whatever came first from a punched address, the player is reached there directly.
    auto player = std::make_shared<MCPlayer>(
        key, packet.pID, host, port, holePunched || packet.type == RelayPacketType::DirectData,
        std::move(socket));
    // The removal timer runs from creation on, so a client that never starts a connection does not
    // keep its entry.
    watchForRemoval(*player);
    m_players.insert(key, player);
    watchSilence();
    return player;
}

void RelaySession::watchForRemoval(MCPlayer &player)
{
    // The timer holds the key, not the player, so it does not keep the entry alive; removeSocket
    // does nothing for a key that is gone.
    player.restartRemoveTimer(m_settings.playerRemovalDelay, this,
                              [this, key = player.chp()] { removeSocket(key); });
}

void RelaySession::watchSilence()
{
    // Starting a running QTimer begins its interval anew, so without this test frequent arrivals
    // could put the check off forever.
    if (!m_silenceCheck.isActive())
        m_silenceCheck.start();
}

void RelaySession::takeIdentity(MCPlayer &player, const QByteArray &payload, bool direct)
{
    // The first accepted identity stands; later identity packets for the entry are ignored.
    if (player.srvClientNick())
        return;
    const auto identity = parsePlayerIdentity(payload);
    // The player id is tested along with both names, as the three go into the script message
    // together.
    if (!identity
        || !std::ranges::all_of(std::initializer_list<QString>{player.pID(), identity->nickname,
                                                               identity->sessionId},
                                isPlayerMessageField))
        return;
    // The relay's identity is announced at once and stored under the player id, where it settles
    // direct claims that came earlier as well as those still to come.
    if (!direct) {
        announceIdentity(player, *identity);
        m_relayIdentities.insert(player.pID(), *identity);
        settleWaitingIdentities(player.pID(), *identity);
        return;
    }
    // A game client on the direct path could name itself anything: it is held to the identity
    // the relay gave its player id, and waits for it when that has not come yet.
    if (const auto named = m_relayIdentities.find(player.pID()); named != m_relayIdentities.end())
        settleDirectIdentity(player, *identity, *named);
    else
        m_waitingIdentities.insert(player.chp(), {player.pID(), *identity});
}

void RelaySession::settleWaitingIdentities(const QString &pID, const PlayerIdentity &named)
{
    for (auto waiting = m_waitingIdentities.begin(); waiting != m_waitingIdentities.end();) {
        if (waiting->pID != pID) {
            ++waiting;
            continue;
        }
        const auto player = m_players.find(waiting.key());
        // Copied out because erase destroys the entry; erase then returns the position to go on
        // from. A claim is settled once, and does not wait again whatever the result.
        const PlayerIdentity claimed = waiting->identity;
        waiting = m_waitingIdentities.erase(waiting);
        if (player)
            settleDirectIdentity(*player, claimed, named);
    }
}

void RelaySession::settleDirectIdentity(MCPlayer &player, const PlayerIdentity &claimed,
                                        const PlayerIdentity &named)
{
    // Nickname and session id must both match: "Ann" with "s2" is refused when the relay named
    // "Ann" with "s1". The refused entry keeps no identity, so a later packet may claim again.
    if (claimed == named)
        announceIdentity(player, claimed);
    else
        reportRefused(player.pID(), RefusedPlayerNotices::Reason::OtherIdentity);
}

void RelaySession::announceIdentity(MCPlayer &player, const PlayerIdentity &identity)
{
    // Setting the nickname is what makes takeIdentity ignore further identities for this entry.
    player.setIdentity(identity.nickname, identity.sessionId);
    const auto account = m_host.signedInAccount();
    m_host.sendScriptMessage(newPlayerMessage(player.localPort(), player.pID(), identity.nickname,
                                               identity.sessionId,
                                               account ? std::optional(account->userId) : std::nullopt));
}

void RelaySession::forwardToGameServer(MCPlayer &player, const QByteArray &payload)
{
    // Until a datagram beginning with connectionStart arrives, any other one restarts the removal
    // timer, so a client that only asks for status keeps its entry while it goes on asking. Once
    // marked, the entry's timer is no longer restarted here. The payload is forwarded in either
    // case.
    if (!player.gotSocketStart()) {
        if (payload.startsWith(connectionStart))
            player.markSocketStart();
        else
            watchForRemoval(player);
    }
    player.serverSocket().send(payload, sendTag);
}

// --- The player table ---

std::shared_ptr<MCPlayer> RelaySession::getPlayerBySRVpID(const QString &pID) const
{
    // When several entries share the id, the first one the table finds answers for it, for sending
    // as well as for voice.
    return m_players.findFirst([&pID](const MCPlayer &candidate) { return candidate.pID() == pID; });
}

void RelaySession::removeSocket(const QString &key)
{
    const auto player = m_players.find(key);
    if (!player)
        return;
    // Sent before the socket is closed, while the entry still has the local port the message
    // names.
    m_host.sendScriptMessage(removePlayerMessage(player->localPort()));
    // Has to be asked before closePlayer, which takes the entry out of the table. The local
    // pointer keeps the player alive for the handover of its voice below.
    const bool answeredForItsId = getPlayerBySRVpID(player->pID()) == player;
    closePlayer(key);
    // Voice is switched for a player id, on the entry that answers for it: when that entry
    // times out while the player stays on another path (a relayed entry left behind by the
    // direct path), the entry that answers now keeps the player's voice.
    if (answeredForItsId) {
        if (const auto heir = getPlayerBySRVpID(player->pID()))
            heir->takeVoiceOf(*player);
    }
    forgetUntracedIdentities();
}

void RelaySession::dropPlayer(const QString &key)
{
    // Unlike removeSocket, this drops the identity even if another entry or a punched address
    // still has the id. An unknown key changes nothing there.
    if (const auto player = closePlayer(key))
        m_relayIdentities.remove(player->pID());
}

std::shared_ptr<MCPlayer> RelaySession::closePlayer(const QString &key)
{
    // A claim waiting under this key goes too, so that it cannot be settled for a later entry with
    // the same key.
    m_waitingIdentities.remove(key);
    auto player = m_players.take(key);
    if (player) {
        // A timer left running would remove whatever entry had the key by then.
        player->cancelRemoveTimer();
        player->closeSocket();
    }
    return player;
}

void RelaySession::forgetUntracedIdentities()
{
    // An open punched address is reason enough to keep the identity: the player's direct claim may
    // still arrive and needs it for comparison.
    m_relayIdentities.removeIf([this](const std::pair<const QString &, PlayerIdentity &> &named) {
        return !getPlayerBySRVpID(named.first) && !m_senders.holePunchedFor(named.first);
    });
}

void RelaySession::removeSilentPlayers()
{
    const auto now = m_settings.clock();
    const auto silence = m_settings.silentPlayerRemovalDelay;
    // Keys are collected first because removeSocket changes the table, which must not happen
    // during the walk.
    QStringList silent;
    m_players.forEach([&](const QString &key, const MCPlayer &player) {
        // Silence is noticed only when the timer fires: with a delay of 60 s and a check every 10
        // s, a player last heard at 3 s survives the check at 60 s and goes at 70 s.
        if (now - player.lastHeard() >= silence)
            silent << key;
    });
    for (const QString &key : silent)
        removeSocket(key);
    m_senders.forgetSilent(now, silence);
    // Needed again after the addresses are pruned: the calls inside removeSocket still counted the
    // silent ones, and no player may have been removed at all.
    forgetUntracedIdentities();
    // With nothing left to watch, the timer rests until watchSilence starts it for the next player
    // or punched address.
    if (m_players.size() == 0 && m_senders.holePunchedCount() == 0)
        m_silenceCheck.stop();
}

void RelaySession::dropAllPlayers()
{
    m_relayIdentities.clear();
    m_waitingIdentities.clear();
    // takeAll empties the table before the sockets are closed. No script message is sent for these
    // players, and punched addresses stay in m_senders.
    for (const auto &player : m_players.takeAll()) {
        player->cancelRemoveTimer();
        player->closeSocket();
    }
}

} // namespace vq::online
