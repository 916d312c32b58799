/*
 * Receives on the hosted program's command port: bind() retries for up to 30 seconds, and
 * receive() then drains the socket while the event loop runs.
 */
#include "tests/store/ProgramCommandEnd.h"

#include "host/HostedProgramContract.h"

#include <QNetworkDatagram>
#include <QTest>

namespace vq::test {

bool ProgramCommandEnd::bind()
{
    return QTest::qWaitFor(
        [this] { return m_socket.bind(QHostAddress::LocalHost, host::contract::commandPort); }, 30000);
}

QList<QByteArray> ProgramCommandEnd::receive(qsizetype count)
{
    QList<QByteArray> datagrams;
    const auto collect = [&] {
        while (m_socket.hasPendingDatagrams())
            datagrams << m_socket.receiveDatagram().data();
        return datagrams.size() >= count;
    };
    // Running out of time is not reported; the caller gets fewer than count datagrams and must
    // check the size.
    [[maybe_unused]] const bool enough = QTest::qWaitFor(collect, 5000);
    QTest::qWait(100);
    collect();
    return datagrams;
}

} // namespace vq::test
