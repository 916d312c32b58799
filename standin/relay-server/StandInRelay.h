#pragma once

#include "platform/UdpSocket.h"
#include "standin/relay-server/RelayedServer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace vq::platform {
class MakerSettings;
}

namespace vq::standin {

// Where the relay listens and the secrets it shares with the app: the maker's settings.
struct RelayServerSettings
{
    QString address; // relayServerAddress
    QString signingSalt;
    QString controlPassword;

    static RelayServerSettings of(const platform::MakerSettings &settings);
};

// The stand-in of the maker's relay server: gives each listed server a relay port of its own,
// relays its remote players, keeps the control and channel datagrams it is sent, and answers
// the hosting requests of the account service.
class StandInRelay : public QObject
{
    Q_OBJECT
public:
    struct ControlRecord
    {
        QString message;
        bool genuine = false; // the digest matched the control password
    };

    explicit StandInRelay(RelayServerSettings settings, QObject *parent = nullptr);

    // The relay's control and channel ports (1025 and 1027 by default); port 0 picks a free one.
    bool listenControlPorts(quint16 controlPort, quint16 channelPort);
    quint16 controlPort() const { return m_controlSocket.localPort(); }
    quint16 channelPort() const { return m_channelSocket.localPort(); }
    // The relay of servers that run without a listing (port 60000 by default).
    RelayedServer *openUnlistedRelay(quint16 port);

    // The account service's hosting requests; each answers the reply's data.
    QString insertServer(const QMap<QString, QString> &parameters);
    QString startServerIp(const QMap<QString, QString> &parameters);
    QString ping(const QMap<QString, QString> &parameters);
    QString deleteServer(const QMap<QString, QString> &parameters);

    // From now on "ping" answers "BANNED" for this player id.
    void ban(const QString &playerId) { m_banned.insert(playerId, true); }

    // The server listed for a player id; null when none.
    RelayedServer *server(const QString &playerId) const;
    RelayedServer *unlistedRelay() const { return m_unlisted.get(); }
    const QHash<QString, QMap<QString, QString>> &ipHosting() const { return m_ipHosting; }
    const QList<ControlRecord> &controlMessages() const { return m_controlMessages; }
    const QList<QByteArray> &channelDatagrams() const { return m_channelDatagrams; }

signals:
    void listed(const QString &playerId, quint16 relayPort);
    void unlisted(const QString &playerId);

private:
    void recordControlMessage(const QByteArray &datagram);

    RelayServerSettings m_settings;
    platform::UdpSocket m_controlSocket;
    platform::UdpSocket m_channelSocket;
    std::map<QString, std::unique_ptr<RelayedServer>> m_servers;
    std::unique_ptr<RelayedServer> m_unlisted;
    QHash<QString, bool> m_banned;
    QHash<QString, QMap<QString, QString>> m_ipHosting;
    QList<ControlRecord> m_controlMessages;
    QList<QByteArray> m_channelDatagrams;
    int m_listingCount = 0;
};

} // namespace vq::standin
