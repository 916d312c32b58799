#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace vq::platform {

// One copy of the app per documents folder. The first start holds a lock file in the folder for
// as long as it runs and listens for later starts; a later start finds the lock held and asks
// that copy to come forward. A copy that died without cleaning up leaves a lock naming a process
// that is gone, which the next start takes over.
class SingleInstanceLock : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstanceLock(const QString &documentsPath, QObject *parent = nullptr);

    // False only when another running copy holds the folder. A folder that cannot be locked at
    // all (no write permission) is not refused for it: the app goes on as it would without.
    bool claim();
    // Asks the copy holding the folder to come forward; false when it could not be reached.
    bool askRunningCopyForward() const;

signals:
    // A later start on the folder asked this copy to come forward.
    void anotherStartAsked();

private:
    QString serverName() const;
    void listenForLaterStarts();

    QString m_documentsPath;
    QLockFile m_lock;
    QLocalServer m_server;
};

} // namespace vq::platform
