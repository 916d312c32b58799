#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace vq::platform {
class UdpSocket;
}

namespace vq::host {

// Sends console commands, "stop" and the app's "+" messages to the hosted program, one
// datagram per message on a socket of its own, so no message waits behind another. Nothing
// comes back: a message sent while no program listens is lost.
class CommandPort : public QObject
{
    Q_OBJECT
public:
    explicit CommandPort(QObject *parent = nullptr);

    // Sends the text's UTF-8 bytes as they are; an empty text sends nothing.
    void sendConsoleCommand(const QString &text);
    void sendStop();

    // Sockets whose send has not reported yet.
    qsizetype pendingSendCount() const { return m_commandSockets.size(); }

private:
    void finishSend(platform::UdpSocket *socket);

    QList<platform::UdpSocket *> m_commandSockets; // owned as children
};

} // namespace vq::host
