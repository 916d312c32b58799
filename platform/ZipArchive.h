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

// Unpacks ZIP archives (over minizip) into a folder, replacing files of the same names.
class ZipArchive
{
public:
    enum class Result {
        Unpacked,
        NotAnArchive,  // missing, truncated or not a ZIP file at all
        UnsafeEntry,   // an entry would land outside the destination: nothing was written
        WriteFailed,   // an entry could not be read or written; earlier entries stay
        TooLarge,      // the entries would unpack to more than the limit; earlier entries stay
    };

    static constexpr qint64 noSizeLimit = -1;

    // Entries with an absolute path, a ".." component or a symbolic link are refused before
    // anything is written, since an archive comes from the network. The delegate, when given,
    // hears of the archive only when it unpacked in full. With a size limit, an archive whose
    // entries announce more bytes than that is refused before anything is written, and the
    // unpacking stops once the bytes actually written pass it.
    static Result unzip(const QString &archivePath, const QString &destination,
                        ZipArchiveDelegate *delegate = nullptr,
                        qint64 maxUnpackedBytes = noSizeLimit);
};

} // namespace vq::platform
