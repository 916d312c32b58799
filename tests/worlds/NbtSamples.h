#pragma once

#include "worlds/NbtTag.h"

#include <QByteArray>

namespace vq::test {

// A root compound shaped like a world's level metadata, holding every tag type at least once,
// lists of every kind of element and a nested compound.
worlds::NbtCompound levelShapedRoot();

// Hex text with blanks allowed, as bytes.
QByteArray bytesFromHex(const char *hex);

} // namespace vq::test
