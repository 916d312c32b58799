/*
 * Passes JSON payloads from providers to devices over TLS WebSockets. onConnection sorts sockets
 * by URL path; a device can be reached only after its hello has entered it in m_devices under a
 * token, while a provider needs the right key. push drops payloads for tokens not in m_tokens,
 * sends to a connected device, or stores them in m_waiting until the next hello with that token.
 * All of this is held in memory, so tokens and waiting payloads end with the object.
 */
#include "standin/push-service/PushService.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslKey>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

namespace vq::standin {

namespace {

constexpr int tokenBytes = 32;

QString freshToken()
{
    QByteArray bytes(tokenBytes, Qt::Uninitialized);
    // fillRange counts 32-bit values, so 32 bytes take 8 of them. tokenBytes must stay a multiple
    // of 4, or the last bytes would remain uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), tokenBytes / 4);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QJsonObject frameOf(const QString &message)
{
    // Text that is not a JSON object gives an empty object, so callers meet missing keys instead
    // of an error.
    return QJsonDocument::fromJson(message.toUtf8()).object();
}

} // namespace

PushService::PushService(QString providerKey, QObject *parent)
    : QObject(parent), m_providerKey(std::move(providerKey)),
      m_server(new QWebSocketServer(QStringLiteral("varnoquill-standin-push"), QWebSocketServer::SecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &PushService::onConnection);
}

PushService::~PushService() = default;

quint16 PushService::listenTls(const QSslCertificate &certificate, const QSslKey &key, quint16 port)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    m_server->setSslConfiguration(configuration);
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return 0;
    return m_server->serverPort();
}

void PushService::onConnection()
{
    // Takes all pending connections, since more than one may be queued by the time this runs.
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        const QUrl url = socket->requestUrl();
        // Deletion is deferred to the event loop, so the pointer is still valid in the device
        // handler connected to the same signal.
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        if (url.path() == QLatin1String("/device")) {
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, socket](const QString &message) { onDeviceMessage(socket, message); });
            connect(socket, &QWebSocket::disconnected, this, [this, socket] {
                for (auto it = m_devices.begin(); it != m_devices.end();) {
                    // Compares the socket, not the token: one socket may have said hello under
                    // several tokens, and a token since taken over by a newer socket must keep its
                    // entry.
                    it = it.value() == socket ? m_devices.erase(it) : std::next(it);
                }
            });
        } else if (url.path() == QLatin1String("/provider") && !m_providerKey.isEmpty()
                   && QUrlQuery(url).queryItemValue(QStringLiteral("key")) == m_providerKey) {
            connect(socket, &QWebSocket::textMessageReceived, this, &PushService::onProviderMessage);
        } else {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        }
    }
}

void PushService::onDeviceMessage(QWebSocket *socket, const QString &message)
{
    const QJsonObject frame = frameOf(message);
    if (!frame.contains(QStringLiteral("hello")))
        return;
    QString token = frame.value(QStringLiteral("hello")).toString();
    if (!m_tokens.contains(token)) {
        token = freshToken();
        m_tokens.append(token);
    }
    // A second hello with the same token replaces the earlier socket. The token reply goes out
    // before any stored payload, so the device knows its token first.
    m_devices.insert(token, socket);
    send(socket, {{QStringLiteral("token"), token}});
    // take() removes the list as it returns it, so stored payloads are sent for one hello only.
    for (const QJsonObject &payload : m_waiting.take(token))
        send(socket, {{QStringLiteral("payload"), payload}, {QStringLiteral("queued"), true}});
    emit deviceRegistered(token);
}

void PushService::onProviderMessage(const QString &message)
{
    const QJsonObject frame = frameOf(message);
    push(frame.value(QStringLiteral("token")).toString(), frame.value(QStringLiteral("payload")).toObject());
}

void PushService::push(const QString &token, const QJsonObject &payload)
{
    if (!m_tokens.contains(token))
        return;
    if (QWebSocket *device = m_devices.value(token))
        send(device, {{QStringLiteral("payload"), payload}});
    else
        m_waiting[token].append(payload);
}

void PushService::dropDevices()
{
    for (QWebSocket *device : std::as_const(m_devices))
        device->close();
    // Cleared without waiting for the sockets to finish closing, so a payload pushed from now on
    // is stored for the next hello.
    m_devices.clear();
}

void PushService::send(QWebSocket *socket, const QJsonObject &frame)
{
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

} // namespace vq::standin
