#include "online/PlayerTable.h"

#include <QStringBuilder>

namespace vq::online {

QString playerKey(const QString &pID, const QString &senderHost, std::uint16_t senderPort)
{
    // Built in one allocation: it is made for every datagram.
    return QStringLiteral("srvSocket:") % pID % QLatin1Char(':') % senderHost % QLatin1Char(':')
         % QString::number(senderPort);
}

} // namespace vq::online
