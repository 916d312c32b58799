/*
 * Words one line per pair of player id and reason; the set of pairs already named also serves as
 * the line count, so clear() restores both.
 */
#include "online/RefusedPlayerNotices.h"

namespace vq::online {

std::optional<QString> RefusedPlayerNotices::lineFor(const QString &pID, Reason reason,
                                                     std::size_t limit)
{
    // The size test also bounds the set: with ten pairs stored, an eleventh is neither reported
    // nor remembered. One id refused for two reasons uses two of the ten.
    if (m_named.size() >= maxLines || m_named.contains({pID, reason}))
        return std::nullopt;
    m_named.insert({pID, reason});
    switch (reason) {
    case Reason::PlayerTableFull:
        return QStringLiteral("Player %1 cannot join: the player table is full (at most %2 entries).")
            .arg(pID, QString::number(limit));
    case Reason::HolePunchedAddressesFull:
        return QStringLiteral("Player %1 cannot connect directly: the hole-punched addresses are "
                              "full (at most %2).")
            .arg(pID, QString::number(limit));
    case Reason::OtherIdentity:
        return QStringLiteral("Player %1 is not announced on the direct path: it gave a nickname "
                              "or session other than the relay's.")
            .arg(pID);
    }
    return std::nullopt;
}

} // namespace vq::online
