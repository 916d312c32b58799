#pragma once

#include "online/RelayPackets.h"
#include "platform/UdpSocket.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vq::standin {

// A remote game client as a player runs it: it joins a hosted server through the relay's join
// port under a named identity, pings, starts its connection, exchanges game datagrams, types
// chat lines and commands, and talks: voice frames out, the hub's frames and voice notices in.
// Once the host punches a hole to it, it talks to the host directly: its identity first, then
// game data and voice.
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

    // A remote player is never on the relay's own address, which the host trusts as the relay.
    static inline const QString defaultBindAddress = QStringLiteral("127.0.0.2");

    // Binds to the address given (any port) and joins at relayHost:joinPort.
    GameClient(Identity identity, const QString &relayHost, quint16 joinPort,
               const QString &bindAddress = defaultBindAddress, QObject *parent = nullptr);

    bool isBound() const { return m_bound; }
    quint16 localPort() const { return m_socket.localPort(); }

    void join();
    // Asks the relay for the direct path; wentDirect() follows once the host has punched a hole.
    void askToGoDirect();
    // Gives up waiting for the direct path: a later hole punch is not taken.
    void stayOnTheRelay() { m_stayingOnTheRelay = true; }
    // The game's discovery ping and connection start (first bytes 0x01 and 0x05).
    void sendDiscoveryPing();
    void sendConnectionStart();
    // Any game datagram, on the current path.
    void sendGameDatagram(const QByteArray &datagram);
    // A chat line as typed, "/" starting a command: the game's text packet.
    void say(const QString &text);
    // Leaves the game: the game's disconnect.
    void quit();
    // One voice frame: its number, then 16 kHz mono signed 16-bit little-endian samples.
    void sendVoiceFrame(std::uint8_t number, const QByteArray &samples);

    // A voice datagram of the host: a frame of the hub, or a voice-on or voice-off notice.
    struct Voice
    {
        online::RelayPacketType type;
        QByteArray payload;
    };

    bool isDirect() const { return m_direct.has_value(); }
    const QList<QByteArray> &received() const { return m_received; }
    // How many of them came straight from the host.
    int receivedDirectly() const { return m_receivedDirectly; }
    // The text packets of the server, in order.
    const QStringList &chatLines() const { return m_chatLines; }
    // Whether a chat line holding the text came.
    bool heard(const QString &text) const;
    const QList<Voice> &voice() const { return m_voice; }

signals:
    void gameDatagramReceived(const QByteArray &datagram);
    void chatReceived(const QString &text);
    void voiceReceived(const GameClient::Voice &voice);
    void wentDirect();

private:
    struct Endpoint
    {
        QString host;
        quint16 port = 0;
    };

    void handleDatagram(const QByteArray &datagram, const QString &host, quint16 port);
    void receiveGameDatagram(const QByteArray &datagram);
    void receiveVoice(online::RelayPacketType type, const QByteArray &payload);
    void sendDirect(online::RelayPacketType type, const QByteArray &payload);
    // A datagram of the direct path: type, sender's user id, 0x01, payload.
    static std::optional<std::pair<char, QByteArray>> parseDirect(const QByteArray &datagram);

    Identity m_identity;
    Endpoint m_relay;
    bool m_stayingOnTheRelay = false;
    std::optional<Endpoint> m_direct;
    platform::UdpSocket m_socket;
    bool m_bound = false;
    QList<QByteArray> m_received;
    int m_receivedDirectly = 0;
    QStringList m_chatLines;
    QList<Voice> m_voice;
};

} // namespace vq::standin
