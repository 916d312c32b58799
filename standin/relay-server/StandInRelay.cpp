/*
 * Keeps the relays of hosted servers in memory, along with the datagrams sent to two ports.
 * insertServer opens a RelayedServer for a player id and answers its port, server looks it up and
 * deleteServer drops it, with a signal after each change. Datagrams on the control and channel
 * ports are recorded and get no reply; they arrive once listenControlPorts has bound both. Bans
 * and IP hosting are separate tables under the same player id.
 */
#include "standin/relay-server/StandInRelay.h"

#include "platform/MakerSettings.h"

#include <QCryptographicHash>
#include <QHostAddress>

namespace vq::standin {
namespace {

constexpr qsizetype digestSize = 32;
const QString playerIdKey = QStringLiteral("playerId");

} // namespace

RelayServerSettings RelayServerSettings::of(const platform::MakerSettings &settings)
{
    // The order must match the struct's fields: all three are strings, so a swap would still
    // compile.
    return {settings.relayServerAddress(), settings.apiSigningSalt(), settings.relayControlPassword()};
}

StandInRelay::StandInRelay(RelayServerSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_controlSocket(this), m_channelSocket(this)
{
    connect(&m_controlSocket, &platform::UdpSocket::received, this,
            [this](platform::UdpSocket *, const QByteArray &data, const QString &, quint16) {
                recordControlMessage(data);
            });
    connect(&m_channelSocket, &platform::UdpSocket::received, this,
            [this](platform::UdpSocket *, const QByteArray &data, const QString &, quint16) {
                m_channelDatagrams.append(data);
            });
}

bool StandInRelay::listenControlPorts(quint16 controlPort, quint16 channelPort)
{
    const QHostAddress address(m_settings.address);
    if (!m_controlSocket.bind(address, controlPort) || !m_channelSocket.bind(address, channelPort))
        return false;
    // Neither socket starts receiving until both are bound.
    m_controlSocket.beginReceiving();
    m_channelSocket.beginReceiving();
    return true;
}

RelayedServer *StandInRelay::openUnlistedRelay(quint16 port)
{
    m_unlisted = std::make_unique<RelayedServer>(m_settings.address, m_settings.signingSalt, port);
    if (!m_unlisted->isListening())
        m_unlisted.reset();
    return m_unlisted.get();
}

void StandInRelay::recordControlMessage(const QByteArray &datagram)
{
    if (datagram.size() < digestSize)
        return;
    // The datagram is a 32-byte digest and then the text, so 40 bytes carry an 8-byte message. A
    // wrong digest is still recorded, with genuine false.
    const QByteArray message = datagram.sliced(digestSize);
    const QByteArray digest = QCryptographicHash::hash(
        message + ',' + m_settings.controlPassword.toUtf8(), QCryptographicHash::Sha256);
    m_controlMessages.append({QString::fromUtf8(message), digest == datagram.first(digestSize)});
}

QString StandInRelay::insertServer(const QMap<QString, QString> &parameters)
{
    const QString playerId = parameters.value(playerIdKey);
    auto server = std::make_unique<RelayedServer>(m_settings.address, m_settings.signingSalt, 0);
    if (playerId.isEmpty() || !server->isListening())
        return {};
    const quint16 port = server->relayPort();
    // Listing the same player id again destroys its earlier relay, and pointers from server() with
    // it. The entry is stored before the signal, so a directly connected slot can already find it.
    m_servers[playerId] = std::move(server);
    emit listed(playerId, port);
    // The first field is the relay's own listing number; the host reads only the port.
    return QStringLiteral("%1,%2").arg(++m_listingCount).arg(port);
}

QString StandInRelay::startServerIp(const QMap<QString, QString> &parameters)
{
    m_ipHosting.insert(parameters.value(playerIdKey), parameters);
    return {};
}

QString StandInRelay::ping(const QMap<QString, QString> &parameters)
{
    return m_banned.contains(parameters.value(playerIdKey)) ? QStringLiteral("BANNED")
                                                            : QStringLiteral("OK");
}

QString StandInRelay::deleteServer(const QMap<QString, QString> &parameters)
{
    const QString playerId = parameters.value(playerIdKey);
    // Removed before the signal; an unknown id emits nothing.
    if (m_servers.erase(playerId) > 0)
        emit unlisted(playerId);
    return {};
}

RelayedServer *StandInRelay::server(const QString &playerId) const
{
    const auto found = m_servers.find(playerId);
    return found == m_servers.end() ? nullptr : found->second.get();
}

} // namespace vq::standin
