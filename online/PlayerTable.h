#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vq::online {

// The key of one remote player: one relay player id seen from one sender address, so the same
// id arriving through the relay and directly gives two players.
QString playerKey(const QString &pID, const QString &senderHost, std::uint16_t senderPort);

// The table of remote relay players. The main thread changes it; the audio thread walks it.
// Every access holds the one table lock; a caller walking the table must never wait on the
// main thread inside the walk. Players are shared so that a walk in progress keeps a player
// alive that the main thread removes meanwhile. Enumeration follows insertion order; a table
// holds a few dozen players, so lookups walk a vector.
template <typename Player>
class PlayerTable
{
public:
    using PlayerPtr = std::shared_ptr<Player>;

    // Stores the player under the key, replacing any player stored there.
    void insert(const QString &key, PlayerPtr player)
    {
        const QMutexLocker lock(&m_lock);
        const auto existing = findEntry(key);
        if (existing != m_entries.end())
            existing->second = std::move(player);
        else
            m_entries.emplace_back(key, std::move(player));
    }

    PlayerPtr find(const QString &key) const
    {
        const QMutexLocker lock(&m_lock);
        const auto found = findEntry(key);
        return found == m_entries.end() ? nullptr : found->second;
    }

    // Removes the player under the key and hands it back, or nothing when there is none.
    PlayerPtr take(const QString &key)
    {
        const QMutexLocker lock(&m_lock);
        const auto found = findEntry(key);
        if (found == m_entries.end())
            return nullptr;
        PlayerPtr player = std::move(found->second);
        m_entries.erase(found);
        return player;
    }

    // Empties the table and hands back every player, in enumeration order.
    std::vector<PlayerPtr> takeAll()
    {
        const QMutexLocker lock(&m_lock);
        std::vector<PlayerPtr> players;
        players.reserve(m_entries.size());
        for (auto &entry : m_entries)
            players.push_back(std::move(entry.second));
        m_entries.clear();
        return players;
    }

    // The first player in enumeration order for which matches(const Player &) holds.
    template <typename Predicate>
    PlayerPtr findFirst(Predicate matches) const
    {
        const QMutexLocker lock(&m_lock);
        const auto found = std::ranges::find_if(
            m_entries, [&matches](const auto &entry) { return matches(std::as_const(*entry.second)); });
        return found == m_entries.end() ? nullptr : found->second;
    }

    // Calls visit(const QString &key, Player &) for every player, holding the lock throughout.
    template <typename Visitor>
    void forEach(Visitor visit) const
    {
        const QMutexLocker lock(&m_lock);
        for (const auto &[key, player] : m_entries)
            visit(key, *player);
    }

    std::size_t size() const
    {
        const QMutexLocker lock(&m_lock);
        return m_entries.size();
    }

private:
    using Entries = std::vector<std::pair<QString, PlayerPtr>>;

    typename Entries::iterator findEntry(const QString &key)
    {
        return std::ranges::find(m_entries, key, &Entries::value_type::first);
    }
    typename Entries::const_iterator findEntry(const QString &key) const
    {
        return std::ranges::find(m_entries, key, &Entries::value_type::first);
    }

    mutable QMutex m_lock;
    Entries m_entries;
};

} // namespace vq::online
