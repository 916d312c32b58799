/*
 * Plays a client of the game server over loopback UDP: the constructor announces it, command()
 * sends text and hears() searches the replies.
 */
#include "tests/support/SamplePlayer.h"

#include "host/HostedProgramContract.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>

namespace vq::test {

namespace {

const char textPacket = '\x09';

} // namespace

SamplePlayer::SamplePlayer()
{
    // Bound before the first send, since the nickname is built from this port.
    m_socket.bind(QHostAddress::LocalHost, 0);
    send(QByteArray("\x05", 1) + QByteArray::fromHex("00ffff00fefefefefdfdfdfd12345678")
         + QByteArray(8, '\0'));
}

QString SamplePlayer::nickname() const
{
    return QStringLiteral("guest%1").arg(m_socket.localPort());
}

void SamplePlayer::command(const QByteArray &text)
{
    // The parentheses matter: adding the two chars first would give an integer sum.
    send(textPacket + ('/' + text));
}

bool SamplePlayer::hears(const QByteArray &text, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    // Queued datagrams come first, as waitForReadyRead() reports only new arrivals. Those that
    // don't match are dropped, so ask for answers in the order they arrive.
    while (m_socket.hasPendingDatagrams()
           || m_socket.waitForReadyRead(int(deadline.remainingTime()))) {
        const QByteArray datagram = m_socket.receiveDatagram().data();
        if (datagram.startsWith(textPacket) && datagram.contains(text))
            return true;
    }
    return false;
}

void SamplePlayer::send(const QByteArray &datagram)
{
    m_socket.writeDatagram(datagram, QHostAddress::LocalHost, host::contract::gamePort);
}

} // namespace vq::test
