#pragma once

#include "platform/VpnTunnelProtocol.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <chrono>

namespace vq::standin {

// Stands in for the maker's VPN server on loopback: it speaks the tunnel conversation, admits
// an app that names the service's identity and proves the shared secret, and can be told to
// misbehave. An up tunnel is kept alive from this side too, and ends when the app falls silent.
class VpnService : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultBlip{200};

    explicit VpnService(QByteArray sharedSecret, QObject *parent = nullptr);

    // Listens on loopback; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // The remote identifier apps must name: "127.0.0.1:<port>" unless set.
    QString identity() const;
    void setIdentity(const QString &identity);
    int tunnelCount() const;
    // For the tunnels that come up from now on.
    void setKeepAlive(const platform::vpntunnel::KeepAlive &keepAlive);

    // Refuse every app from now on, whatever it proves.
    void setRefusingSecret(bool refusing);
    // End every tunnel.
    void dropTunnels();
    // Every tunnel reasserts for a moment, then is restored.
    void blip(std::chrono::milliseconds length = defaultBlip);
    // Unreachable: no connection is taken and every tunnel ends; reachable again: listens on the
    // same port.
    bool setReachable(bool reachable);

signals:
    void tunnelEstablished();
    void appRefused();

private:
    struct Session
    {
        QByteArray serviceNonce;
        bool up = false;
    };

    void admit();
    void handleMessage(platform::vpntunnel::Channel *channel, const QByteArray &word,
                       const QList<QByteArray> &arguments);
    void greet(platform::vpntunnel::Channel *channel, const QList<QByteArray> &arguments);
    void judge(platform::vpntunnel::Channel *channel, const QList<QByteArray> &arguments);
    void refuse(platform::vpntunnel::Channel *channel);
    void forget(platform::vpntunnel::Channel *channel);
    void sendToTunnels(const char *word);

    QByteArray m_sharedSecret;
    QString m_identity;
    QTcpServer m_server;
    quint16 m_port = 0;
    bool m_refusing = false;
    platform::vpntunnel::KeepAlive m_keepAlive;
    QHash<platform::vpntunnel::Channel *, Session> m_sessions;
};

} // namespace vq::standin
