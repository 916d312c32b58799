// A downloaded archive unpacked into a scratch folder: whatever it holds, nothing may land
// outside the destination, and no link is made.
#include "fuzz/support/FuzzSupport.h"
#include "platform/FileTree.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using vq::platform::ZipArchive;

namespace {

// The scratch folder holds the archive and the destination, which sits one level down so that
// an entry climbing out of it would still land inside the scratch folder, where it is seen.
struct Scratch
{
    QTemporaryDir folder;
    QString archive = folder.filePath(QStringLiteral("archive.zip"));
    QString destination = folder.filePath(QStringLiteral("unpacked/destination"));
};

void checkEverythingInside(const Scratch &scratch)
{
    for (const QFileInfo &entry : vq::fuzz::entriesBelow(scratch.folder.path())) {
        const QString path = QDir::cleanPath(entry.filePath());
        if (path == scratch.archive || path == QFileInfo(scratch.destination).path())
            continue;
        vq::fuzz::require(vq::platform::fileTree::isWithin(scratch.destination, path),
                          "every unpacked entry lies inside the destination");
        vq::fuzz::require(!entry.isSymLink(), "unpacking makes no link");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Scratch scratch;
    vq::fuzz::require(scratch.folder.isValid(), "a scratch folder can be made");
    QFile archive(scratch.archive);
    vq::fuzz::require(archive.open(QIODevice::WriteOnly | QIODevice::Truncate)
                          && archive.write(vq::fuzz::bytesOf(data, size)) == qint64(size),
                      "the archive can be written");
    archive.close();
    QDir(scratch.destination).mkpath(QStringLiteral("."));

    // Tighter bounds than a world's keep a run from filling the disk.
    ZipArchive::unzip(scratch.archive, scratch.destination, nullptr,
                      {.maxEntries = 1000, .maxUnpackedBytes = 1 << 20});
    checkEverythingInside(scratch);

    vq::platform::fileTree::remove(QFileInfo(scratch.destination).path());
    return 0;
}
