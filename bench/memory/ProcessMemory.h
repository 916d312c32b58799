#pragma once

#include <QList>
#include <QtGlobal>

namespace vq::bench {

// The resident memory of one process and of every process it started, read from /proc.
struct ProcessTreeMemory
{
    qint64 ownKiB = 0;
    qint64 childrenKiB = 0;
    int childCount = 0;

    qint64 totalKiB() const { return ownKiB + childrenKiB; }
};

ProcessTreeMemory residentMemoryOf(qint64 pid);
// The processes that `pid` started, and theirs, depth first.
QList<qint64> descendantsOf(qint64 pid);

} // namespace vq::bench
