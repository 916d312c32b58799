#include "platform/SingleInstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace vq::platform {

namespace {

constexpr char lockFileName[] = ".varnoquill.lock";
constexpr int connectWaitMs = 2000;

} // namespace

SingleInstanceLock::SingleInstanceLock(const QString &documentsPath, QObject *parent)
    : QObject(parent),
      m_documentsPath(documentsPath),
      m_lock(QDir(documentsPath).filePath(QLatin1String(lockFileName)))
{
    // The lock is held for the copy's whole life: it is stale only once its process is gone,
    // never for its age.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            socket->deleteLater();
        emit anotherStartAsked();
    });
}

bool SingleInstanceLock::claim()
{
    QDir().mkpath(m_documentsPath);
    if (m_lock.tryLock(0)) {
        listenForLaterStarts();
        return true;
    }
    if (m_lock.error() == QLockFile::LockFailedError)
        return false;
    qWarning("The documents folder could not be locked; another copy of the app is not kept out.");
    return true;
}

bool SingleInstanceLock::askRunningCopyForward() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    return socket.waitForConnected(connectWaitMs);
}

// The same name for every start on one folder, however its path was written.
QString SingleInstanceLock::serverName() const
{
    const QFileInfo folder(m_documentsPath);
    const QString canonical = folder.canonicalFilePath();
    const QString path = canonical.isEmpty() ? folder.absoluteFilePath() : canonical;
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("varnoquill-") + QString::fromLatin1(digest.toHex().left(32));
}

void SingleInstanceLock::listenForLaterStarts()
{
    // Holding the lock, no live copy listens under the name: what is there was left by a copy
    // that died.
    QLocalServer::removeServer(serverName());
    if (!m_server.listen(serverName()))
        qWarning("Later starts cannot bring this copy forward: %s",
                 qPrintable(m_server.errorString()));
}

} // namespace vq::platform
