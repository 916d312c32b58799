#include "online/RelaySenders.h"

#include <QHostAddress>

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

} // namespace

RelaySenders::RelaySenders(const QString &relayHost) : m_relayHost(canonicalHost(relayHost)) {}

void RelaySenders::allowHolePunched(const QString &host, std::uint16_t port)
{
    m_holePunched.insert({canonicalHost(host), port});
}

bool RelaySenders::accepts(const QString &host, std::uint16_t port) const
{
    const QString sender = canonicalHost(host);
    return sender == m_relayHost || m_holePunched.contains({sender, port});
}

} // namespace vq::online
