#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace vq::platform {

// Background tasks as a phone grants them: each named task runs for an allowance, after which
// its expiry handler runs on the main thread. While any task runs, the machine is kept from
// sleeping by an inhibitor of the system's login manager when the system bus offers one;
// without it the tasks run all the same. Main thread.
class BackgroundTasks
{
public:
    using TaskIdentifier = quint64;
    static constexpr TaskIdentifier invalidTask = 0;

    virtual ~BackgroundTasks() = default;
    // The new task's identifier, or invalidTask when the task is refused.
    virtual TaskIdentifier beginBackgroundTask(const QString &name,
                                               std::function<void()> expirationHandler) = 0;
    virtual void endBackgroundTask(TaskIdentifier task) = 0;
};

// Holds the machine awake while it is held: a sleep inhibitor of the login manager.
class SleepInhibitor
{
public:
    virtual ~SleepInhibitor() = default;
};

// The login manager's sleep inhibitor over the system D-Bus ("block" mode, released when the
// returned object goes), or nothing when the bus or the manager does not give one.
std::unique_ptr<SleepInhibitor> inhibitSleep(const QString &who, const QString &why);

class TimedBackgroundTasks : public QObject, public BackgroundTasks
{
    Q_OBJECT
public:
    using InhibitorSource = std::function<std::unique_ptr<SleepInhibitor>()>;
    // What a phone allows a background task before its expiry handler runs.
    static constexpr std::chrono::milliseconds defaultAllowance{std::chrono::minutes(3)};

    // Without a source, the login manager's inhibitor is asked for.
    explicit TimedBackgroundTasks(std::chrono::milliseconds allowance = defaultAllowance,
                                  InhibitorSource inhibitors = {}, QObject *parent = nullptr);
    ~TimedBackgroundTasks() override;

    TaskIdentifier beginBackgroundTask(const QString &name,
                                       std::function<void()> expirationHandler) override;
    void endBackgroundTask(TaskIdentifier task) override;

    bool holdsInhibitor() const { return m_inhibitor != nullptr; }
    std::size_t runningTasks() const { return m_tasks.size(); }

private:
    struct Task;
    void expire(TaskIdentifier task);

    std::chrono::milliseconds m_allowance;
    InhibitorSource m_inhibitors;
    std::map<TaskIdentifier, std::unique_ptr<Task>> m_tasks;
    std::unique_ptr<SleepInhibitor> m_inhibitor;
    TaskIdentifier m_nextTask = 1;
};

} // namespace vq::platform
