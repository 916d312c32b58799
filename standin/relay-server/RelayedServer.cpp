/*
 * Carries traffic between one host and its clients over two UDP sockets: the relay socket faces
 * the host, the join socket the clients. Host datagrams count only when their digest matches, and
 * each well-formed one also renews m_hostEndpoint, where everything for the host is sent. Clients
 * enter m_clients with a join datagram; after that, their own datagrams are matched by address and
 * port, and the host's packets by player id. Client identities wait until the host has been heard
 * from.
 */
#include "standin/relay-server/RelayedServer.h"

#include "online/RelayPackets.h"

#include <QHostAddress>

namespace vq::standin {
namespace {

constexpr qsizetype digestSize = platform::Sha256::digestSize;
constexpr long sendTag = 0;

} // namespace

RelayedServer::RelayedServer(const QString &address, QString signingSalt, quint16 relayPort,
                             QObject *parent)
    : QObject(parent), m_signingSalt(signingSalt.toUtf8()), m_relaySocket(this), m_joinSocket(this)
{
    // True only when both sockets are bound; port 0 lets the system choose the join port.
    m_listening = m_relaySocket.bind(QHostAddress(address), relayPort)
               && m_joinSocket.bind(QHostAddress(address), 0);
    connect(&m_relaySocket, &platform::UdpSocket::received, this,
            [this](platform::UdpSocket *, const QByteArray &data, const QString &host, quint16 port) {
                handleHostDatagram(data, host, port);
            });
    connect(&m_joinSocket, &platform::UdpSocket::received, this,
            [this](platform::UdpSocket *, const QByteArray &data, const QString &host, quint16 port) {
                handleClientDatagram(data, host, port);
            });
    m_relaySocket.beginReceiving();
    m_joinSocket.beginReceiving();
}

bool RelayedServer::isVoiceType(int type)
{
    using online::RelayPacketType;
    return type == int(RelayPacketType::VoiceFrame) || type == int(RelayPacketType::VoiceOn)
        || type == int(RelayPacketType::VoiceOff);
}

// Runs for every datagram of the host: a slow check would weigh on the relay path it stands in
// for.
bool RelayedServer::isGenuine(QByteArrayView datagram)
{
    // Checked first because sliced() and first() need that many bytes. A datagram holding nothing
    // but a digest is refused too.
    if (datagram.size() <= digestSize)
        return false;
    char digest[digestSize];
    m_sha256.digest({datagram.sliced(digestSize), m_signingSalt}, digest);
    return QByteArrayView(digest, digestSize) == datagram.first(digestSize);
}

// pID, 0x00, type, user id, 0x01, payload: what follows the digest.
std::optional<RelayedServer::SignedPacket> RelayedServer::parseSigned(QByteArrayView datagram)
{
    const QByteArrayView body = datagram.sliced(digestSize);
    // Example: in "p7", 0x00, 0x05, "u", 0x01, "hi" the zero is at 2, the type at 3, the user id
    // at 4, the 0x01 at 5 and the payload starts at 6.
    const qsizetype typeAt = body.indexOf('\x00');
    if (typeAt < 0 || typeAt + 1 >= body.size())
        return std::nullopt;
    // Searching from behind the type byte keeps a type of 1 from being taken for the separator.
    // Only the first 0x01 counts, so the payload may contain more.
    const qsizetype payloadAt = body.indexOf('\x01', typeAt + 2);
    if (payloadAt < 0)
        return std::nullopt;
    // The payload is a view into the datagram, so the result must not outlive it.
    return SignedPacket{body.first(typeAt), static_cast<quint8>(body[typeAt + 1]),
                        body.sliced(typeAt + 2, payloadAt - typeAt - 2), body.sliced(payloadAt + 1)};
}

void RelayedServer::handleHostDatagram(const QByteArray &datagram, const QString &host, quint16 port)
{
    if (!isGenuine(datagram)) {
        ++m_forged;
        return;
    }
    const auto packet = parseSigned(datagram);
    if (!packet) {
        ++m_forged;
        return;
    }
    // Set before the identities are sent, which need it. A host whose address or port changes is
    // followed from its next well-formed datagram.
    m_hostEndpoint = std::pair(host, port);
    sendPendingIdentities();
    // An empty player id marks a keep-alive; by now it has already renewed the endpoint.
    if (packet->pID.isEmpty()) {
        ++m_keepAlives;
        emit keepAliveReceived();
        return;
    }
    const Client *client = clientOf(QUtf8StringView(packet->pID));
    if (packet->type == int(online::RelayPacketType::RelayData) && client) {
        m_joinSocket.send(packet->payload.toByteArray(), client->host, client->port, sendTag);
        return;
    }
    // Everything else is recorded, including relay data for a player id that has not joined. Voice
    // packets are both recorded and passed on.
    m_notices.append({packet->type, QString::fromUtf8(packet->pID), packet->payload.toByteArray()});
    if (isVoiceType(packet->type) && client)
        sendVoiceToClient(*client, packet->type, m_notices.last().payload);
}

void RelayedServer::sendVoiceToClient(const Client &client, int type, const QByteArray &payload)
{
    m_joinSocket.send(QByteArray(voicePrefix) + char(type) + payload, client.host, client.port, sendTag);
}

void RelayedServer::handleClientDatagram(const QByteArray &datagram, const QString &host, quint16 port)
{
    // Joins come before the address lookup, because a new client is not in the list yet.
    if (datagram.startsWith(joinPrefix)) {
        join(datagram, host, port);
        return;
    }
    const Client *client = clientAt(host, port);
    if (!client)
        return;
    if (datagram == directRequest) {
        requestHolePunch(client->pID);
        return;
    }
    if (!datagram.startsWith(voicePrefix)) {
        sendToHost(int(online::RelayPacketType::RelayData), client->pID, datagram);
        return;
    }
    // Of voice, a client only sends frames.
    const QByteArray voice = datagram.sliced(qstrlen(voicePrefix));
    // The emptiness check guards voice[0]. The type byte is cut off because sendToHost writes its
    // own.
    if (!voice.isEmpty() && voice[0] == char(online::RelayPacketType::VoiceFrame))
        sendToHost(int(online::RelayPacketType::VoiceFrame), client->pID, voice.sliced(1));
}

void RelayedServer::join(const QByteArray &datagram, const QString &host, quint16 port)
{
    // A repeated join from a known address changes nothing, so its identity is not sent again.
    if (clientAt(host, port))
        return;
    const QStringList fields =
        QString::fromUtf8(datagram.sliced(qstrlen(joinPrefix))).split(QLatin1Char(','));
    // "p7,Ann,s1" gives three fields and joins; one more comma anywhere makes four, and the
    // datagram is dropped.
    if (fields.size() != 3)
        return;
    // A player id that joins again (its game client restarted) is the new client from now on.
    m_clients.removeIf([&fields](const Client &client) { return client.pID == fields[0]; });
    m_clients.append({fields[0], fields[1], fields[2], host, port});
    sendPendingIdentities();
}

// Each client's identity goes to the host once, as soon as both are known.
void RelayedServer::sendPendingIdentities()
{
    if (!m_hostEndpoint)
        return;
    for (Client &client : m_clients) {
        if (client.identitySent)
            continue;
        // Marked when sent, not when received: a lost datagram is not repeated unless the player
        // joins anew.
        client.identitySent = true;
        sendToHost(int(online::RelayPacketType::PlayerIdentity), client.pID,
                   online::playerIdentityPayload({client.nickname, client.session}));
    }
}

bool RelayedServer::requestHolePunch(const QString &pID)
{
    const Client *client = clientOf(pID);
    if (!client || !m_hostEndpoint)
        return false;
    sendToHost(int(online::RelayPacketType::HolePunchRequest), pID,
               QStringLiteral("%1,%2").arg(client->host).arg(client->port).toUtf8());
    return true;
}

void RelayedServer::sendToHost(int type, const QString &pID, const QByteArray &payload)
{
    if (!m_hostEndpoint)
        return;
    const QByteArray pIDText = pID.toUtf8();
    QByteArray datagram;
    datagram.reserve(1 + pIDText.size() + 1 + payload.size());
    // Towards the host there is no digest and no user id: "p7" with payload "hi" takes 1 + 2 + 1 +
    // 2 = 6 bytes.
    datagram.append(char(type)).append(pIDText).append('\x01').append(payload);
    m_relaySocket.send(datagram, m_hostEndpoint->first, m_hostEndpoint->second, sendTag);
}

// The pointer leads into m_clients, so it must not be used after a join has changed the list.
const RelayedServer::Client *RelayedServer::clientAt(const QString &host, quint16 port) const
{
    for (const Client &client : m_clients)
        if (client.host == host && client.port == port)
            return &client;
    return nullptr;
}

// Taking any string view lets the UTF-8 id of a host packet be compared without first converting
// it to a QString.
const RelayedServer::Client *RelayedServer::clientOf(QAnyStringView pID) const
{
    for (const Client &client : m_clients)
        if (QAnyStringView::equal(client.pID, pID))
            return &client;
    return nullptr;
}

} // namespace vq::standin
