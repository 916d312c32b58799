#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <utility>

namespace vq::platform {

// One wait for an answer that may never come. The first of the answer and the time-out ends
// the wait, which then goes; whatever comes after it does nothing. What comes in stages may
// report each stage's answer, which gives the wait its whole time again. Main thread only.
class AnswerWait : public QObject
{
    Q_OBJECT
public:
    // Waits under `context` and goes with it; `expired` runs when `timeout` passes unanswered.
    AnswerWait(std::chrono::milliseconds timeout, std::function<void()> expired, QObject *context);

    // `handler` guarded by this wait: its first call while the wait is open ends the wait and
    // runs it; a call after the wait has ended (answered, timed out, abandoned or gone with its
    // context) does nothing. Every handler of one wait shares that one answer.
    template <typename Handler>
    auto answer(Handler handler)
    {
        return [wait = QPointer<AnswerWait>(this), handler = std::move(handler)](auto &&...arguments) {
            if (wait && wait->end())
                handler(std::forward<decltype(arguments)>(arguments)...);
        };
    }

    // A handler that reports a stage answered, so that the time-out starts afresh while the
    // wait is open; it does not end the wait, and does nothing once the wait has ended.
    auto progress()
    {
        return [wait = QPointer<AnswerWait>(this)] {
            if (wait)
                wait->restart();
        };
    }

    // Ends the wait unanswered: neither a later answer nor the time-out runs.
    void abandon() { end(); }

private:
    void restart();
    // Closes the wait; false when it was closed already.
    bool end();

    QTimer m_timer;
    std::function<void()> m_expired;
};

} // namespace vq::platform
