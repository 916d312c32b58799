#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace vq::standin {

// Writes ZIP archives (over minizip), including the odd entries a test needs to make.
class ZipWriter
{
public:
    explicit ZipWriter(const QString &archivePath);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // The name goes into the archive as given, unchecked.
    bool addFile(const QString &name, const QByteArray &content);
    bool addSymbolicLink(const QString &name, const QString &target);
    // Every file under the folder, named by the prefix and its path relative to the folder.
    bool addFolder(const QString &folder, const QString &prefix);
    bool close();

    // Every file under the folder, named by its path relative to the folder.
    static bool writeFolder(const QString &folder, const QString &archivePath);

private:
    bool addEntry(const QString &name, const QByteArray &content, unsigned int unixMode);

    struct Closer
    {
        void operator()(void *archive) const;
    };
    std::unique_ptr<void, Closer> m_archive;
};

} // namespace vq::standin
