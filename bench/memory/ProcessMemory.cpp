/*
 * Adds up resident memory over a process tree from Linux's /proc, first collecting the
 * descendants' ids and then reading each one's status. This is no snapshot: a process that ends in
 * between adds 0 KiB but still counts as a child.
 */
#include "bench/memory/ProcessMemory.h"

#include <QDir>
#include <QFile>

namespace vq::bench {

namespace {

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0; // gone meanwhile
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The value follows the six characters of the label: "VmRSS:   153600 kB" gives 153600.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    // The kernel lists children under the thread that created them, so every thread's list is
    // needed.
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : file.readAll().split(' ')) {
            // A space after the last id leaves an empty piece.
            if (!child.trimmed().isEmpty())
                children.append(child.trimmed().toLongLong());
        }
    }
    return children;
}

} // namespace

QList<qint64> descendantsOf(qint64 pid)
{
    QList<qint64> descendants;
    for (qint64 child : childrenOf(pid)) {
        descendants.append(child);
        descendants.append(descendantsOf(child));
    }
    return descendants;
}

ProcessTreeMemory residentMemoryOf(qint64 pid)
{
    ProcessTreeMemory memory;
    memory.ownKiB = residentKiB(pid);
    for (qint64 descendant : descendantsOf(pid)) {
        memory.childrenKiB += residentKiB(descendant);
        ++memory.childCount;
    }
    return memory;
}

} // namespace vq::bench
