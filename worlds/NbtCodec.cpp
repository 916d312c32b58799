/*
 * Translates between little-endian NBT bytes and a tree of tags. Reader walks the input with one
 * moving position, and Writer appends to one buffer; both descend through nested lists and
 * compounds recursively, passing the depth along, with the root at 1 and maxNestingDepth as the
 * limit. A failure at any level is handed up as an empty optional or false and ends the whole run,
 * so a caller gets a complete result or none. parsePrefix accepts bytes after the root, while
 * parse does not.
 */
#include "worlds/NbtCodec.h"

#include "platform/Utf8.h"

#include <QtEndian>

#include <bit>
#include <limits>

namespace vq::worlds::nbt {
namespace {

// The limit is in UTF-8 bytes, not characters: 21845 characters of three bytes each just fit, as
// they make 65535.
constexpr qsizetype maxTextBytes = std::numeric_limits<std::uint16_t>::max();
constexpr qsizetype maxCount = std::numeric_limits<std::int32_t>::max();

// The fewest bytes one payload of the type can take; a count is checked against it before
// anything is allocated, so a lying count fails instead of reserving gigabytes.
qsizetype smallestPayloadSize(NbtTagType type)
{
    switch (type) {
    case NbtTagType::Byte: return 1;
    case NbtTagType::Short:
    // An empty string still has its 2-byte length, just as the empty arrays below still have their
    // 4-byte count.
    case NbtTagType::String: return 2;
    case NbtTagType::Int:
    case NbtTagType::Float:
    case NbtTagType::ByteArray:
    case NbtTagType::IntArray:
    case NbtTagType::LongArray: return 4;
    case NbtTagType::Long:
    case NbtTagType::Double: return 8;
    // One byte for the element type and four for the count.
    case NbtTagType::List: return 5;
    // An empty compound is just its End byte.
    case NbtTagType::Compound: return 1;
    // Zero turns off the size check in readCount; readList makes up for it by accepting no count
    // but 0 for this type.
    case NbtTagType::End: return 0;
    }
    return 0;
}

// End is left out because it marks the end of a compound and carries no value. The test relies on
// the type numbers running without a gap from Byte to LongArray.
bool isValueType(std::uint8_t id)
{
    return id >= static_cast<std::uint8_t>(NbtTagType::Byte)
        && id <= static_cast<std::uint8_t>(NbtTagType::LongArray);
}

class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype position() const { return m_position; }

    // The root's name must be readable but is then dropped; writeRoot writes an empty one in its
    // place.
    std::optional<NbtCompound> readRoot()
    {
        const auto type = read<std::uint8_t>();
        if (!type || *type != static_cast<std::uint8_t>(NbtTagType::Compound) || !readText())
            return std::nullopt;
        return readCompound(1);
    }

private:
    qsizetype remaining() const { return m_bytes.size() - m_position; }

    template <typename T>
    std::optional<T> read()
    {
        if (remaining() < qsizetype(sizeof(T)))
            return std::nullopt;
        // Reading through qFromLittleEndian also copes with positions that are not aligned for T.
        // The position moves only after a successful read.
        const T value = qFromLittleEndian<T>(m_bytes.data() + m_position);
        m_position += sizeof(T);
        return value;
    }

    // The bytes are read as an integer of the same width, so that the byte order is settled before
    // the bits are taken as a floating-point value.
    template <typename Float, typename Bits>
    std::optional<Float> readFloat()
    {
        const auto bits = read<Bits>();
        return bits ? std::optional(std::bit_cast<Float>(*bits)) : std::nullopt;
    }

    // A signed 32-bit count whose items, each at least itemSize bytes, fit in what is left.
    std::optional<qsizetype> readCount(qsizetype itemSize)
    {
        // Dividing what is left avoids a product that could overflow. With 40 bytes left and items
        // of 4 bytes, a count of 10 passes and 11 fails; an itemSize of 0 skips the division.
        const auto count = read<std::int32_t>();
        if (!count || *count < 0 || (itemSize > 0 && *count > remaining() / itemSize))
            return std::nullopt;
        return *count;
    }

    // The result is a view into the input, not a copy, so whatever is to outlive the input has to
    // be copied out of it.
    std::optional<QByteArrayView> take(qsizetype size)
    {
        if (size > remaining())
            return std::nullopt;
        const QByteArrayView taken = m_bytes.sliced(m_position, size);
        m_position += size;
        return taken;
    }

    std::optional<QString> readText()
    {
        const auto size = read<std::uint16_t>();
        // Tests whether a length was read, not whether it is above 0, so an empty text is a valid
        // result. Bytes that the strict decoder rejects fail the whole parse.
        const auto utf8 = size ? take(*size) : std::nullopt;
        return utf8 ? platform::decodeStrictUtf8(*utf8) : std::nullopt;
    }

    template <typename T>
    std::optional<QList<T>> readArray()
    {
        const auto count = readCount(sizeof(T));
        if (!count)
            return std::nullopt;
        QList<T> items;
        items.reserve(*count);
        // The read cannot come back empty here: readCount has already checked that all the items
        // fit in what is left.
        for (qsizetype i = 0; i < *count; ++i)
            items.append(*read<T>());
        return items;
    }

    std::optional<NbtList> readList(int depth)
    {
        const auto elementId = read<std::uint8_t>();
        if (!elementId || (*elementId != 0 && !isValueType(*elementId)))
            return std::nullopt;
        // The element type is kept even for an empty list, so that it is written back the same.
        NbtList list{static_cast<NbtTagType>(*elementId), {}};
        const auto count = readCount(smallestPayloadSize(list.elementType));
        // A list without an element type can only be empty, as there would be no way to read its
        // items.
        if (!count || (list.elementType == NbtTagType::End && *count != 0))
            return std::nullopt;
        list.items.reserve(*count);
        for (qsizetype i = 0; i < *count; ++i) {
            auto item = readPayload(list.elementType, depth);
            if (!item)
                return std::nullopt;
            list.items.push_back(std::move(*item));
        }
        return list;
    }

    std::optional<NbtCompound> readCompound(int depth)
    {
        if (depth > maxNestingDepth)
            return std::nullopt;
        NbtCompound compound;
        for (;;) {
            const auto id = read<std::uint8_t>();
            if (!id)
                return std::nullopt;
            // Tested before the name is read, because End is a lone byte with neither name nor
            // payload. Input that runs out before it is a failure, not an implicit end.
            if (*id == static_cast<std::uint8_t>(NbtTagType::End))
                return compound;
            if (!isValueType(*id))
                return std::nullopt;
            auto name = readText();
            auto tag = name ? readPayload(static_cast<NbtTagType>(*id), depth) : std::nullopt;
            if (!tag)
                return std::nullopt;
            compound.insert(*name, std::move(*tag));
        }
    }

    // Passes a failed read on as a failure, so that readPayload needs no check for each type.
    template <typename T>
    static std::optional<NbtTag> wrap(std::optional<T> value)
    {
        return value ? std::optional(NbtTag(std::move(*value))) : std::nullopt;
    }

    std::optional<NbtTag> readPayload(NbtTagType type, int depth)
    {
        switch (type) {
        case NbtTagType::Byte: return wrap(read<std::int8_t>());
        case NbtTagType::Short: return wrap(read<std::int16_t>());
        case NbtTagType::Int: return wrap(read<std::int32_t>());
        case NbtTagType::Long: return wrap(read<std::int64_t>());
        case NbtTagType::Float: return wrap(readFloat<float, std::uint32_t>());
        case NbtTagType::Double: return wrap(readFloat<double, std::uint64_t>());
        case NbtTagType::ByteArray: {
            const auto count = readCount(1);
            // The view from take is copied into the tag below, which therefore does not depend on
            // the input's lifetime.
            const auto bytes = count ? take(*count) : std::nullopt;
            return bytes ? std::optional(NbtTag(bytes->toByteArray())) : std::nullopt;
        }
        case NbtTagType::String: return wrap(readText());
        case NbtTagType::List:
            // readList has no depth check of its own, so it is made here; readCompound checks on
            // entry. Both refuse the level after maxNestingDepth.
            return depth >= maxNestingDepth ? std::nullopt : wrap(readList(depth + 1));
        case NbtTagType::Compound: return wrap(readCompound(depth + 1));
        case NbtTagType::IntArray: return wrap(readArray<std::int32_t>());
        case NbtTagType::LongArray: return wrap(readArray<std::int64_t>());
        case NbtTagType::End: break;
        }
        return std::nullopt;
    }

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

// After a false result the buffer holds an unfinished piece of output, so bytes is of use only
// when writeRoot returned true.
class Writer
{
public:
    bool writeRoot(const NbtCompound &root)
    {
        write(static_cast<std::uint8_t>(NbtTagType::Compound));
        return writeText(QString()) && writeCompound(root, 1);
    }

    QByteArray bytes() const { return m_out; }

private:
    template <typename T>
    void write(T value)
    {
        const T littleEndian = qToLittleEndian(value);
        m_out.append(reinterpret_cast<const char *>(&littleEndian), sizeof littleEndian);
    }

    bool writeCount(qsizetype count)
    {
        if (count > maxCount)
            return false;
        write(static_cast<std::int32_t>(count));
        return true;
    }

    bool writeText(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // Checked before the cast below, which would store 65536 as 0 and leave the reader taking
        // the text for tags.
        if (utf8.size() > maxTextBytes)
            return false;
        write(static_cast<std::uint16_t>(utf8.size()));
        m_out.append(utf8);
        return true;
    }

    template <typename T>
    bool writeArray(const QList<T> &items)
    {
        if (!writeCount(items.size()))
            return false;
        for (T item : items)
            write(item);
        return true;
    }

    bool writeList(const NbtList &list, int depth)
    {
        write(static_cast<std::uint8_t>(list.elementType));
        if (!writeCount(qsizetype(list.items.size())))
            return false;
        for (const NbtTag &item : list.items) {
            // Items are written without a type byte of their own, so one of another type would be
            // read back as the wrong kind of value.
            if (item.type() != list.elementType || !writePayload(item, depth))
                return false;
        }
        return true;
    }

    bool writeCompound(const NbtCompound &compound, int depth)
    {
        if (depth > maxNestingDepth)
            return false;
        for (const NbtEntry &entry : compound.entries()) {
            write(static_cast<std::uint8_t>(entry.tag.type()));
            if (!writeText(entry.name) || !writePayload(entry.tag, depth))
                return false;
        }
        // Without this byte the reader would take whatever follows the compound for its next
        // entry.
        write(static_cast<std::uint8_t>(NbtTagType::End));
        return true;
    }

    // Writes one tag's payload by the type of value it holds.
    struct PayloadVisitor
    {
        Writer &writer;
        int depth;

        // write returns nothing, so the comma supplies the true that the visitor needs. The number
        // of bytes written is the size of the type held in the tag.
        bool operator()(std::integral auto value) const { return writer.write(value), true; }
        bool operator()(float value) const
        {
            return writer.write(std::bit_cast<std::uint32_t>(value)), true;
        }
        bool operator()(double value) const
        {
            return writer.write(std::bit_cast<std::uint64_t>(value)), true;
        }
        bool operator()(const QByteArray &bytes) const
        {
            return writer.writeCount(bytes.size()) && (writer.m_out.append(bytes), true);
        }
        bool operator()(const QString &text) const { return writer.writeText(text); }
        bool operator()(const NbtList &list) const
        {
            // Applies the same limit as the reader, so that a tree is not written deeper than it
            // could be read back.
            return depth < maxNestingDepth && writer.writeList(list, depth + 1);
        }
        bool operator()(const NbtCompound &compound) const
        {
            return writer.writeCompound(compound, depth + 1);
        }
        template <typename T>
        bool operator()(const QList<T> &items) const
        {
            return writer.writeArray(items);
        }
    };

    bool writePayload(const NbtTag &tag, int depth)
    {
        return std::visit(PayloadVisitor{*this, depth}, tag.value());
    }

    QByteArray m_out;
};

} // namespace

// The position after the root's End byte becomes the prefix's size, which tells the caller where
// any further bytes begin.
std::optional<RootPrefix> parsePrefix(QByteArrayView bytes)
{
    Reader reader(bytes);
    auto root = reader.readRoot();
    if (!root)
        return std::nullopt;
    return RootPrefix{std::move(*root), reader.position()};
}

std::optional<NbtCompound> parse(QByteArrayView bytes)
{
    auto prefix = parsePrefix(bytes);
    // A root of 90 bytes in an input of 100 is refused here, though parsePrefix would return it
    // with size 90.
    if (!prefix || prefix->size != bytes.size())
        return std::nullopt;
    return std::move(prefix->root);
}

// The partly filled buffer is dropped with the writer when a text, count, element type or depth
// cannot be written.
std::optional<QByteArray> serialise(const NbtCompound &root)
{
    Writer writer;
    if (!writer.writeRoot(root))
        return std::nullopt;
    return writer.bytes();
}

} // namespace vq::worlds::nbt
