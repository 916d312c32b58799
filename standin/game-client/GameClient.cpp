/*
 * Plays one remote player over a single UDP socket, sending through the relay until a hole punch
 * opens a direct path to the host. Outgoing game data and voice choose their route and framing by
 * whether m_direct is set. Incoming datagrams are sorted by sender in handleDatagram, which strips
 * the voice or direct framing and passes the rest to receiveGameDatagram or receiveVoice. Those
 * two record what came before they emit signals, so a slot already finds it in the lists. Callers
 * normally join first, then ping and start the connection.
 */
#include "standin/game-client/GameClient.h"

#include "online/RelayPackets.h"
#include "standin/relay-server/RelayedServer.h"

#include <QDateTime>
#include <QHostAddress>
#include <QtEndian>

#include <algorithm>

namespace vq::standin {
namespace {

constexpr long sendTag = 0;
// The game's offline-message marker that follows a ping's time stamp.
const QByteArray offlineMagic = QByteArray::fromHex("00ffff00fefefefefdfdfdfd12345678");
// The sample game's text packet (a chat line or command, and the server's answers) and its
// disconnect.
constexpr char textPacket = 0x09;
constexpr char disconnectPacket = 0x15;

// Gives 25 bytes: the kind, an 8-byte big-endian millisecond time and the 16-byte marker.
QByteArray withTimestamp(char kind)
{
    QByteArray stamp(8, Qt::Uninitialized);
    qToBigEndian(QDateTime::currentMSecsSinceEpoch(), stamp.data());
    return kind + stamp + offlineMagic;
}

} // namespace

GameClient::GameClient(Identity identity, const QString &relayHost, quint16 joinPort,
                       const QString &bindAddress, QObject *parent)
    : QObject(parent), m_identity(std::move(identity)), m_relay{relayHost, joinPort}, m_socket(this)
{
    m_bound = m_socket.bind(QHostAddress(bindAddress), 0);
    connect(&m_socket, &platform::UdpSocket::received, this,
            [this](platform::UdpSocket *, const QByteArray &data, const QString &host, quint16 port) {
                handleDatagram(data, host, port);
            });
    m_socket.beginReceiving();
}

void GameClient::join()
{
    const QString fields =
        QStringList{m_identity.pID, m_identity.nickname, m_identity.session}.join(QLatin1Char(','));
    m_socket.send(RelayedServer::joinPrefix + fields.toUtf8(), m_relay.host, m_relay.port, sendTag);
}

void GameClient::askToGoDirect()
{
    m_socket.send(RelayedServer::directRequest, m_relay.host, m_relay.port, sendTag);
}

void GameClient::sendDiscoveryPing()
{
    sendGameDatagram(withTimestamp(0x01));
}

void GameClient::sendConnectionStart()
{
    sendGameDatagram(0x05 + offlineMagic + QByteArray(1, 10));
}

// The path is chosen anew for each datagram, so traffic moves to the direct path as soon as
// m_direct is set, without a restart.
void GameClient::sendGameDatagram(const QByteArray &datagram)
{
    if (m_direct)
        sendDirect(online::RelayPacketType::DirectData, datagram);
    else
        m_socket.send(datagram, m_relay.host, m_relay.port, sendTag);
}

void GameClient::say(const QString &text)
{
    sendGameDatagram(textPacket + text.toUtf8());
}

void GameClient::quit()
{
    sendGameDatagram(QByteArray(1, disconnectPacket));
}

// On the relay path the voice prefix and type byte precede the number; on the direct path
// sendDirect supplies the type and the sender's id instead. The number is one byte, so 0 follows
// 255.
void GameClient::sendVoiceFrame(std::uint8_t number, const QByteArray &samples)
{
    const QByteArray payload = char(number) + samples;
    if (m_direct)
        sendDirect(online::RelayPacketType::VoiceFrame, payload);
    else
        m_socket.send(QByteArray(RelayedServer::voicePrefix) + char(online::RelayPacketType::VoiceFrame) + payload,
                      m_relay.host, m_relay.port, sendTag);
}

// Needs m_direct to be set, since it is dereferenced unchecked. For pID "ab" the bytes are the
// type, 'a', 'b', 0x01, then the payload.
void GameClient::sendDirect(online::RelayPacketType type, const QByteArray &payload)
{
    const QByteArray direct = char(type) + m_identity.pID.toUtf8() + '\x01' + payload;
    m_socket.send(direct, m_direct->host, m_direct->port, sendTag);
}

bool GameClient::heard(const QString &text) const
{
    return std::ranges::any_of(m_chatLines, [&text](const QString &line) { return line.contains(text); });
}

std::optional<std::pair<char, QByteArray>> GameClient::parseDirect(const QByteArray &datagram)
{
    // The search starts after the type byte, so a type of 0x01 is not mistaken for the separator.
    // With type, 'a', 'b', 0x01, 'x' the separator is at 3 and the payload is "x"; the id is
    // dropped, and an empty payload is valid.
    const qsizetype separator = datagram.indexOf('\x01', 1);
    if (datagram.isEmpty() || separator < 0)
        return std::nullopt;
    return std::pair(datagram[0], datagram.sliced(separator + 1));
}

void GameClient::handleDatagram(const QByteArray &datagram, const QString &host, quint16 port)
{
    // Hosts are compared as text, so the relay host must be given in the form the socket reports
    // for senders.
    if (host == m_relay.host && port == m_relay.port) {
        const QByteArrayView voicePrefix(RelayedServer::voicePrefix);
        // The size test guarantees a type byte after the prefix before it is read; a bare prefix
        // or a type that is not voice counts as game data.
        if (datagram.size() > voicePrefix.size() && datagram.startsWith(voicePrefix)
            && RelayedServer::isVoiceType(quint8(datagram[voicePrefix.size()])))
            receiveVoice(online::RelayPacketType(datagram[voicePrefix.size()]),
                         datagram.sliced(voicePrefix.size() + 1));
        else
            receiveGameDatagram(datagram);
        return;
    }
    // Anyone else is the host itself: first the hole punch, then game data and voice on the
    // direct path.
    const auto direct = parseDirect(datagram);
    if (!direct)
        return;
    if (direct->first == char(online::RelayPacketType::HolePunchReply)) {
        if (m_stayingOnTheRelay)
            return;
        // The endpoint must be set before sendDirect uses it, and the identity goes out before
        // wentDirect(), so whatever a slot sends in answer follows it. A repeated punch replaces
        // the endpoint and does all this again.
        m_direct = Endpoint{host, port};
        // The host makes a player entry of its own for the direct path: it learns who that is.
        sendDirect(online::RelayPacketType::PlayerIdentity,
                   online::playerIdentityPayload({m_identity.nickname, m_identity.session}));
        emit wentDirect();
        return;
    }
    // Direct traffic counts only from the exact host and port that punched the hole; before a
    // punch it is dropped.
    if (!m_direct || m_direct->host != host || m_direct->port != port)
        return;
    if (direct->first == char(online::RelayPacketType::DirectData)) {
        // Counted before delivery, so slots of the signals below see the new total.
        ++m_receivedDirectly;
        receiveGameDatagram(direct->second);
    } else if (RelayedServer::isVoiceType(quint8(direct->first))) {
        receiveVoice(online::RelayPacketType(direct->first), direct->second);
    }
}

// Every datagram is kept whole, text packets included, and the general signal comes before the
// chat one. The bytes 0x09 'h' 'i' add the chat line "hi".
void GameClient::receiveGameDatagram(const QByteArray &datagram)
{
    m_received.append(datagram);
    emit gameDatagramReceived(datagram);
    if (datagram.startsWith(textPacket)) {
        m_chatLines.append(QString::fromUtf8(datagram.sliced(1)));
        emit chatReceived(m_chatLines.last());
    }
}

void GameClient::receiveVoice(online::RelayPacketType type, const QByteArray &payload)
{
    m_voice.append({type, payload});
    emit voiceReceived(m_voice.last());
}

} // namespace vq::standin
