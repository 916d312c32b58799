#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vq::test {

// The fixed ports are shared with every test program on this machine, also those of other
// checkouts, which a CTest resource lock does not reach: hold a machine-wide file lock.
class MachineWidePortLock
{
public:
    MachineWidePortLock()
        : m_descriptor(::open("/tmp/varnoquill-fixed-ports.lock", O_CREAT | O_RDWR, 0666))
    {
        if (m_descriptor >= 0)
            ::flock(m_descriptor, LOCK_EX);
    }
    ~MachineWidePortLock()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor); // releases the lock
    }
    MachineWidePortLock(const MachineWidePortLock &) = delete;
    MachineWidePortLock &operator=(const MachineWidePortLock &) = delete;

private:
    int m_descriptor;
};

} // namespace vq::test
