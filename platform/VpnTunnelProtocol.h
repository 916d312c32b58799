#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QTcpSocket;

// The stand-in tunnel's conversation, spoken by the app's VPN backend and the stand-in VPN
// service. Both sides prove the shared secret without sending it:
//   app     -> HELLO <remote identifier> <local identifier> <app nonce>
//   service -> CHALLENGE <service nonce> <service proof of the app nonce>
//   app     -> PROOF <app proof of the service nonce>
//   service -> ACCEPTED | REFUSED
// and later, while the tunnel is up, REASSERTING and RESTORED. Nonces and proofs are hex text.
// While the tunnel is up each side sends KEEPALIVE when it has sent nothing else for a while, so
// that either side can tell a dead peer from an idle one.
namespace vq::platform::vpntunnel {

inline constexpr char hello[] = "HELLO";
inline constexpr char challenge[] = "CHALLENGE";
inline constexpr char proofWord[] = "PROOF";
inline constexpr char accepted[] = "ACCEPTED";
inline constexpr char refused[] = "REFUSED";
inline constexpr char reasserting[] = "REASSERTING";
inline constexpr char restored[] = "RESTORED";
inline constexpr char keepAliveWord[] = "KEEPALIVE";

inline constexpr int nonceSize = 32;

// The service's address is "host" or "host:port"; without a port it listens on this one.
inline constexpr quint16 defaultPort = 4500;

struct ServiceAddress
{
    QString host;
    quint16 port = defaultPort;
};

std::optional<ServiceAddress> parseServiceAddress(const QString &address);

// How an up tunnel is kept alive: a keep-alive goes out after `interval` without sending, and
// the peer counts as dead after `timeout` without hearing from it.
struct KeepAlive
{
    std::chrono::milliseconds interval{5000};
    std::chrono::milliseconds timeout{15000};
};

// Which side proves: each side's proof is bound to its role, so that neither side's answer can
// be replayed as the other's.
enum class Role { App, Service };

QByteArray newNonce();
QByteArray proof(Role role, const QByteArray &secret, const QByteArray &nonce);
bool proofMatches(const QByteArray &expected, const QByteArray &given);

// Carries one tunnel conversation over a socket: one message per line, words separated by
// single spaces. A peer that sends a line longer than a message can be is cut off. Keep-alives
// are taken here and never reported as received.
class Channel : public QObject
{
    Q_OBJECT
public:
    // Takes over the socket.
    explicit Channel(QTcpSocket *socket, QObject *parent = nullptr);

    void send(const QByteArray &word, const QList<QByteArray> &arguments = {});
    // Ends the conversation from this side once what was sent has gone out.
    void close();
    // The conversation ends (ended) when the peer sends nothing for `limit` from now on.
    void endWhenSilentFor(std::chrono::milliseconds limit);
    // Keeps the conversation alive from this side, and ends it when the peer stops doing so.
    void keepAlive(const KeepAlive &keepAlive);

signals:
    void received(const QByteArray &word, const QList<QByteArray> &arguments);
    // The conversation ended without close(): the peer closed it, it failed, or was cut off.
    void ended();

private:
    void readMessages();
    void fail();
    void stopTimers();

    QTcpSocket *m_socket; // owned as a child
    bool m_ended = false;
    QTimer m_silence;   // runs out when the peer has been silent too long
    QTimer m_keepAlive; // runs out when this side has been silent long enough
};

} // namespace vq::platform::vpntunnel
