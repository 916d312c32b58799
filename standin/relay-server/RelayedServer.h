#pragma once

#include "platform/Sha256.h"
#include "platform/UdpSocket.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace vq::standin {

// One hosted server as the relay sees it: the relay port where the host's signed datagrams
// arrive, and the join port where remote game clients send theirs. Everything between the two
// is forwarded; forged host datagrams are dropped and counted.
class RelayedServer : public QObject
{
    Q_OBJECT
public:
    // A game client announces itself on the join port with "VQJOIN,<pID>,<nickname>,<session>"
    // before its game datagrams: the stand-in's way of knowing who a player is.
    static constexpr const char *joinPrefix = "VQJOIN,";
    // Voice travels between the join port and a game client as "VQVOICE," followed by the
    // relay's type byte and the payload: frames both ways, the host's voice notices to the
    // client. Anything else on the join port is game data.
    static constexpr const char *voicePrefix = "VQVOICE,";
    // A joined client asks for the direct path with "VQDIRECT": the relay then asks the host
    // to punch a hole to it.
    static constexpr const char *directRequest = "VQDIRECT";
    // A voice frame, or a voice-on or voice-off notice.
    static bool isVoiceType(int type);

    struct Client
    {
        QString pID;
        QString nickname;
        QString session;
        QString host;
        quint16 port = 0;
        bool identitySent = false;
    };

    // A datagram of the host that is not game data for a client: voice frames and notices
    // (also passed on to the client they name) and whatever the relay does not know.
    struct Notice
    {
        int type = 0;
        QString pID;
        QByteArray payload;
    };

    // Both ports on the relay's address; relay port 0 picks a free one.
    RelayedServer(const QString &address, QString signingSalt, quint16 relayPort,
                  QObject *parent = nullptr);

    bool isListening() const { return m_listening; }
    quint16 relayPort() const { return m_relaySocket.localPort(); }
    quint16 joinPort() const { return m_joinSocket.localPort(); }

    // Asks the host to punch a hole to the client of that player id. False without such a
    // client or before the host has announced itself.
    bool requestHolePunch(const QString &pID);

    int keepAlives() const { return m_keepAlives; }
    // Where the host's datagrams come from, once it has announced itself.
    std::optional<std::pair<QString, quint16>> hostEndpoint() const { return m_hostEndpoint; }
    int forgedPackets() const { return m_forged; }
    const QList<Notice> &notices() const { return m_notices; }
    const QList<Client> &clients() const { return m_clients; }

signals:
    void keepAliveReceived();

private:
    // Views into the datagram; the texts are UTF-8.
    struct SignedPacket
    {
        QByteArrayView pID;
        int type = 0;
        QByteArrayView userId;
        QByteArrayView payload;
    };

    static std::optional<SignedPacket> parseSigned(QByteArrayView datagram);
    void handleHostDatagram(const QByteArray &datagram, const QString &host, quint16 port);
    void handleClientDatagram(const QByteArray &datagram, const QString &host, quint16 port);
    void join(const QByteArray &datagram, const QString &host, quint16 port);
    void sendPendingIdentities();
    void sendToHost(int type, const QString &pID, const QByteArray &payload);
    void sendVoiceToClient(const Client &client, int type, const QByteArray &payload);
    bool isGenuine(QByteArrayView datagram);
    const Client *clientAt(const QString &host, quint16 port) const;
    const Client *clientOf(QAnyStringView pID) const;

    QByteArray m_signingSalt;
    platform::Sha256 m_sha256;
    platform::UdpSocket m_relaySocket;
    platform::UdpSocket m_joinSocket;
    bool m_listening = false;
    std::optional<std::pair<QString, quint16>> m_hostEndpoint;
    QList<Client> m_clients;
    QList<Notice> m_notices;
    int m_keepAlives = 0;
    int m_forged = 0;
};

} // namespace vq::standin
