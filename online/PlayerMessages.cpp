/*
 * Formats the "|"-separated lines that announce or remove a player by local port; the builders
 * insert fields unchecked, so isPlayerMessageField has to be asked beforehand.
 */
#include "online/PlayerMessages.h"

#include "online/RelayPackets.h"

namespace vq::online {

QString newPlayerMessage(std::uint16_t localPort, const QString &pID, const QString &nickname,
                         const QString &sessionId, const std::optional<QString> &ownerUserId)
{
    const bool ownersClient = ownerUserId && !ownerUserId->isEmpty()
        && pID == ownClientPlayerId(*ownerUserId);
    const QString kind = ownersClient ? QStringLiteral("newAdminPlayer") : QStringLiteral("newSrvPlayer");
    // One arg call fills every place at once, so a nickname containing "%5" stays as typed.
    return QStringLiteral("+%1|%2|%3|%4|%5|")
        .arg(kind, QString::number(localPort), pID, nickname, sessionId);
}

bool isPlayerMessageField(const QString &field)
{
    return !field.contains(QLatin1Char('|')) && !field.contains(QLatin1Char('\n'))
        && !field.contains(QLatin1Char('\r'));
}

QString removePlayerMessage(std::uint16_t localPort)
{
    return QStringLiteral("+removePlayer|%1|").arg(localPort);
}

} // namespace vq::online
