#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QTcpSocket;

// The stand-in tunnel's conversation, spoken by the app's VPN backend and the stand-in VPN
// service. Both sides prove the shared secret without sending it:
//   app     -> HELLO <remote identifier> <local identifier> <app nonce>
//   service -> CHALLENGE <service nonce> <service proof of the app nonce>
//   app     -> PROOF <app proof of the service nonce>
//   service -> ACCEPTED | REFUSED
// and later, while the tunnel is up, REASSERTING and RESTORED. Nonces and proofs are hex text.
namespace vq::platform::vpntunnel {

inline constexpr char hello[] = "HELLO";
inline constexpr char challenge[] = "CHALLENGE";
inline constexpr char proofWord[] = "PROOF";
inline constexpr char accepted[] = "ACCEPTED";
inline constexpr char refused[] = "REFUSED";
inline constexpr char reasserting[] = "REASSERTING";
inline constexpr char restored[] = "RESTORED";

inline constexpr int nonceSize = 32;

// The service's address is "host" or "host:port"; without a port it listens on this one.
inline constexpr quint16 defaultPort = 4500;

struct ServiceAddress
{
    QString host;
    quint16 port = defaultPort;
};

std::optional<ServiceAddress> parseServiceAddress(const QString &address);

// Which side proves: each side's proof is bound to its role, so that neither side's answer can
// be replayed as the other's.
enum class Role { App, Service };

QByteArray newNonce();
QByteArray proof(Role role, const QByteArray &secret, const QByteArray &nonce);
bool proofMatches(const QByteArray &expected, const QByteArray &given);

// Carries one tunnel conversation over a socket: one message per line, words separated by
// single spaces. A peer that sends a line longer than a message can be is cut off.
class Channel : public QObject
{
    Q_OBJECT
public:
    // Takes over the socket.
    explicit Channel(QTcpSocket *socket, QObject *parent = nullptr);

    void send(const QByteArray &word, const QList<QByteArray> &arguments = {});
    // Ends the conversation from this side once what was sent has gone out.
    void close();

signals:
    void received(const QByteArray &word, const QList<QByteArray> &arguments);
    // The conversation ended without close(): the peer closed it, it failed, or was cut off.
    void ended();

private:
    void readMessages();
    void fail();

    QTcpSocket *m_socket; // owned as a child
    bool m_ended = false;
};

} // namespace vq::platform::vpntunnel
