/*
 * Implements lookup, insertion and comparison for the tag tree. Names are found by linear scan,
 * and comparison recurses through compounds, tags and lists down to plain values.
 */
#include "worlds/NbtTag.h"

#include <algorithm>

namespace vq::worlds {

bool NbtList::operator==(const NbtList &other) const
{
    return elementType == other.elementType && items == other.items;
}

// Defaulted here because NbtEntry is still incomplete where the class is declared, and copying or
// destroying the vector needs the full type.
NbtCompound::NbtCompound() = default;
NbtCompound::NbtCompound(const NbtCompound &other) = default;
NbtCompound::NbtCompound(NbtCompound &&other) noexcept = default;
NbtCompound &NbtCompound::operator=(const NbtCompound &other) = default;
NbtCompound &NbtCompound::operator=(NbtCompound &&other) noexcept = default;
NbtCompound::~NbtCompound() = default;

const NbtTag *NbtCompound::find(const QString &name) const
{
    const auto found = std::ranges::find(m_entries, name, &NbtEntry::name);
    return found == m_entries.end() ? nullptr : &found->tag;
}

NbtTag *NbtCompound::find(const QString &name)
{
    return const_cast<NbtTag *>(std::as_const(*this).find(name));
}

// Appending may reallocate the vector, so pointers from an earlier find() must not be kept across
// this call.
void NbtCompound::insert(const QString &name, NbtTag tag)
{
    if (NbtTag *existing = find(name))
        *existing = std::move(tag);
    else
        m_entries.push_back(NbtEntry{name, std::move(tag)});
}

// Order does not matter: a compound is a set of named tags.
bool NbtCompound::operator==(const NbtCompound &other) const
{
    // With equal sizes and unique names, matching one way is enough.
    if (m_entries.size() != other.m_entries.size())
        return false;
    return std::ranges::all_of(m_entries, [&other](const NbtEntry &entry) {
        const NbtTag *match = other.find(entry.name);
        return match && *match == entry.tag;
    });
}

bool NbtTag::operator==(const NbtTag &other) const
{
    // The variant compares the held type first, so a Byte 1 differs from an Int 1.
    return m_value == other.m_value;
}

} // namespace vq::worlds
