/*
 * Measures CPU load by summing the tick counts of the process's threads and comparing them with
 * those kept from the previous reading, over the time passed on a monotonic clock. Each completed
 * reading replaces the kept counts and time, so the interval measured is the one between calls.
 * Resident memory is read separately and keeps no state.
 */
#include "host/ProcessLoad.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>

#include <unistd.h>

namespace vq::host {

namespace {

// utime and stime of a /proc stat line, in clock ticks. The command name in parentheses may
// hold blanks and parentheses itself, so the fields are counted from the last ")".
std::optional<quint64> cpuTicksOfStatLine(const QByteArray &line)
{
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 1).simplified().split(' ');
    constexpr qsizetype userTimeField = 11; // field 14 of the line; field 3 comes first here
    constexpr qsizetype systemTimeField = 12;
    if (fields.size() <= systemTimeField)
        return std::nullopt;
    bool userOk = false;
    bool systemOk = false;
    const quint64 ticks = fields[userTimeField].toULongLong(&userOk)
                          + fields[systemTimeField].toULongLong(&systemOk);
    if (!userOk || !systemOk)
        return std::nullopt;
    return ticks;
}

// The first call starts the timer, so the values count from there; only their differences are
// used.
qint64 monotonicNanoseconds()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.nsecsElapsed();
}

int onlineProcessors()
{
    // sysconf gives -1 when it cannot tell, which the maximum turns into one processor.
    return int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

} // namespace

// While hostedRuntimeThreads is 1, the clamp gives 1 for any processor count.
ProcessLoad::ProcessLoad(QString procSelfPath, MonotonicClock clock,
                         std::optional<int> processors)
    : m_procSelfPath(std::move(procSelfPath))
    , m_clock(clock ? std::move(clock) : MonotonicClock(monotonicNanoseconds))
    , m_usableProcessors(
          std::clamp(processors.value_or(onlineProcessors()), 1, hostedRuntimeThreads))
{}

float ProcessLoad::processCPULoad()
{
    const QDir taskDir(m_procSelfPath + QStringLiteral("/task"));
    if (!taskDir.exists())
        return -1.0f;
    const qint64 now = m_clock();
    QHash<QString, quint64> threadTicks;
    quint64 ticksSincePrevious = 0;
    for (const QString &threadId : taskDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(taskDir.filePath(threadId + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // the thread ended after the listing
        const std::optional<quint64> ticks = cpuTicksOfStatLine(stat.readAll());
        // Leaving here keeps the previous counts and time, so the next good reading spans the
        // whole gap.
        if (!ticks)
            return -1.0f;
        threadTicks.insert(threadId, *ticks);
        // A thread not seen before counts from 0. A count below the kept one, as after a reused
        // id, adds nothing; the unsigned difference would wrap.
        const quint64 previous = m_previousThreadTicks.value(threadId, 0);
        ticksSincePrevious += *ticks > previous ? *ticks - previous : 0;
    }
    const std::optional<qint64> previousTime = m_previousReadingTime;
    m_previousThreadTicks = std::move(threadTicks);
    m_previousReadingTime = now;
    // The new baseline is stored by now. On a first reading the sum covers the threads' whole
    // lives, not an interval.
    if (!previousTime || now <= *previousTime)
        return 0.0f;

    const double seconds = double(now - *previousTime) / 1e9;
    const double cpuSeconds = double(ticksSincePrevious) / double(sysconf(_SC_CLK_TCK));
    // At 100 ticks a second, 150 ticks over 2 s are 1.5 CPU seconds; on one processor that gives
    // 75.
    const double percent = cpuSeconds / seconds / double(m_usableProcessors) * 100.0;
    return float(std::min(percent, 100.0));
}

std::optional<quint64> ProcessLoad::residentMemoryBytes() const
{
    QFile statm(m_procSelfPath + QStringLiteral("/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    bool ok = false;
    // The second field is the resident page count; with fewer fields ok stays false and no value
    // is given.
    const quint64 residentPages = fields.size() > 1 ? fields[1].toULongLong(&ok) : 0;
    if (!ok)
        return std::nullopt;
    return residentPages * quint64(sysconf(_SC_PAGESIZE));
}

} // namespace vq::host
