/*
 * Reads each folder on the global thread pool and posts the rows to the main thread, where an
 * outdated request or a destroyed listing object is dropped.
 */
#include "config/PluginsListing.h"

#include "platform/MainThread.h"

#include <QPointer>
#include <QThreadPool>

namespace vq::config {

void PluginsListing::start(const QString &path, bool atRoot)
{
    const quint64 request = ++m_requested;
    QThreadPool::globalInstance()->start([self = QPointer(this), request, path, atRoot] {
        QList<PluginEntry> rows = listPluginsFolder(path, atRoot);
        platform::postToMain([self, request, rows = std::move(rows)] {
            if (!self || request != self->m_requested)
                return;
            // Updated before the signal, so isListing is already false in the slots.
            self->m_answered = request;
            emit self->listed(rows);
        });
    });
}

} // namespace vq::config
