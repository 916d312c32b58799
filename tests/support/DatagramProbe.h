#pragma once

#include "platform/UdpSocket.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vq::test {

// A UDP socket on loopback that keeps every datagram it receives, for tests that stand in for
// a peer. Port 0 picks a free one.
class DatagramProbe
{
public:
    struct Datagram
    {
        QByteArray data;
        QString host;
        quint16 port = 0;
    };

    explicit DatagramProbe(quint16 port = 0, const QString &address = QStringLiteral("127.0.0.1"));

    bool isBound() const { return m_bound; }
    quint16 port() const { return m_socket.localPort(); }
    void send(const QByteArray &data, quint16 port, const QString &host = QStringLiteral("127.0.0.1"));

    // Waits until at least count datagrams have come, up to a generous limit.
    bool waitForCount(qsizetype count);
    const QList<Datagram> &received() const { return m_received; }
    QByteArray last() const { return m_received.isEmpty() ? QByteArray() : m_received.last().data; }
    void clear() { m_received.clear(); }

private:
    platform::UdpSocket m_socket;
    QList<Datagram> m_received;
    bool m_bound = false;
};

} // namespace vq::test
