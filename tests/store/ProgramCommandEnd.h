#pragma once

#include <QByteArray>
#include <QList>
#include <QUdpSocket>

namespace vq::test {

// The hosted program's end of the command port, bound on loopback. Other test runs on the
// machine may hold the port for a moment, so binding waits for it.
class ProgramCommandEnd
{
public:
    bool bind();
    // Waits until at least count datagrams have arrived, then for stragglers; returns them all.
    QList<QByteArray> receive(qsizetype count);

private:
    QUdpSocket m_socket;
};

} // namespace vq::test
