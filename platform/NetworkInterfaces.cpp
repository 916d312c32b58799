/*
 * Looks up an IPv4 address of this machine by part of an interface's name.
 */
#include "platform/NetworkInterfaces.h"

#include <QNetworkInterface>

namespace vq::platform {

std::optional<InterfaceAddress> firstIPv4Interface(const QString &nameContains)
{
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        // The match is case-sensitive and may fall anywhere in the name: "tun" finds "tun0", and
        // an empty text matches every name.
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack)
            || !interface.name().contains(nameContains))
            continue;
        // A matching interface without an IPv4 address is passed over and the search goes on.
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return InterfaceAddress{interface.name(), entry.ip().toString(),
                                        entry.broadcast().toString()};
        }
    }
    return std::nullopt;
}

QString vpnAddress(const QString &vpnInterfaceName)
{
    const auto tunnel = firstIPv4Interface(vpnInterfaceName);
    return tunnel ? tunnel->address : QStringLiteral("127.0.0.1");
}

} // namespace vq::platform
