/*
 * Converts a world's level.dat between bytes and an NBT tree, and uses that to put the folder name
 * into the world's title. read skips the header, parses the root and keeps what follows it; build
 * joins a changed payload to a fresh header. fixNBTTitle runs the two around one changed tag and
 * opens the file for writing only once the new bytes are complete.
 */
#include "worlds/LevelMetadata.h"

#include "worlds/NbtCodec.h"
#include "worlds/WorldFolders.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <limits>

namespace vq::worlds {
namespace levelDat {

namespace {

std::optional<QByteArray> assemble(const NbtCompound &root, std::int64_t lengthBeyondRoot,
                                   QByteArrayView trailing)
{
    const auto serialised = nbt::serialise(root);
    if (!serialised)
        return std::nullopt;
    // A root read as 100 bytes under a stored length of 108 leaves 8 beyond it; if the root grows
    // to 110 bytes, 118 is stored.
    const std::int64_t length = serialised->size() + lengthBeyondRoot;
    if (length < 0 || length > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    // Left uninitialised because the two 4-byte writes below fill all 8 bytes.
    QByteArray file(headerSize, Qt::Uninitialized);
    qToLittleEndian(formatVersion, file.data());
    qToLittleEndian(static_cast<std::uint32_t>(length), file.data() + 4);
    return file + *serialised + trailing.toByteArray();
}

} // namespace

std::optional<Payload> read(QByteArrayView file)
{
    if (file.size() < headerSize)
        return std::nullopt;
    const QByteArrayView payload = file.sliced(headerSize);
    auto prefix = nbt::parsePrefix(payload);
    if (!prefix)
        return std::nullopt;
    // Widened to 64 bits before the subtraction, so a stored 0 with a 100-byte root gives -100 and
    // does not wrap.
    const std::int64_t storedLength = qFromLittleEndian<std::uint32_t>(file.data() + 4);
    return Payload{std::move(prefix->root), payload.sliced(prefix->size).toByteArray(),
                   storedLength - prefix->size};
}

std::optional<NbtCompound> readRoot(QByteArrayView file)
{
    auto payload = read(file);
    return payload ? std::optional(std::move(payload->root)) : std::nullopt;
}

std::optional<QByteArray> build(const NbtCompound &root)
{
    return assemble(root, 0, {});
}

std::optional<QByteArray> build(const Payload &payload)
{
    return assemble(payload.root, payload.lengthBeyondRoot, payload.trailing);
}

} // namespace levelDat

LevelNameFix fixNBTTitle(const QString &documentsPath, const QString &worldFolderName)
{
    const auto path = worldFolders::levelDatPath(documentsPath, worldFolderName);
    if (!path)
        return LevelNameFix::Unreadable;
    QFile current(*path);
    if (!current.open(QIODevice::ReadOnly))
        return LevelNameFix::Unreadable;
    const QByteArray bytes = current.readAll();
    // Closed before the replacement is committed, since Windows can refuse to replace a file that
    // is still open.
    current.close();
    if (bytes.size() < levelDat::headerSize)
        return LevelNameFix::TooShort;

    auto payload = levelDat::read(bytes);
    if (!payload)
        return LevelNameFix::Unparsable;
    // Points into payload, so the assignment below changes what build serialises.
    NbtTag *levelName = payload->root.find(QString::fromLatin1(levelDat::levelNameKey));
    if (!levelName)
        return LevelNameFix::NoLevelName;
    *levelName = NbtTag(worldFolderName);

    const auto rewritten = levelDat::build(*payload);
    if (!rewritten)
        return LevelNameFix::Unwritable;
    QSaveFile replacement(*path);
    if (!replacement.open(QIODevice::WriteOnly) || replacement.write(*rewritten) != rewritten->size()
        || !replacement.commit())
        return LevelNameFix::SaveFailed;
    return LevelNameFix::Rewritten;
}

} // namespace vq::worlds
