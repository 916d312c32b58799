/*
 * Parses the service address, makes and compares the proofs, and carries messages as lines over a
 * socket. In Channel, close() ends the conversation quietly, while fail() aborts it and emits
 * ended. Whichever comes first sets m_ended, which turns later calls into no-ops.
 */
#include "platform/VpnTunnelProtocol.h"

#include <QMessageAuthenticationCode>
#include <QTcpSocket>
#include <QUrl>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace vq::platform::vpntunnel {

namespace {

constexpr qint64 maxLineLength = 512;

QByteArray roleLabel(Role role)
{
    return role == Role::App ? QByteArrayLiteral("app:") : QByteArrayLiteral("service:");
}

} // namespace

std::optional<ServiceAddress> parseServiceAddress(const QString &address)
{
    // The leading "//" makes the text parse as host and port; without it, "vpn:4500" would be read
    // as scheme "vpn".
    const QUrl url(QStringLiteral("//") + address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty())
        return std::nullopt;
    return ServiceAddress{url.host(), quint16(url.port(defaultPort))};
}

QByteArray newNonce()
{
    QByteArray nonce(nonceSize, '\0');
    // On failure the buffer may still be all zeros, a predictable nonce, so no nonce is returned.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), nonceSize) != 1)
        throw std::runtime_error("no secure random bytes");
    return nonce;
}

QByteArray proof(Role role, const QByteArray &secret, const QByteArray &nonce)
{
    return QMessageAuthenticationCode::hash(roleLabel(role) + nonce, secret,
                                            QCryptographicHash::Sha256);
}

bool proofMatches(const QByteArray &expected, const QByteArray &given)
{
    // Sizes are compared first because CRYPTO_memcmp reads the same count from both; its time does
    // not depend on where they differ.
    return expected.size() == given.size()
           && CRYPTO_memcmp(expected.constData(), given.constData(), size_t(given.size())) == 0;
}

Channel::Channel(QTcpSocket *socket, QObject *parent)
    : QObject(parent), m_socket(socket)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &Channel::readMessages);
    connect(socket, &QTcpSocket::disconnected, this, &Channel::fail);
    connect(socket, &QTcpSocket::errorOccurred, this, &Channel::fail);
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, &Channel::fail);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] { send(keepAliveWord); });
}

void Channel::send(const QByteArray &word, const QList<QByteArray> &arguments)
{
    if (m_ended)
        return;
    QByteArray line = word;
    for (const QByteArray &argument : arguments)
        line += ' ' + argument;
    m_socket->write(line + '\n');
    // Starts the interval over, so a keep-alive goes out only after a full interval without
    // sending.
    if (m_keepAlive.isActive())
        m_keepAlive.start();
}

void Channel::close()
{
    if (m_ended)
        return;
    // Set before disconnecting, as the socket's disconnected signal would otherwise make fail()
    // emit ended.
    m_ended = true;
    stopTimers();
    m_socket->flush();
    m_socket->disconnectFromHost();
}

void Channel::endWhenSilentFor(std::chrono::milliseconds limit)
{
    if (!m_ended)
        m_silence.start(limit);
}

void Channel::keepAlive(const KeepAlive &keepAlive)
{
    if (m_ended)
        return;
    m_keepAlive.start(keepAlive.interval);
    endWhenSilentFor(keepAlive.timeout);
}

void Channel::stopTimers()
{
    m_silence.stop();
    m_keepAlive.stop();
}

void Channel::readMessages()
{
    // Checked on each pass, since a slot of received may close the channel.
    while (!m_ended && m_socket->canReadLine()) {
        // Reads up to 512 bytes plus the newline; a longer line comes back without its newline and
        // fails.
        const QByteArray line = m_socket->readLine(maxLineLength + 1);
        if (!line.endsWith('\n')) {
            fail();
            return;
        }
        if (m_silence.isActive())
            m_silence.start();
        QList<QByteArray> words = line.chopped(1).split(' ');
        const QByteArray word = words.takeFirst();
        if (word != keepAliveWord)
            emit received(word, words);
    }
    // Stops a peer that never sends a newline from filling the buffer without end.
    if (!m_ended && m_socket->bytesAvailable() > maxLineLength)
        fail();
}

void Channel::fail()
{
    if (m_ended)
        return;
    // abort() can emit disconnected at once and re-enter here; the flag keeps ended to a single
    // signal.
    m_ended = true;
    stopTimers();
    m_socket->abort();
    emit ended();
}

} // namespace vq::platform::vpntunnel
