/*
 * Runs the service's side of a handshake in which both ends prove a shared secret over loopback
 * TCP. A new connection becomes a channel with an entry in m_sessions, and handleMessage() picks
 * the step from that entry: without a nonce it expects the hello, with one it expects the proof,
 * and anything out of turn is refused. Channels leave through forget(), which keeps the map and
 * their deletion in step.
 */
#include "standin/vpn-service/VpnService.h"

#include "platform/VpnTunnelProtocol.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace vq::standin {

namespace tunnel = platform::vpntunnel;

VpnService::VpnService(QByteArray sharedSecret, QObject *parent)
    : QObject(parent), m_sharedSecret(std::move(sharedSecret))
{
    connect(&m_server, &QTcpServer::newConnection, this, &VpnService::admit);
}

bool VpnService::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    // Port 0 is replaced by the one really taken, which identity() reports and setReachable()
    // needs to listen there again.
    m_port = m_server.serverPort();
    return true;
}

quint16 VpnService::port() const
{
    return m_port;
}

QString VpnService::identity() const
{
    return m_identity.isEmpty() ? QStringLiteral("127.0.0.1:%1").arg(m_port) : m_identity;
}

void VpnService::setIdentity(const QString &identity)
{
    m_identity = identity;
}

int VpnService::tunnelCount() const
{
    return int(std::count_if(m_sessions.cbegin(), m_sessions.cend(),
                             [](const Session &session) { return session.up; }));
}

void VpnService::setKeepAlive(const tunnel::KeepAlive &keepAlive)
{
    m_keepAlive = keepAlive;
}

void VpnService::setRefusingSecret(bool refusing)
{
    m_refusing = refusing;
}

void VpnService::dropTunnels()
{
    // A copy of the keys, because forget() removes entries while the loop runs. Channels still in
    // the handshake are closed too.
    const auto channels = m_sessions.keys();
    for (tunnel::Channel *channel : channels) {
        channel->close();
        forget(channel);
    }
}

void VpnService::blip(std::chrono::milliseconds length)
{
    sendToTunnels(tunnel::reasserting);
    // Returns at once; the second word goes to the tunnels that are up when the timer fires.
    QTimer::singleShot(length, this, [this] { sendToTunnels(tunnel::restored); });
}

bool VpnService::setReachable(bool reachable)
{
    if (!reachable) {
        m_server.close();
        dropTunnels();
        return true;
    }
    return m_server.isListening() || listen(m_port);
}

void VpnService::admit()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *channel = new tunnel::Channel(socket, this);
        m_sessions.insert(channel, {});
        connect(channel, &tunnel::Channel::received, this,
                [this, channel](const QByteArray &word, const QList<QByteArray> &arguments) {
                    handleMessage(channel, word, arguments);
                });
        connect(channel, &tunnel::Channel::ended, this, [this, channel] { forget(channel); });
    }
}

void VpnService::handleMessage(tunnel::Channel *channel, const QByteArray &word,
                               const QList<QByteArray> &arguments)
{
    // A forgotten channel lives on until its deferred deletion, so a late message from it is
    // dropped here. constFind, unlike operator[], would not create a new session for it.
    const auto found = m_sessions.constFind(channel);
    if (found == m_sessions.cend())
        return;
    const Session &session = *found;
    if (word == tunnel::hello && session.serviceNonce.isEmpty())
        greet(channel, arguments);
    else if (word == tunnel::proofWord && !session.serviceNonce.isEmpty() && !session.up)
        judge(channel, arguments);
    else
        refuse(channel);
}

// Proves the secret to the app and challenges it in turn.
void VpnService::greet(tunnel::Channel *channel, const QList<QByteArray> &arguments)
{
    // The identity comes first and the nonce third, in hex. A wrong argument count yields an empty
    // nonce, which fails the size test before arguments[0] is read.
    const QByteArray appNonce = arguments.size() == 3 ? QByteArray::fromHex(arguments[2])
                                                      : QByteArray();
    if (appNonce.size() != tunnel::nonceSize || arguments[0] != identity().toUtf8()) {
        refuse(channel);
        return;
    }
    const QByteArray serviceNonce = tunnel::newNonce();
    // Storing the nonce moves the session on to awaiting the proof; a second hello is then
    // refused.
    m_sessions[channel].serviceNonce = serviceNonce;
    channel->send(tunnel::challenge,
                  {serviceNonce.toHex(),
                   tunnel::proof(tunnel::Role::Service, m_sharedSecret, appNonce).toHex()});
}

void VpnService::judge(tunnel::Channel *channel, const QList<QByteArray> &arguments)
{
    Session &session = m_sessions[channel];
    const QByteArray expected
        = tunnel::proof(tunnel::Role::App, m_sharedSecret, session.serviceNonce);
    // The refusing switch is read only here, so tunnels already up are unaffected by it. The count
    // test must precede arguments[0].
    if (m_refusing || arguments.size() != 1
        || !tunnel::proofMatches(expected, QByteArray::fromHex(arguments[0]))) {
        refuse(channel);
        return;
    }
    // Set before the signal, so that a slot calling tunnelCount() already finds this tunnel
    // counted.
    session.up = true;
    channel->send(tunnel::accepted);
    channel->keepAlive(m_keepAlive);
    emit tunnelEstablished();
}

void VpnService::refuse(tunnel::Channel *channel)
{
    channel->send(tunnel::refused);
    channel->close();
    forget(channel);
    emit appRefused();
}

void VpnService::forget(tunnel::Channel *channel)
{
    // Several paths can end the same channel; only the call that removes the entry schedules the
    // deletion. It is deferred because the channel may be the one emitting the signal being
    // handled.
    if (m_sessions.remove(channel))
        channel->deleteLater();
}

void VpnService::sendToTunnels(const char *word)
{
    for (auto session = m_sessions.cbegin(); session != m_sessions.cend(); ++session) {
        if (session->up)
            session.key()->send(word);
    }
}

} // namespace vq::standin
