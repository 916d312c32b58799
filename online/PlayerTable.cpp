#include "online/PlayerTable.h"

namespace vq::online {

QString playerKey(const QString &pID, const QString &senderHost, std::uint16_t senderPort)
{
    // One pass over the pattern: a player id holding "%1" must stay as it is.
    return QStringLiteral("srvSocket:%1:%2:%3").arg(pID, senderHost, QString::number(senderPort));
}

} // namespace vq::online
