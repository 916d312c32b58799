/*
 * Queues work on the application object's thread, so even a call from that thread returns before
 * its work runs.
 */
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace vq::platform {

void postToMain(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work),
                              Qt::QueuedConnection);
}

bool isMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace vq::platform
