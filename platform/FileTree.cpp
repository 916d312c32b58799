/*
 * Tests, removes, copies and moves files and whole folders with Qt's file classes. copy() descends
 * through copyEntry(), which stops at the first failure, and move() falls back on copy() and
 * remove() when a rename fails.
 */
#include "platform/FileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vq::platform::fileTree {

namespace {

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

} // namespace

bool isWithin(const QString &folder, const QString &path)
{
    // The added slash keeps "/a/bc" from counting as inside "/a/b".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool exists(const QString &path)
{
    // QFileInfo::exists() follows links and is false for a dangling one, hence the second test.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

bool remove(const QString &path)
{
    const QFileInfo entry(path);
    if (entry.isDir() && !entry.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool copy(const QString &from, const QString &to)
{
    if (!exists(from))
        return false;
    if (copyEntry(from, to))
        return true;
    remove(to);
    return false;
}

bool move(const QString &from, const QString &to)
{
    if (QDir().rename(from, to))
        return true;
    // The source is removed only after the copy succeeded completely.
    return copy(from, to) && remove(from);
}

} // namespace vq::platform::fileTree
