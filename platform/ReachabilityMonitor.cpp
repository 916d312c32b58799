/*
 * Probes one host and port in a repeating cycle: probe() opens a TCP connection, its success,
 * error or timeout reaches settle(), and settle() drops the socket and arms the timer for the next
 * probe.
 */
#include "platform/ReachabilityMonitor.h"

#include <QTcpSocket>

namespace vq::platform {

ReachabilityMonitor::ReachabilityMonitor(QString host, quint16 port,
                                         std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_port(port)
{
    m_nextProbe.setSingleShot(true);
    m_nextProbe.setInterval(interval);
    connect(&m_nextProbe, &QTimer::timeout, this, &ReachabilityMonitor::probe);
    // A host that does not answer within the interval counts as unreachable.
    m_probeTimeout.setSingleShot(true);
    m_probeTimeout.setInterval(interval);
    connect(&m_probeTimeout, &QTimer::timeout, this, [this] { settle(false); });
}

void ReachabilityMonitor::startNotifier()
{
    if (!m_probe && !m_nextProbe.isActive())
        probe();
}

bool ReachabilityMonitor::isReachable() const
{
    return m_reachable.value_or(false);
}

void ReachabilityMonitor::probe()
{
    m_probe = new QTcpSocket(this);
    connect(m_probe, &QTcpSocket::connected, this, [this] { settle(true); });
    connect(m_probe, &QTcpSocket::errorOccurred, this, [this] { settle(false); });
    m_probeTimeout.start();
    m_probe->connectToHost(m_host, m_port);
}

void ReachabilityMonitor::settle(bool reachable)
{
    m_probeTimeout.stop();
    if (m_probe) {
        // Disconnected before abort() so that the old socket cannot settle the probe twice;
        // deletion waits because this may run inside one of its signals.
        m_probe->disconnect(this);
        m_probe->abort();
        m_probe->deleteLater();
    }
    m_nextProbe.start();
    // An empty optional equals neither true nor false, so even a first finding of false is
    // announced.
    if (m_reachable == reachable)
        return;
    m_reachable = reachable;
    emit reachabilityChanged(this);
}

} // namespace vq::platform
