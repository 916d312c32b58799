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

// The payload: its root compound and whatever bytes follow the root, kept as they are.
struct Payload
{
    NbtCompound root;
    QByteArray trailing;
};

// The payload of the file's bytes. The stored length is not trusted: the payload is everything
// after the header.
std::optional<Payload> read(QByteArrayView file);
std::optional<NbtCompound> readRoot(QByteArrayView file);

// The whole file for the root compound followed by the trailing bytes, always with format
// version 3; the length field counts both.
std::optional<QByteArray> build(const NbtCompound &root, QByteArrayView trailing = {});

} // namespace levelDat

enum class LevelNameFix {
    Rewritten,
    Unreadable,    // no such world or file, or it cannot be read
    TooShort,      // fewer bytes than the header
    Unparsable,
    NoLevelName,
    Unwritable,    // the new payload could not be serialised
    SaveFailed,
};

// Sets the "LevelName" of the created world in "RUN/worlds/<worldFolderName>" to that folder
// name and replaces its "level.dat" atomically. Every outcome but Rewritten leaves the file as
// it was.
LevelNameFix fixNBTTitle(const QString &documentsPath, const QString &worldFolderName);

} // namespace vq::worlds
