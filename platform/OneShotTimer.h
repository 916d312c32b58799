#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace vq::platform {

// A one-shot timer on the main run loop that can be invalidated; scheduling it again replaces
// what was scheduled.
class OneShotTimer
{
public:
    virtual ~OneShotTimer() = default;
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

class MainRunLoopTimer : public OneShotTimer
{
public:
    MainRunLoopTimer();
    void schedule(std::chrono::milliseconds delay, std::function<void()> fire) override;
    void invalidate() override { m_timer.stop(); }
    bool isValid() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace vq::platform
