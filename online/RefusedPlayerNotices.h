#pragma once

#include <QSet>
#include <QString>

#include <cstddef>
#include <optional>

namespace vq::online {

// What the owner is told of players the relay refuses at one of its bounds: each player id
// once, and a bounded number of lines in all, so that a flood of new ids cannot flood the
// console. Starts afresh with each hosting session.
class RefusedPlayerNotices
{
public:
    enum class Bound {
        PlayerTable,
        HolePunchedAddresses,
    };

    static constexpr qsizetype maxLines = 10;

    // The line for a player refused at a bound of `limit`; nothing when that player was named
    // already or the lines are used up.
    std::optional<QString> lineFor(const QString &pID, Bound bound, std::size_t limit);
    void clear() { m_named.clear(); }

private:
    QSet<QString> m_named;
};

} // namespace vq::online
