#pragma once

#include "config/PluginsFolder.h"

#include <QList>
#include <QObject>

namespace vq::config {

// Lists plugins folders off the main thread: telling text from binary reads whole files, and a
// folder may hold very large ones. Only the latest request is answered.
class PluginsListing : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void start(const QString &path, bool atRoot);
    bool isListing() const { return m_answered != m_requested; }

signals:
    // On the main thread, for the latest request.
    void listed(const QList<vq::config::PluginEntry> &rows);

private:
    quint64 m_requested = 0;
    quint64 m_answered = 0;
};

} // namespace vq::config
