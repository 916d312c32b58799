/*
 * Measures how responsive the calling thread's event loop stays while other work runs on it: a
 * short repeating timer records how far each gap between ticks exceeds the interval, and the
 * samples are reduced to a worst value and a 99th percentile.
 */
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace vq::bench {

// Both values are in milliseconds and stay 0 when the timer never fired.
struct EventLoopDelays
{
    double worstMs = 0;
    double p99Ms = 0;
};

// How late a repeating timer fires while the event loop runs for at least `duration` and until
// `busy` answers false.
inline EventLoopDelays probeEventLoop(std::chrono::milliseconds duration, const std::function<bool()> &busy,
                                      std::chrono::milliseconds interval = std::chrono::milliseconds(5))
{
    std::vector<double> lateness;
    QElapsedTimer clock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(interval);
    qint64 previous = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // With a 5 ms interval, a 12 ms gap counts as 7 ms late; a 4.8 ms gap is clamped to 0.
        lateness.push_back(std::max(0.0, double(now - previous) / 1e6 - double(interval.count())));
        previous = now;
    });
    clock.start();
    probe.start();
    // `busy` is first asked once the duration has passed.
    while (clock.elapsed() < duration.count() || busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    probe.stop();
    EventLoopDelays delays;
    if (lateness.empty())
        return delays;
    delays.worstMs = *std::max_element(lateness.begin(), lateness.end());
    // For 50 samples the index is 49 * 0.99 = 48.51, cut to 48, the second largest. nth_element
    // then places that value without a full sort.
    const auto p99 = lateness.begin() + qsizetype(double(lateness.size() - 1) * 0.99);
    std::nth_element(lateness.begin(), p99, lateness.end());
    delays.p99Ms = *p99;
    return delays;
}

} // namespace vq::bench
