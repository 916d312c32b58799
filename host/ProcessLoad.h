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

    explicit ProcessLoad(QString procSelfPath = QStringLiteral("/proc/self"),
                         MonotonicClock clock = {});

    // The process's share of the whole machine's capacity in percent (100 = every processor
    // busy) over the time since the previous reading; the first reading gives 0. -1 on failure.
    float processCPULoad();

    std::optional<quint64> residentMemoryBytes() const;

private:
    QString m_procSelfPath;
    MonotonicClock m_clock;
    QHash<QString, quint64> m_previousThreadTicks; // by thread id
    std::optional<qint64> m_previousReadingTime;
};

} // namespace vq::host
