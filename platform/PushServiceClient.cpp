/*
 * Keeps a WebSocket to the push service for as long as registration is wanted and turns its JSON
 * frames into the RemoteNotifications signals. registerForRemoteNotifications opens the socket,
 * onConnected sends the stored token, and onMessage stores a new token or delivers a payload.
 * onDisconnected arms the single-shot m_retry timer, which leads back to connectToService.
 */
#include "platform/PushServiceClient.h"

#include "platform/AppPaths.h"

#include <QJsonDocument>
#include <QSettings>
#include <QWebSocket>

namespace vq::platform {

namespace {

const QString tokenKey = QStringLiteral("deviceToken");
const QString allowKey = QStringLiteral("allowNotifications");

} // namespace

PushServiceClient::PushServiceClient(const QString &host, const QSslConfiguration &tls,
                                     std::unique_ptr<QSettings> settings, QObject *parent)
    : RemoteNotifications(parent),
      m_url(QStringLiteral("wss://") + host + QStringLiteral("/device")),
      m_settings(std::move(settings)),
      m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
{
    m_socket->setSslConfiguration(tls);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &PushServiceClient::connectToService);
    connect(m_socket, &QWebSocket::connected, this, &PushServiceClient::onConnected);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &PushServiceClient::onMessage);
    connect(m_socket, &QWebSocket::disconnected, this, &PushServiceClient::onDisconnected);
}

PushServiceClient::~PushServiceClient()
{
    // abort() can emit disconnected, so the connections go first; otherwise onDisconnected could
    // run during destruction and arm the retry timer.
    m_wanted = false;
    m_socket->disconnect(this);
    m_socket->abort();
}

std::unique_ptr<QSettings> PushServiceClient::openSettings()
{
    return std::make_unique<QSettings>(AppPaths::configPath() + QStringLiteral("/remote-notifications.ini"),
                                       QSettings::IniFormat);
}

void PushServiceClient::registerUserNotificationSettings(Types types)
{
    m_requested = types;
    const Types allowed = allowedTypes();
    // Queued, so the answer arrives after this call has returned; the allowed types are those
    // computed above, even if the setting changes meanwhile.
    QMetaObject::invokeMethod(this, [this, allowed] { emit didRegisterUserNotificationSettings(allowed); },
                              Qt::QueuedConnection);
}

PushServiceClient::Types PushServiceClient::allowedTypes() const
{
    // All or nothing: the requested types or none. Before the first registration m_requested is
    // empty, so the result is none either way.
    return m_settings->value(allowKey, true).toBool() ? m_requested : Types();
}

void PushServiceClient::registerForRemoteNotifications()
{
    if (m_wanted)
        return;
    m_wanted = true;
    connectToService();
}

void PushServiceClient::connectToService()
{
    // m_url is set only in the constructor, so an invalid address is reported without arming a
    // retry.
    if (!m_wanted || !m_url.isValid()) {
        if (m_wanted)
            emit didFailToRegisterForRemoteNotificationsWithError(QStringLiteral("no push service address"));
        return;
    }
    m_socket->open(m_url);
}

void PushServiceClient::onConnected()
{
    m_retryMs = firstRetryMs;
    const QJsonObject hello{{QStringLiteral("hello"), m_settings->value(tokenKey).toString()}};
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(hello).toJson(QJsonDocument::Compact)));
}

void PushServiceClient::onMessage(const QString &message)
{
    // Text that is not a JSON object gives an empty object, which fails both checks below and is
    // ignored.
    const QJsonObject frame = QJsonDocument::fromJson(message.toUtf8()).object();
    if (const QString token = frame.value(QStringLiteral("token")).toString(); !token.isEmpty()) {
        const QByteArray bytes = QByteArray::fromHex(token.toLatin1());
        if (bytes.isEmpty())
            return;
        // The settings keep the token as hex text while the signal carries the decoded bytes:
        // "0aff" becomes two bytes.
        m_tokenGiven = true;
        m_settings->setValue(tokenKey, token);
        m_settings->sync();
        emit didRegisterForRemoteNotificationsWithDeviceToken(bytes);
        return;
    }
    if (!frame.value(QStringLiteral("payload")).isObject())
        return;
    const QJsonObject payload = frame.value(QStringLiteral("payload")).toObject();
    const QJsonValue badge = payload.value(QStringLiteral("aps")).toObject().value(QStringLiteral("badge"));
    // A payload without a numeric badge leaves the badge alone. It is set before the payload
    // signal, so receivers already see the new number.
    if (badge.isDouble())
        setApplicationIconBadgeNumber(badge.toInt());
    if (m_firstConnection && frame.value(QStringLiteral("queued")).toBool())
        emit launchedWithRemoteNotification(payload);
    else
        emit didReceiveRemoteNotification(payload);
}

void PushServiceClient::onDisconnected()
{
    // Payloads held for the device count as launch payloads until the first handover is over.
    if (m_tokenGiven)
        m_firstConnection = false;
    if (!m_wanted)
        return;
    // Without a token yet the registration failed; the client tries again all the same.
    if (m_settings->value(tokenKey).toString().isEmpty())
        emit didFailToRegisterForRemoteNotificationsWithError(m_socket->errorString());
    // The pause doubles after each drop: 1000, 2000, 4000 and so on to 32000 ms, then 60000
    // instead of 64000. onConnected sets it back to 1000.
    m_retry.start(m_retryMs);
    m_retryMs = std::min(m_retryMs * 2, longestRetryMs);
}

} // namespace vq::platform
