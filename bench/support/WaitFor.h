#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <functional>

namespace vq::bench {

// Runs the event loop until done() holds or the time is up; whether it holds. Unlike
// QTest::qWaitFor it never sleeps between turns, which would add to what a benchmark measures.
inline bool waitFor(const std::function<bool()> &done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

} // namespace vq::bench
