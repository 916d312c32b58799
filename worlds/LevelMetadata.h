#pragma once

#include "worlds/NbtTag.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace vq::worlds {

// A world's "level.dat": a little-endian 32-bit format version, a 32-bit payload length and the
// payload, one root compound in little-endian uncompressed NBT.
namespace levelDat {

inline constexpr std::int32_t formatVersion = 3;
inline constexpr qsizetype headerSize = 8;
inline constexpr char levelNameKey[] = "LevelName";

// The payload: its root compound, whatever bytes follow the root, kept as they are, and what the
// stored length counts besides the root.
struct Payload
{
    NbtCompound root;
    QByteArray trailing;
    // The stored length less the size of the root as read: 0 when it counted the root alone, the
    // trailing bytes' size when it counted them too; other writers may have left any value, below
    // zero included.
    std::int64_t lengthBeyondRoot = 0;
};

// The payload of the file's bytes. The stored length is not trusted: the payload is everything
// after the header.
std::optional<Payload> read(QByteArrayView file);
std::optional<NbtCompound> readRoot(QByteArrayView file);

// A new file holding the root compound alone, with format version 3; the length is the root's.
std::optional<QByteArray> build(const NbtCompound &root);
// The file again for a payload that `read` gave and that has changed since, with format version
// 3. The length keeps what it counted besides the root, so that a reader taking it for the
// root's still finds where the root ends, and the trailing bytes follow as they were. Nothing
// when that length does not fit the header's unsigned 32 bits.
std::optional<QByteArray> build(const Payload &payload);

} // namespace levelDat

enum class LevelNameFix {
    Rewritten,
    Unreadable,    // no such world or file, or it cannot be read
    TooShort,      // fewer bytes than the header
    Unparsable,
    NoLevelName,
    Unwritable,    // the new root could not be serialised, or the length could not be kept
    SaveFailed,
};

// Sets the "LevelName" of the created world in "RUN/worlds/<worldFolderName>" to that folder
// name and replaces its "level.dat" atomically. Every outcome but Rewritten leaves the file as
// it was.
LevelNameFix fixNBTTitle(const QString &documentsPath, const QString &worldFolderName);

} // namespace vq::worlds
