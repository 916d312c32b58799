#include "app/DocumentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vq::app {

namespace {

bool exists(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

bool removeEntry(const QString &path)
{
    const QFileInfo entry(path);
    if (entry.isDir() && !entry.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool copyEntry(const QString &from, const QString &to)
{
    const QFileInfo source(from);
    if (!source.isDir() || source.isSymLink())
        return QFile::copy(from, to);
    if (!QDir().mkpath(to))
        return false;
    const QDir sourceDir(from);
    const QStringList children = sourceDir.entryList(QDir::AllEntries | QDir::Hidden
                                                     | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &child : children) {
        if (!copyEntry(sourceDir.filePath(child), QDir(to).filePath(child)))
            return false;
    }
    return true;
}

// A failed copy leaves nothing half-made behind.
bool copyWhole(const QString &from, const QString &to)
{
    if (!exists(from))
        return false;
    if (copyEntry(from, to))
        return true;
    removeEntry(to);
    return false;
}

} // namespace

DocumentFiles::DocumentFiles(QString documentsPath)
    : m_documentsPath(QDir::cleanPath(std::move(documentsPath)))
{
}

QString DocumentFiles::absolutePath(const QString &relativePath) const
{
    const QString joined = QDir::cleanPath(m_documentsPath + QLatin1Char('/') + relativePath);
    if (joined != m_documentsPath && !joined.startsWith(m_documentsPath + QLatin1Char('/')))
        return {};
    return joined;
}

QString DocumentFiles::copyToDocuments(const QString &name, const QString &prefix,
                                       bool overwrite) const
{
    const QString source = absolutePath(name);
    const QString destination = absolutePath(prefix + name);
    if (source.isNull() || destination.isNull())
        return destination;
    if (exists(destination)) {
        if (!overwrite)
            return destination;
        removeEntry(destination);
    }
    copyWhole(source, destination);
    return destination;
}

bool DocumentFiles::copyDirectory(const QString &from, const QString &to) const
{
    const QString source = absolutePath(from);
    const QString destination = absolutePath(to);
    if (source.isNull() || destination.isNull())
        return false;
    if (exists(destination))
        removeEntry(destination);
    return copyWhole(source, destination);
}

bool DocumentFiles::moveDirectory(const QString &from, const QString &to) const
{
    const QString source = absolutePath(from);
    const QString destination = absolutePath(to);
    if (source.isNull() || destination.isNull() || !exists(source))
        return false;
    if (exists(destination))
        removeEntry(destination);
    if (QDir().rename(source, destination))
        return true;
    // Across file systems a rename fails: copy, then remove the source.
    return copyWhole(source, destination) && removeEntry(source);
}

bool DocumentFiles::createDirectory(const QString &path) const
{
    const QString folder = absolutePath(path);
    return !folder.isNull() && QDir().mkpath(folder);
}

bool DocumentFiles::deleteDirectory(const QString &path) const
{
    const QString target = absolutePath(path);
    return !target.isNull() && exists(target) && removeEntry(target);
}

QString DocumentFiles::stringWithHexFromData(const QByteArray &data)
{
    return QString::fromLatin1(data.toHex().toUpper());
}

} // namespace vq::app
