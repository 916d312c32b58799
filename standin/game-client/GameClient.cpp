#include "standin/game-client/GameClient.h"

#include "online/RelayPackets.h"
#include "standin/relay-server/RelayedServer.h"

#include <QDateTime>
#include <QHostAddress>
#include <QtEndian>

namespace vq::standin {
namespace {

constexpr long sendTag = 0;
// The game's offline-message marker that follows a ping's time stamp.
const QByteArray offlineMagic = QByteArray::fromHex("00ffff00fefefefefdfdfdfd12345678");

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

void GameClient::sendDiscoveryPing()
{
    sendGameDatagram(withTimestamp(0x01));
}

void GameClient::sendConnectionStart()
{
    sendGameDatagram(0x05 + offlineMagic + QByteArray(1, 10));
}

void GameClient::sendGameDatagram(const QByteArray &datagram)
{
    if (m_direct) {
        const QByteArray direct = char(online::RelayPacketType::DirectData)
                                + m_identity.pID.toUtf8() + '\x01' + datagram;
        m_socket.send(direct, m_direct->host, m_direct->port, sendTag);
        return;
    }
    m_socket.send(datagram, m_relay.host, m_relay.port, sendTag);
}

std::optional<std::pair<char, QByteArray>> GameClient::parseDirect(const QByteArray &datagram)
{
    const qsizetype separator = datagram.indexOf('\x01', 1);
    if (datagram.isEmpty() || separator < 0)
        return std::nullopt;
    return std::pair(datagram[0], datagram.sliced(separator + 1));
}

void GameClient::handleDatagram(const QByteArray &datagram, const QString &host, quint16 port)
{
    if (host == m_relay.host && port == m_relay.port) {
        m_received.append(datagram);
        emit gameDatagramReceived(datagram);
        return;
    }
    // Anyone else is the host itself: first the hole punch, then game data on the direct path.
    const auto direct = parseDirect(datagram);
    if (!direct)
        return;
    if (direct->first == char(online::RelayPacketType::HolePunchReply)) {
        m_direct = Endpoint{host, port};
        emit wentDirect();
    } else if (direct->first == char(online::RelayPacketType::DirectData) && m_direct
               && m_direct->host == host && m_direct->port == port) {
        ++m_receivedDirectly;
        m_received.append(direct->second);
        emit gameDatagramReceived(direct->second);
    }
}

} // namespace vq::standin
