#include "online/RelaySenders.h"

#include <QHostAddress>

#include <algorithm>

namespace vq::online {
namespace {

// One spelling per address, so that "::ffff:10.0.0.5" from a dual-stack socket matches the
// "10.0.0.5" a hole-punch request named. Text that is no address stays as it is.
QString canonicalHost(const QString &host)
{
    QHostAddress address(host);
    if (address.isNull())
        return host;
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}

// What a player sends of its own: never a hole-punch request, which only the relay may make.
bool isPlayersOwn(RelayPacketType type)
{
    switch (type) {
    case RelayPacketType::RelayData:
    case RelayPacketType::DirectData:
    case RelayPacketType::PlayerIdentity:
    case RelayPacketType::VoiceFrame:
        return true;
    default:
        return false;
    }
}

} // namespace

RelaySenders::RelaySenders(const QString &relayHost, std::size_t holePunchedLimit)
    : m_relayHost(canonicalHost(relayHost)), m_holePunchedLimit(holePunchedLimit)
{
}

bool RelaySenders::allowHolePunched(const QString &host, std::uint16_t port, const QString &pID,
                                    TimePoint now)
{
    const Address address{canonicalHost(host), port};
    const auto known = m_holePunched.find(address);
    if (known == m_holePunched.end()) {
        if (holePunchedCount() >= m_holePunchedLimit)
            return false;
        m_holePunched.insert(address, {pID, now});
        return true;
    }
    *known = {pID, now};
    return true;
}

RelaySenders::Sender RelaySenders::admit(const QString &host, std::uint16_t port,
                                         const InboundRelayPacket &packet, TimePoint now)
{
    // The relay's own datagrams come with its address as the socket spells it: no parsing.
    if (host == m_relayHost)
        return Sender::RelayServer;
    const QString sender = canonicalHost(host);
    if (sender == m_relayHost)
        return Sender::RelayServer;
    const auto hole = m_holePunched.find({sender, port});
    if (hole == m_holePunched.end() || !isPlayersOwn(packet.type) || packet.pID != hole->pID)
        return Sender::Refused;
    hole->lastHeard = now;
    return Sender::HolePunched;
}

void RelaySenders::forgetSilent(TimePoint now, std::chrono::milliseconds silence)
{
    m_holePunched.removeIf([&](const std::pair<const Address &, Hole &> &entry) {
        return now - entry.second.lastHeard >= silence;
    });
}

bool RelaySenders::holePunchedFor(const QString &pID) const
{
    return std::ranges::any_of(m_holePunched, [&pID](const Hole &hole) { return hole.pID == pID; });
}

} // namespace vq::online
