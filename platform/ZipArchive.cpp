#include "platform/ZipArchive.h"

#include "platform/FileTree.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <unzip.h>

#include <sys/stat.h>

#include <climits>

#include <memory>
#include <optional>

namespace vq::platform {

namespace {

struct UnzipCloser
{
    void operator()(void *archive) const { unzClose(archive); }
};
using UnzipHandle = std::unique_ptr<void, UnzipCloser>;

struct Entry
{
    QString name; // with "/" separators
    bool isDirectory = false;
    bool isSymbolicLink = false;
    quint64 announcedSize = 0;
};

constexpr unsigned long unixModeShift = 16;

std::optional<Entry> currentEntry(void *archive)
{
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::nullopt;
    QByteArray rawName(static_cast<qsizetype>(info.size_filename), '\0');
    if (unzGetCurrentFileInfo64(archive, &info, rawName.data(), info.size_filename, nullptr, 0,
                                nullptr, 0)
        != UNZ_OK)
        return std::nullopt;
    Entry entry;
    entry.name = QString::fromUtf8(rawName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    entry.isDirectory = entry.name.endsWith(QLatin1Char('/'));
    const auto unixMode = static_cast<mode_t>(info.external_fa >> unixModeShift);
    entry.isSymbolicLink = S_ISLNK(unixMode);
    entry.announcedSize = info.uncompressed_size;
    return entry;
}

// Calls visit for every entry in order; false when the walk stopped early or the archive is
// damaged.
template<typename Visit>
bool forEachEntry(void *archive, Visit visit)
{
    int status = unzGoToFirstFile(archive);
    for (; status == UNZ_OK; status = unzGoToNextFile(archive)) {
        const std::optional<Entry> entry = currentEntry(archive);
        if (!entry || !visit(*entry))
            return false;
    }
    return status == UNZ_END_OF_LIST_OF_FILE;
}

// The nearest existing folder on the way to the entry must lie inside the root: a link that
// already stands in the destination could otherwise lead the write elsewhere.
bool resolvesInside(const QString &root, const QString &folder)
{
    QFileInfo existing(folder);
    while (!existing.exists())
        existing = QFileInfo(existing.path());
    return fileTree::isWithin(root, existing.canonicalFilePath());
}

QString folderOf(const QString &root, const Entry &entry)
{
    const QString target = root + QLatin1Char('/') + entry.name;
    return entry.isDirectory ? target : QFileInfo(target).path();
}

bool staysInside(const QString &root, const Entry &entry)
{
    if (entry.isSymbolicLink || entry.name.isEmpty() || entry.name.startsWith(QLatin1Char('/')))
        return false;
    const bool hasDrive = entry.name.size() >= 2 && entry.name[1] == QLatin1Char(':');
    return !hasDrive && !entry.name.split(QLatin1Char('/')).contains(QStringLiteral(".."))
        && resolvesInside(root, folderOf(root, entry));
}

// The bytes an unpacking may still write.
struct Allowance
{
    qint64 limit;
    qint64 used = 0;
    bool exceeded = false;

    bool take(qint64 bytes)
    {
        exceeded = exceeded || bytes > limit - used;
        used += exceeded ? 0 : bytes;
        return !exceeded;
    }
};

// unpacked <= ratio * archiveBytes, without overflow.
bool withinRatio(qint64 unpacked, qint64 ratio, qint64 archiveBytes)
{
    if (ratio <= 0)
        return unpacked == 0;
    const qint64 whole = unpacked / ratio;
    return whole < archiveBytes || (whole == archiveBytes && unpacked % ratio == 0);
}

// Whether the archive's entries, by their count and announced sizes, stay within the limits;
// the walk stops at the first entry past them or outside the root.
struct Survey
{
    bool readable = false;
    bool safe = true;
    bool withinLimits = true;
};

Survey survey(void *archive, const QString &root, qint64 archiveBytes, const ZipLimits &limits)
{
    Survey result;
    qint64 entries = 0;
    Allowance announced{limits.maxUnpackedBytes};
    result.readable = forEachEntry(archive, [&](const Entry &entry) {
        result.safe = staysInside(root, entry);
        result.withinLimits = ++entries <= limits.maxEntries
            && announced.take(qint64(qMin<quint64>(entry.announcedSize, LLONG_MAX)))
            && withinRatio(announced.used, limits.maxCompressionRatio, archiveBytes);
        return result.safe && result.withinLimits;
    });
    return result;
}

bool writeCurrentEntry(void *archive, const QString &target, Allowance &allowance)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return false;
    // A link already standing at the target is replaced, never followed.
    if (QFileInfo(target).isSymLink())
        QFile::remove(target);
    QSaveFile file(target);
    bool ok = file.open(QIODevice::WriteOnly);
    char buffer[64 * 1024];
    while (ok) {
        const int read = unzReadCurrentFile(archive, buffer, sizeof buffer);
        if (read <= 0) {
            ok = read == 0;
            break;
        }
        ok = allowance.take(read) && file.write(buffer, read) == read;
    }
    // Closing checks the entry's CRC once it has been read to the end.
    ok = unzCloseCurrentFile(archive) == UNZ_OK && ok;
    return ok && file.commit();
}

} // namespace

ZipArchive::Result ZipArchive::unzip(const QString &archivePath, const QString &destination,
                                     ZipArchiveDelegate *delegate, const ZipLimits &limits)
{
    const UnzipHandle archive(unzOpen64(QFile::encodeName(archivePath).constData()));
    if (!archive)
        return Result::NotAnArchive;

    if (!QDir().mkpath(destination))
        return Result::WriteFailed;
    const QString root = QFileInfo(destination).canonicalFilePath();

    const Survey entries =
        survey(archive.get(), root, QFileInfo(archivePath).size(), limits);
    if (!entries.safe)
        return Result::UnsafeEntry;
    if (!entries.withinLimits)
        return Result::TooLarge;
    if (!entries.readable)
        return Result::NotAnArchive;

    // minizip inflates no entry past its announced size: a larger one fails its CRC check.
    Allowance written{limits.maxUnpackedBytes};
    const bool complete = forEachEntry(archive.get(), [&](const Entry &entry) {
        if (!QDir().mkpath(folderOf(root, entry)))
            return false;
        return entry.isDirectory
            || writeCurrentEntry(archive.get(), root + QLatin1Char('/') + entry.name, written);
    });
    if (written.exceeded)
        return Result::TooLarge;
    if (!complete)
        return Result::WriteFailed;

    if (delegate)
        delegate->zipArchiveDidUnzip(archivePath, destination);
    return Result::Unpacked;
}

} // namespace vq::platform
