/*
 * Builds a ZIP archive entry by entry through minizip, reporting failures to add or finish as
 * false. Regular files and symbolic links both go through addEntry, which deflates content held
 * whole in memory and records Unix mode bits. They share one archive handle; close() gives it up,
 * and later adds return false.
 */
#include "standin/account-service/ZipWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <zip.h>

#include <sys/stat.h>

namespace vq::standin {

namespace {

constexpr uLong madeOnUnix = (3u << 8) | 20u; // host 3: the mode bits below are Unix modes
constexpr uLong utf8Names = 1u << 11;
// The mode fills the upper half of the 32-bit attributes: S_IFREG | 0644 is 0x81A4, stored as
// 0x81A40000.
constexpr unsigned int unixModeShift = 16;

} // namespace

void ZipWriter::Closer::operator()(void *archive) const
{
    zipClose(archive, nullptr);
}

ZipWriter::ZipWriter(const QString &archivePath)
    : m_archive(zipOpen64(QFile::encodeName(archivePath).constData(), APPEND_STATUS_CREATE))
{
}

ZipWriter::~ZipWriter() = default;

bool ZipWriter::addFile(const QString &name, const QByteArray &content)
{
    return addEntry(name, content, S_IFREG | 0644);
}

bool ZipWriter::addSymbolicLink(const QString &name, const QString &target)
{
    return addEntry(name, QFile::encodeName(target), S_IFLNK | 0777);
}

bool ZipWriter::addEntry(const QString &name, const QByteArray &content, unsigned int unixMode)
{
    if (!m_archive)
        return false;
    zip_fileinfo info{};
    info.external_fa = static_cast<uLong>(unixMode) << unixModeShift;
    const QByteArray entryName = name.toUtf8();
    // The negative window size selects raw deflate, without the zlib header that ZIP entries must
    // not carry.
    if (zipOpenNewFileInZip4_64(m_archive.get(), entryName.constData(), &info, nullptr, 0,
                                nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                madeOnUnix, utf8Names, 0)
        != ZIP_OK)
        return false;
    const bool written = zipWriteInFileInZip(m_archive.get(), content.constData(),
                                             static_cast<unsigned>(content.size()))
        == ZIP_OK;
    // Closing comes first in the condition so that the entry is closed even after a failed write.
    return zipCloseFileInZip(m_archive.get()) == ZIP_OK && written;
}

bool ZipWriter::close()
{
    if (!m_archive)
        return false;
    // Releasing first leaves m_archive null, so the destructor cannot close the handle a second
    // time.
    return zipClose(m_archive.release(), nullptr) == ZIP_OK;
}

// Folders get no entry of their own, so empty ones are lost. The prefix is joined without a
// separator: "data/" and "a/b.txt" give "data/a/b.txt".
bool ZipWriter::addFolder(const QString &folder, const QString &prefix)
{
    const QDir root(folder);
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)
            || !addFile(prefix + root.relativeFilePath(path), file.readAll()))
            return false;
    }
    return true;
}

bool ZipWriter::writeFolder(const QString &folder, const QString &archivePath)
{
    ZipWriter writer(archivePath);
    return writer.addFolder(folder, QString()) && writer.close();
}

} // namespace vq::standin
