#pragma once

#include <QString>

#include <optional>

namespace vq::platform {

struct InterfaceAddress
{
    QString interfaceName;
    QString address;   // dotted decimal
    QString broadcast; // dotted decimal, empty when the interface has none
};

// The IPv4 address of the first interface that is not a loopback and whose name contains the
// given text; none when there is no such interface.
std::optional<InterfaceAddress> firstIPv4Interface(const QString &nameContains);

// The address of the VPN tunnel: that of the interface the maker's settings name, or
// "127.0.0.1" when there is none.
QString vpnAddress(const QString &vpnInterfaceName);

} // namespace vq::platform
