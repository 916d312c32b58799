#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>

#include <optional>
#include <vector>

namespace vq::platform {

// A UDP socket on the main thread's event loop that reports the way the app's protocols expect:
// every send later reports sent or not sent with its tag, each received datagram comes with the
// sender's host text and port, and closing is reported once. Datagrams are handed on only after
// beginReceiving(). At most receiveBatch datagrams are read per event-loop turn, the rest on the
// turns after, so that a flood cannot starve the event loop. The sends of one turn go out
// together on the next, in order.
class UdpSocket : public QObject
{
    Q_OBJECT
public:
    static constexpr int receiveBatch = 32;

    explicit UdpSocket(QObject *parent = nullptr);

    bool bind(const QHostAddress &address = QHostAddress::Any, quint16 port = 0,
              QAbstractSocket::BindMode mode = QAbstractSocket::DefaultForPlatform);
    // Fixes the peer: send(data, tag) goes there and datagrams from anyone else are dropped.
    void connectToPeer(const QHostAddress &address, quint16 port);
    void beginReceiving();

    void send(const QByteArray &data, const QString &host, quint16 port, long tag);
    void send(const QByteArray &data, long tag);
    void close();

    bool isClosed() const { return m_closed; }
    quint16 localPort() const;

signals:
    void received(vq::platform::UdpSocket *socket, const QByteArray &data, const QString &host,
                  quint16 port);
    void sent(vq::platform::UdpSocket *socket, long tag);
    void notSent(vq::platform::UdpSocket *socket, long tag, const QString &error);
    void closed(vq::platform::UdpSocket *socket);

private:
    struct Peer
    {
        QHostAddress address;
        quint16 port = 0;
    };
    struct PendingSend
    {
        QByteArray data;
        QHostAddress address;
        quint16 port;
        long tag;
    };
    // The last conversion of a host text or address: a socket mostly talks to one peer, and
    // parsing or spelling an address for every datagram costs more than sending it.
    template <typename From, typename To>
    struct LastConversion
    {
        From from;
        To to;
    };

    void deliverPendingDatagrams();
    void queueSend(const QByteArray &data, const QHostAddress &address, quint16 port, long tag);
    void sendPending();
    void sendNow(const PendingSend &send);
    const QHostAddress &addressOf(const QString &host);
    const QString &textOf(const QHostAddress &sender);

    QUdpSocket m_socket;
    std::optional<Peer> m_peer;
    std::vector<PendingSend> m_pendingSends;
    LastConversion<QString, QHostAddress> m_lastDestination;
    LastConversion<QHostAddress, QString> m_lastSender;
    bool m_receiving = false;
    bool m_closed = false;
};

} // namespace vq::platform
