#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

namespace vq::worlds {

// Tag ids as they stand in the file.
enum class NbtTagType : std::uint8_t {
    End = 0,
    Byte = 1,
    Short = 2,
    Int = 3,
    Long = 4,
    Float = 5,
    Double = 6,
    ByteArray = 7,
    String = 8,
    List = 9,
    Compound = 10,
    IntArray = 11,
    LongArray = 12,
};

class NbtTag;
struct NbtEntry;

// A list tag remembers its element type, so an empty list keeps it too.
struct NbtList
{
    NbtTagType elementType = NbtTagType::End;
    std::vector<NbtTag> items;

    bool operator==(const NbtList &other) const;
};

// A compound tag: named tags, kept in the order they were read or inserted; a name occurs once.
class NbtCompound
{
public:
    NbtCompound();
    NbtCompound(const NbtCompound &other);
    NbtCompound(NbtCompound &&other) noexcept;
    NbtCompound &operator=(const NbtCompound &other);
    NbtCompound &operator=(NbtCompound &&other) noexcept;
    ~NbtCompound();

    const NbtTag *find(const QString &name) const;
    NbtTag *find(const QString &name);
    // Replaces the tag of that name in place, or appends it.
    void insert(const QString &name, NbtTag tag);

    const std::vector<NbtEntry> &entries() const { return m_entries; }
    bool operator==(const NbtCompound &other) const;

private:
    std::vector<NbtEntry> m_entries;
};

// Alternatives in the order of the tag ids 1 to 12: the id is the index plus one.
using NbtValue = std::variant<std::int8_t, std::int16_t, std::int32_t, std::int64_t, float, double,
                              QByteArray, QString, NbtList, NbtCompound, QList<std::int32_t>,
                              QList<std::int64_t>>;

namespace detail {
template <typename T, typename V>
constexpr bool isNbtAlternative = false;
template <typename T, typename... Alternatives>
constexpr bool isNbtAlternative<T, std::variant<Alternatives...>> =
    (std::is_same_v<T, Alternatives> || ...);
} // namespace detail

// One tag's value; its type follows from the value it holds.
class NbtTag
{
public:
    using Value = NbtValue;

    // Only the exact value types: a plain int literal must not pick a tag type by accident.
    template <typename T>
        requires detail::isNbtAlternative<T, NbtValue>
    explicit NbtTag(T value) : m_value(std::move(value))
    {
    }

    NbtTagType type() const { return static_cast<NbtTagType>(m_value.index() + 1); }
    const Value &value() const { return m_value; }

    template <typename T>
    const T *get() const
    {
        return std::get_if<T>(&m_value);
    }
    template <typename T>
    T *get()
    {
        return std::get_if<T>(&m_value);
    }

    bool operator==(const NbtTag &other) const;

private:
    Value m_value;
};

struct NbtEntry
{
    QString name;
    NbtTag tag;

    bool operator==(const NbtEntry &other) const = default;
};

} // namespace vq::worlds
