#include "platform/UdpSocket.h"

#include <utility>
#include <vector>

namespace vq::platform {

namespace {

// Sockets bound to any address see IPv4 senders as mapped IPv6 addresses; callers compare the
// sender with plain IPv4 texts.
QString hostText(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
}

// Room for the largest UDP datagram, shared by the thread's sockets: a datagram is read without
// first asking the kernel for its size.
constexpr qint64 largestDatagram = 65536;

char *receiveBuffer()
{
    thread_local std::vector<char> buffer(largestDatagram);
    return buffer.data();
}

bool samePeer(const QHostAddress &a, const QHostAddress &b)
{
    return a.isEqual(b, QHostAddress::TolerantConversion);
}

} // namespace

UdpSocket::UdpSocket(QObject *parent)
    : QObject(parent), m_socket(this)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &UdpSocket::deliverPendingDatagrams);
}

bool UdpSocket::bind(const QHostAddress &address, quint16 port, QAbstractSocket::BindMode mode)
{
    return !m_closed && m_socket.bind(address, port, mode);
}

void UdpSocket::connectToPeer(const QHostAddress &address, quint16 port)
{
    m_peer = Peer{address, port};
}

void UdpSocket::beginReceiving()
{
    m_receiving = true;
    deliverPendingDatagrams();
}

void UdpSocket::send(const QByteArray &data, const QString &host, quint16 port, long tag)
{
    queueSend(data, addressOf(host), port, tag);
}

void UdpSocket::send(const QByteArray &data, long tag)
{
    if (m_peer)
        queueSend(data, m_peer->address, m_peer->port, tag);
    else
        queueSend(data, QHostAddress(), 0, tag);
}

// Reported from the event loop, never from inside send(), like any asynchronous send. One
// posted call per turn carries all of the turn's sends.
void UdpSocket::queueSend(const QByteArray &data, const QHostAddress &address, quint16 port, long tag)
{
    m_pendingSends.push_back({data, address, port, tag});
    if (m_pendingSends.size() == 1)
        QMetaObject::invokeMethod(this, [this] { sendPending(); }, Qt::QueuedConnection);
}

// Sends made while reporting these wait for the next turn, behind a call of their own. The
// list's room is handed back, so that a busy socket does not grow a new list every turn.
void UdpSocket::sendPending()
{
    std::vector<PendingSend> sends;
    sends.swap(m_pendingSends);
    for (const PendingSend &pending : sends)
        sendNow(pending);
    sends.clear();
    if (m_pendingSends.empty())
        m_pendingSends.swap(sends);
}

void UdpSocket::sendNow(const PendingSend &send)
{
    if (m_closed) {
        emit notSent(this, send.tag, QStringLiteral("Socket closed"));
        return;
    }
    if (send.address.isNull()) {
        emit notSent(this, send.tag, QStringLiteral("No IP address to send to"));
        return;
    }
    if (m_socket.writeDatagram(send.data, send.address, send.port) != send.data.size()) {
        emit notSent(this, send.tag, m_socket.errorString());
        return;
    }
    emit sent(this, send.tag);
}

const QHostAddress &UdpSocket::addressOf(const QString &host)
{
    if (host != m_lastDestination.from)
        m_lastDestination = {host, QHostAddress(host)};
    return m_lastDestination.to;
}

const QString &UdpSocket::textOf(const QHostAddress &sender)
{
    if (sender != m_lastSender.from || m_lastSender.to.isNull())
        m_lastSender = {sender, hostText(sender)};
    return m_lastSender.to;
}

void UdpSocket::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_receiving = false;
    m_socket.close();
    emit closed(this);
}

quint16 UdpSocket::localPort() const
{
    return m_socket.localPort();
}

// Datagrams left waiting are read on a later turn: the socket's read notification fires again
// while any wait. Reading them from a queued call instead would stop the socket for good: a
// notification that then found nothing to read is never followed by another.
void UdpSocket::deliverPendingDatagrams()
{
    for (int read = 0; read < receiveBatch && m_receiving && m_socket.hasPendingDatagrams();
         ++read) {
        QHostAddress sender;
        quint16 senderPort = 0;
        char *const buffer = receiveBuffer();
        const qint64 size = m_socket.readDatagram(buffer, largestDatagram, &sender, &senderPort);
        if (size < 0 || (m_peer && (!samePeer(sender, m_peer->address) || senderPort != m_peer->port)))
            continue;
        const QString host = textOf(sender);
        emit received(this, QByteArray(buffer, size), host, senderPort);
    }
}

} // namespace vq::platform
