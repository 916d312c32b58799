#pragma once

#include <QSet>
#include <QString>

#include <cstddef>
#include <optional>
#include <utility>

namespace vq::online {

// What the owner is told of players the relay refuses: each player id once for each reason,
// and a bounded number of lines in all, so that a flood of new ids cannot flood the console.
// Starts afresh with each hosting session.
class RefusedPlayerNotices
{
public:
    enum class Reason {
        PlayerTableFull,
        HolePunchedAddressesFull,
        // On the direct path the player named itself other than the relay named its id.
        OtherIdentity,
    };

    static constexpr qsizetype maxLines = 10;

    // The line for a player refused for `reason`; `limit` is the bound that was reached, for
    // the two bounds. Nothing when that player was named for that reason already or the lines
    // are used up.
    std::optional<QString> lineFor(const QString &pID, Reason reason, std::size_t limit = 0);
    void clear() { m_named.clear(); }

private:
    QSet<std::pair<QString, Reason>> m_named;
};

inline size_t qHash(RefusedPlayerNotices::Reason reason, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(reason), seed);
}

} // namespace vq::online
