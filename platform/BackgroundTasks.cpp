/*
 * Gives each background task a time allowance and keeps the machine from sleeping while tasks are
 * registered. beginBackgroundTask asks for the inhibitor with the first task and starts a timer
 * for each one; endBackgroundTask removes the task, and the inhibitor with the last. An expired
 * timer only calls the task's handler: the task stays registered, and the inhibitor held, until
 * endBackgroundTask is called for it.
 */
#include "platform/BackgroundTasks.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QTimer>

namespace vq::platform {

namespace {

class LoginManagerInhibitor : public SleepInhibitor
{
public:
    explicit LoginManagerInhibitor(QDBusUnixFileDescriptor descriptor)
        : m_descriptor(std::move(descriptor))
    {
    }
    // Closing our copy of the descriptor releases the inhibitor.

private:
    QDBusUnixFileDescriptor m_descriptor;
};

} // namespace

std::unique_ptr<SleepInhibitor> inhibitSleep(const QString &who, const QString &why)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return nullptr;
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!manager.isValid())
        return nullptr;
    // The reply carries a file descriptor, and the login manager blocks sleep for as long as it
    // stays open.
    const QDBusReply<QDBusUnixFileDescriptor> reply = manager.call(
        QStringLiteral("Inhibit"), QStringLiteral("sleep"), who, why, QStringLiteral("block"));
    if (!reply.isValid() || !reply.value().isValid())
        return nullptr;
    return std::make_unique<LoginManagerInhibitor>(reply.value());
}

struct TimedBackgroundTasks::Task
{
    QTimer allowance;
    std::function<void()> expirationHandler;
};

TimedBackgroundTasks::TimedBackgroundTasks(std::chrono::milliseconds allowance,
                                           InhibitorSource inhibitors, QObject *parent)
    : QObject(parent), m_allowance(allowance),
      m_inhibitors(inhibitors ? std::move(inhibitors) : InhibitorSource([] {
          return inhibitSleep(QStringLiteral("Vesk Varnoquill"),
                              QStringLiteral("The hosted server keeps running"));
      }))
{
}

// Defaulted here, where Task is complete, because the map's unique_ptr has to delete it.
TimedBackgroundTasks::~TimedBackgroundTasks() = default;

BackgroundTasks::TaskIdentifier
TimedBackgroundTasks::beginBackgroundTask(const QString &, std::function<void()> expirationHandler)
{
    // Overlapping tasks share one inhibitor. If the source gives none, it is asked again only when
    // a task begins with no other registered.
    if (m_tasks.empty())
        m_inhibitor = m_inhibitors();
    // Counting starts at 1, so the first identifiers differ from invalidTask, and an ended task's
    // number is not given to the next one.
    const TaskIdentifier id = m_nextTask++;
    auto task = std::make_unique<Task>();
    task->expirationHandler = std::move(expirationHandler);
    task->allowance.setSingleShot(true);
    // The timer carries the identifier, not a pointer, so expire can look the task up and do
    // nothing if it has ended.
    QObject::connect(&task->allowance, &QTimer::timeout, this, [this, id] { expire(id); });
    task->allowance.start(m_allowance);
    m_tasks.emplace(id, std::move(task));
    return id;
}

void TimedBackgroundTasks::endBackgroundTask(TaskIdentifier task)
{
    // erase returns 0 for an unknown or already ended task, which then leaves the inhibitor alone.
    if (m_tasks.erase(task) && m_tasks.empty())
        m_inhibitor.reset();
}

void TimedBackgroundTasks::expire(TaskIdentifier task)
{
    const auto found = m_tasks.find(task);
    if (found == m_tasks.end())
        return;
    // The handler may end the task (and so this timer's owner): keep it out of the task.
    const auto handler = found->second->expirationHandler;
    if (handler)
        handler();
}

} // namespace vq::platform
