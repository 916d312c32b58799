#pragma once

#include <QJsonObject>

#include <cstddef>

namespace vq::online {

// How many player entries and hole-punched addresses the relay keeps at once; past either
// bound, datagrams from new ones are dropped.
struct RelayLimits
{
    std::size_t players = 0;
    std::size_t holePunchedAddresses = 0;
};

// The bounds for a server of the running configuration's "max-players" (the editor's largest
// value when it has none): room for every player seen both through the relay and directly,
// plus a margin for game clients that only ask for the server's status.
RelayLimits relayLimitsFor(const QJsonObject &configuration);

} // namespace vq::online
