// A level file's NBT: a tree that parses serialises, and what it serialises to parses back to
// the same tree. Trees are compared by their serialised bytes, since a NaN value never compares
// equal to itself.
#include "fuzz/support/FuzzSupport.h"
#include "worlds/NbtCodec.h"

namespace nbt = vq::worlds::nbt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto tree = nbt::parse(QByteArrayView(data, qsizetype(size)));
    if (!tree)
        return 0;
    const auto written = nbt::serialise(*tree);
    vq::fuzz::require(written.has_value(), "a parsed tree serialises");
    const auto reread = nbt::parse(*written);
    vq::fuzz::require(reread.has_value(), "a serialised tree parses");
    vq::fuzz::require(nbt::serialise(*reread) == written, "a serialised tree parses to the same tree");
    return 0;
}
