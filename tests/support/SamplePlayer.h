#pragma once

#include <QByteArray>
#include <QString>
#include <QUdpSocket>

namespace vq::test {

// A player of the sample program on this machine, talking to its game port directly: the
// connection start makes it known as "guest<port>"; text packets carry its commands and the
// server's answers.
class SamplePlayer
{
public:
    SamplePlayer();

    QString nickname() const;
    // Sends "/" and the command.
    void command(const QByteArray &text);
    // Waits for an answer holding `text`.
    bool hears(const QByteArray &text, int waitMs);

private:
    void send(const QByteArray &datagram);

    QUdpSocket m_socket;
};

} // namespace vq::test
