#pragma once

#include "online/RelayPackets.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vq::online {

// The senders whose datagrams the relay socket takes. The relay server, from any port, may
// send anything. An exact host and port that a hole-punch request named is a player talking
// directly: its game data, identity and voice are taken, only under the player id of that
// request, so it can neither speak for another player nor punch holes.
// At most a bounded number of addresses are punched at once; one silent too long is forgotten.
class RelaySenders
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    enum class Sender {
        Refused,
        RelayServer,
        HolePunched,
    };

    RelaySenders(const QString &relayHost, std::size_t holePunchedLimit);

    void setHolePunchedLimit(std::size_t limit) { m_holePunchedLimit = limit; }
    // Opens the address for the player's own datagrams; a later request for it names the player
    // anew. False, and nothing opened, when the bound is reached and the address is new.
    bool allowHolePunched(const QString &host, std::uint16_t port, const QString &pID, TimePoint now);
    // Who sent the datagram, or Refused when it is not taken; a punched address it comes from
    // counts as heard now.
    Sender admit(const QString &host, std::uint16_t port, const InboundRelayPacket &packet,
                 TimePoint now);
    void forgetSilent(TimePoint now, std::chrono::milliseconds silence);
    // Whether a punched address is open for the player id.
    bool holePunchedFor(const QString &pID) const;
    std::size_t holePunchedCount() const { return std::size_t(m_holePunched.size()); }

private:
    using Address = std::pair<QString, std::uint16_t>;
    struct Hole
    {
        QString pID;
        TimePoint lastHeard;
    };

    QString m_relayHost;
    std::size_t m_holePunchedLimit;
    QHash<Address, Hole> m_holePunched;
};

} // namespace vq::online
