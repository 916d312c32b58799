/*
 * Gives each message a fresh socket that stays in the pending list until it reports sent or not
 * sent; both reports end in finishSend.
 */
#include "host/CommandPort.h"

#include "host/HostedProgramContract.h"
#include "platform/UdpSocket.h"

namespace vq::host {

namespace {
constexpr long commandTag = 1;
}

CommandPort::CommandPort(QObject *parent)
    : QObject(parent)
{
}

void CommandPort::sendConsoleCommand(const QString &text)
{
    if (text.isEmpty())
        return;
    auto *socket = new platform::UdpSocket(this);
    m_commandSockets.append(socket);
    connect(socket, &platform::UdpSocket::sent, this, &CommandPort::finishSend);
    connect(socket, &platform::UdpSocket::notSent, this, &CommandPort::finishSend);
    socket->send(text.toUtf8(), QLatin1String(contract::commandHost), contract::commandPort,
                 commandTag);
}

void CommandPort::sendStop()
{
    sendConsoleCommand(QStringLiteral("stop\n"));
}

// A failed send is not reported to anyone: the message is simply lost, as with no listener.
void CommandPort::finishSend(platform::UdpSocket *socket)
{
    // Only a socket's first report finds it in the list, so a repeated one changes nothing.
    if (!m_commandSockets.removeOne(socket))
        return;
    socket->close();
    // The socket may still be emitting the signal that led here, so its deletion waits for the
    // event loop.
    socket->deleteLater();
}

} // namespace vq::host
