#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace vq::host {

// The app's own CPU load and resident memory, read from the process's statistics.
class ProcessLoad
{
public:
    using MonotonicClock = std::function<qint64()>; // nanoseconds

    // The embedded runtime is not thread-safe: the hosted program runs on one worker thread,
    // so it can use one processor however many the machine has.
    static constexpr int hostedRuntimeThreads = 1;

    // processors: how many the machine has online; by default the machine is asked.
    explicit ProcessLoad(QString procSelfPath = QStringLiteral("/proc/self"),
                         MonotonicClock clock = {}, std::optional<int> processors = {});

    // The process's CPU time since the previous reading as a share of what the hosted runtime
    // can use, in percent and at most 100: a program busy on its thread reads 100 and a calm
    // one near 0 on any machine. The first reading gives 0; -1 on failure.
    float processCPULoad();

    std::optional<quint64> residentMemoryBytes() const;

private:
    QString m_procSelfPath;
    MonotonicClock m_clock;
    int m_usableProcessors;
    QHash<QString, quint64> m_previousThreadTicks; // by thread id
    std::optional<qint64> m_previousReadingTime;
};

} // namespace vq::host
