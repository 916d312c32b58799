#pragma once

#include "tests/support/MachineWidePortLock.h"

#include <QByteArray>
#include <QList>
#include <QUdpSocket>

namespace vq::test {

// The hosted program's end of the command port, bound on loopback. It holds the machine-wide
// port lock, so that end-to-end runs in other checkouts never find their program's port taken;
// a run that ignores the lock may still hold the port for a moment, so binding waits for it.
class ProgramCommandEnd
{
public:
    bool bind();
    // Waits until at least count datagrams have arrived, then for stragglers; returns them all.
    QList<QByteArray> receive(qsizetype count);

private:
    MachineWidePortLock m_portLock;
    QUdpSocket m_socket;
};

} // namespace vq::test
