#pragma once

#include "worlds/NbtTag.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace vq::worlds {

// NBT in its little-endian, uncompressed form: one root compound tag. Strings are UTF-8 with a
// 16-bit length; arrays and lists carry a signed 32-bit count.
namespace nbt {

// Lists and compounds nested deeper than this are refused, so that hostile input cannot
// exhaust the stack.
inline constexpr int maxNestingDepth = 512;

// The root compound of the bytes, or nothing when they are not exactly one well-formed root
// compound (truncated, unknown tag ids, negative or impossible counts, strings that are not
// UTF-8, nesting too deep, bytes left over). The root's own name is not kept.
std::optional<NbtCompound> parse(QByteArrayView bytes);

// The root compound at the start of the bytes and how many bytes it takes; whatever follows it
// is left to the caller. Nothing when the bytes do not start with a well-formed root compound.
struct RootPrefix
{
    NbtCompound root;
    qsizetype size = 0;
};
std::optional<RootPrefix> parsePrefix(QByteArrayView bytes);

// The root compound written with an empty root name, or nothing when it cannot be written
// faithfully (a list whose items are not of its element type, a text longer than 65535 UTF-8
// bytes, nesting too deep).
std::optional<QByteArray> serialise(const NbtCompound &root);

} // namespace nbt
} // namespace vq::worlds
