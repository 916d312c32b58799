#pragma once

#include <QString>

namespace vq::platform {

// Told when an archive has been unpacked in full.
class ZipArchiveDelegate
{
public:
    virtual ~ZipArchiveDelegate() = default;
    virtual void zipArchiveDidUnzip(const QString &archivePath, const QString &destination) = 0;
};

// What one archive may unpack to. The defaults suit a world of the catalogue.
struct ZipLimits
{
    qint64 maxEntries = 100000;
    qint64 maxUnpackedBytes = qint64(2) << 30; // 2 GiB
    // Unpacked bytes per byte of the archive file. Deflate reaches about 1000; entries that
    // share their compressed data reach far more.
    qint64 maxCompressionRatio = 100;
};

// Unpacks ZIP archives (over minizip) into a folder, replacing files of the same names.
class ZipArchive
{
public:
    enum class Result {
        Unpacked,
        NotAnArchive,  // missing, truncated or not a ZIP file at all
        UnsafeEntry,   // an entry would land outside the destination: nothing was written
        WriteFailed,   // an entry could not be read or written; earlier entries stay
        TooLarge,      // past one of the limits; earlier entries stay when the archive lied
    };

    // Entries with an absolute path, a ".." component or a symbolic link are refused before
    // anything is written, since an archive comes from the network. So is an archive past one
    // of the limits by its entries' count and announced sizes. Sizes can lie, so the unpacking
    // also stops once an entry writes more than it announced. The delegate, when given, hears
    // of the archive only when it unpacked in full.
    static Result unzip(const QString &archivePath, const QString &destination,
                        ZipArchiveDelegate *delegate = nullptr, const ZipLimits &limits = {});
};

} // namespace vq::platform
