#include "online/RefusedPlayerNotices.h"

namespace vq::online {

std::optional<QString> RefusedPlayerNotices::lineFor(const QString &pID, Bound bound,
                                                     std::size_t limit)
{
    if (m_named.size() >= maxLines || m_named.contains(pID))
        return std::nullopt;
    m_named.insert(pID);
    switch (bound) {
    case Bound::PlayerTable:
        return QStringLiteral("Player %1 cannot join: the player table is full (at most %2 entries).")
            .arg(pID, QString::number(limit));
    case Bound::HolePunchedAddresses:
        return QStringLiteral("Player %1 cannot connect directly: the hole-punched addresses are "
                              "full (at most %2).")
            .arg(pID, QString::number(limit));
    }
    return std::nullopt;
}

} // namespace vq::online
