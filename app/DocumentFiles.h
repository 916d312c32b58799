#pragma once

#include <QByteArray>
#include <QString>

namespace vq::app {

// File operations on paths relative to the documents folder. They run on the caller's thread
// and touch only the file system. A relative path that would lead outside the documents folder
// ("..") is refused: the operation fails without touching anything. Delete, copy and move also
// refuse the documents folder itself ("", ".", "a/.."), so an unset folder name can never take
// the whole folder with it.
class DocumentFiles
{
public:
    explicit DocumentFiles(QString documentsPath);

    // Copies the documents file `name` to the documents path `prefix` + `name`; an existing
    // destination is kept unless `overwrite`. Answers the destination, also when the copy failed.
    QString copyToDocuments(const QString &name, const QString &prefix, bool overwrite) const;
    // Copy or move a file or folder, replacing whatever was at the destination. A destination
    // that is the source (also under another name, as a case-insensitive file system or a link
    // gives it), holds it or lies inside it is refused, as it is by copyToDocuments.
    bool copyDirectory(const QString &from, const QString &to) const;
    bool moveDirectory(const QString &from, const QString &to) const;
    // Makes the folder and its missing parents; an existing folder counts as success.
    bool createDirectory(const QString &path) const;
    // Removes the file or the folder with its contents; false when nothing was there.
    bool deleteDirectory(const QString &path) const;

    // The absolute path of a relative one, or a null text when it leads outside the folder.
    QString absolutePath(const QString &relativePath) const;
    // The same for an entry inside the folder: the folder itself is refused as well.
    QString entryPath(const QString &relativePath) const;

    // Two uppercase hexadecimal digits per byte, no separators.
    static QString stringWithHexFromData(const QByteArray &data);

private:
    QString m_documentsPath;
};

} // namespace vq::app
