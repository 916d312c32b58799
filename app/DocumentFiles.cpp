/*
 * Carries out file operations inside one documents folder. Relative paths first go through
 * absolutePath or entryPath, which answer a null text for a refused path, and the operations test
 * for that before touching the disk. Copies and moves also check for overlap before they remove an
 * old destination, because the removal comes first and cannot be undone.
 */
#include "app/DocumentFiles.h"

#include "platform/FileTree.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace vq::app {

namespace fileTree = platform::fileTree;

namespace {

// Whether both paths lead to one file or folder on disk, whatever their texts: a name differing
// only in case on a case-insensitive file system, or a link. A missing path matches nothing.
bool sameFileOnDisk(const QString &first, const QString &second)
{
    // The overload with an error code answers false on failure instead of throwing.
    std::error_code error;
    return std::filesystem::equivalent(QFile::encodeName(first).constData(),
                                       QFile::encodeName(second).constData(), error);
}

// Replacing a destination that is the source, holds it or lies inside it would delete the
// source before it is copied.
bool overlap(const QString &source, const QString &destination)
{
    // The first two tests compare paths in both directions; the last asks the file system, which
    // also recognises links.
    return fileTree::isWithin(source, destination) || fileTree::isWithin(destination, source)
        || sameFileOnDisk(source, destination);
}

} // namespace

DocumentFiles::DocumentFiles(QString documentsPath)
    : m_documentsPath(QDir::cleanPath(std::move(documentsPath)))
{
}

QString DocumentFiles::absolutePath(const QString &relativePath) const
{
    // Cleaning resolves ".." before the test: with documents at "/docs", "a/../b" becomes
    // "/docs/b" and passes, while "../x" becomes "/x" and is refused.
    const QString joined = QDir::cleanPath(m_documentsPath + QLatin1Char('/') + relativePath);
    if (!fileTree::isWithin(m_documentsPath, joined))
        return {};
    return joined;
}

QString DocumentFiles::entryPath(const QString &relativePath) const
{
    const QString joined = absolutePath(relativePath);
    // Comparing texts works because the constructor cleaned m_documentsPath in the same way.
    return joined == m_documentsPath ? QString() : joined;
}

QString DocumentFiles::copyToDocuments(const QString &name, const QString &prefix,
                                       bool overwrite) const
{
    const QString source = entryPath(name);
    // The prefix is joined without a separator: "old-" and "a.txt" give "old-a.txt", while "old/"
    // names a folder.
    const QString destination = entryPath(prefix + name);
    if (source.isNull() || destination.isNull() || overlap(source, destination))
        return destination;
    if (fileTree::exists(destination)) {
        if (!overwrite)
            return destination;
        fileTree::remove(destination);
    }
    fileTree::copy(source, destination);
    return destination;
}

bool DocumentFiles::copyDirectory(const QString &from, const QString &to) const
{
    const QString source = entryPath(from);
    const QString destination = entryPath(to);
    if (source.isNull() || destination.isNull() || overlap(source, destination))
        return false;
    if (fileTree::exists(destination))
        fileTree::remove(destination);
    return fileTree::copy(source, destination);
}

bool DocumentFiles::moveDirectory(const QString &from, const QString &to) const
{
    const QString source = entryPath(from);
    const QString destination = entryPath(to);
    // The source must exist before the old destination is removed, or a move with nothing to move
    // would still delete it.
    if (source.isNull() || destination.isNull() || overlap(source, destination)
        || !fileTree::exists(source))
        return false;
    if (fileTree::exists(destination))
        fileTree::remove(destination);
    return fileTree::move(source, destination);
}

bool DocumentFiles::createDirectory(const QString &path) const
{
    // Uses absolutePath, not entryPath, so an empty path is allowed and makes the documents folder
    // itself.
    const QString folder = absolutePath(path);
    return !folder.isNull() && QDir().mkpath(folder);
}

bool DocumentFiles::deleteDirectory(const QString &path) const
{
    const QString target = entryPath(path);
    return !target.isNull() && fileTree::exists(target) && fileTree::remove(target);
}

QString DocumentFiles::stringWithHexFromData(const QByteArray &data)
{
    // The bytes 0x0A and 0xFF give "0AFF"; empty data gives an empty text.
    return QString::fromLatin1(data.toHex().toUpper());
}

} // namespace vq::app
