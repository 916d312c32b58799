#pragma once

#include "platform/UdpSocket.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace vq::standin {

// A remote game client as a player runs it: it joins a hosted server through the relay's join
// port under a named identity, pings, starts its connection and exchanges game datagrams.
// Once the host punches a hole to it, it talks to the host directly.
class GameClient : public QObject
{
    Q_OBJECT
public:
    struct Identity
    {
        QString pID;
        QString nickname;
        QString session;
    };

    // Binds to the address given (any port) and joins at relayHost:joinPort.
    GameClient(Identity identity, const QString &relayHost, quint16 joinPort,
               const QString &bindAddress = QStringLiteral("127.0.0.1"), QObject *parent = nullptr);

    bool isBound() const { return m_bound; }
    quint16 localPort() const { return m_socket.localPort(); }

    void join();
    // The game's discovery ping and connection start (first bytes 0x01 and 0x05).
    void sendDiscoveryPing();
    void sendConnectionStart();
    // Any game datagram, on the current path.
    void sendGameDatagram(const QByteArray &datagram);

    bool isDirect() const { return m_direct.has_value(); }
    const QList<QByteArray> &received() const { return m_received; }
    // How many of them came straight from the host.
    int receivedDirectly() const { return m_receivedDirectly; }

signals:
    void gameDatagramReceived(const QByteArray &datagram);
    void wentDirect();

private:
    struct Endpoint
    {
        QString host;
        quint16 port = 0;
    };

    void handleDatagram(const QByteArray &datagram, const QString &host, quint16 port);
    // A datagram of the direct path: type, sender's user id, 0x01, payload.
    static std::optional<std::pair<char, QByteArray>> parseDirect(const QByteArray &datagram);

    Identity m_identity;
    Endpoint m_relay;
    std::optional<Endpoint> m_direct;
    platform::UdpSocket m_socket;
    bool m_bound = false;
    QList<QByteArray> m_received;
    int m_receivedDirectly = 0;
};

} // namespace vq::standin
