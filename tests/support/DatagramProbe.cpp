/*
 * Binds a socket, appends each datagram it announces to a list and lets tests wait for that list
 * to grow.
 */
#include "tests/support/DatagramProbe.h"

#include <QHostAddress>
#include <QTest>

namespace vq::test {

DatagramProbe::DatagramProbe(quint16 port, const QString &address)
{
    m_bound = m_socket.bind(QHostAddress(address), port);
    QObject::connect(&m_socket, &platform::UdpSocket::received, &m_socket,
                     [this](platform::UdpSocket *, const QByteArray &data, const QString &host,
                            quint16 from) { m_received.append({data, host, from}); });
    // Started after the connection is made, so no datagram is announced before its handler exists.
    m_socket.beginReceiving();
}

void DatagramProbe::send(const QByteArray &data, quint16 port, const QString &host)
{
    m_socket.send(data, host, port, 0);
}

bool DatagramProbe::waitForCount(qsizetype count)
{
    // Counts what was kept since the last clear(), so earlier datagrams can satisfy the wait at
    // once.
    return QTest::qWaitFor([&] { return m_received.size() >= count; }, 5000);
}

} // namespace vq::test
