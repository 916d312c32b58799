#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QTcpSocket;

namespace vq::platform {

// Watches whether a host can be reached, by trying a connection to one of its ports now and
// then, and announces each change, the first finding included, with itself as the sender.
class ReachabilityMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultInterval{2000};

    ReachabilityMonitor(QString host, quint16 port,
                        std::chrono::milliseconds interval = defaultInterval,
                        QObject *parent = nullptr);

    void startNotifier();
    // False until the first finding.
    bool isReachable() const;

signals:
    void reachabilityChanged(vq::platform::ReachabilityMonitor *monitor);

private:
    void probe();
    void settle(bool reachable);

    QString m_host;
    quint16 m_port;
    QTimer m_nextProbe;
    QTimer m_probeTimeout;
    QPointer<QTcpSocket> m_probe;
    std::optional<bool> m_reachable;
};

} // namespace vq::platform
