/*
 * Sends JSON frames to the push service over one WebSocket that is opened on demand. push puts
 * each frame into m_pending first; flush then empties that list, either at once or when the
 * connected signal arrives.
 */
#include "standin/push-service/PushProvider.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebSocket>

namespace vq::standin {

PushProvider::PushProvider(const QString &host, const QString &providerKey, QObject *parent)
    : QObject(parent), m_url(QStringLiteral("wss://") + host + QStringLiteral("/provider")),
      m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
{
    m_url.setQuery(QUrlQuery{{QStringLiteral("key"), providerKey}});
    connect(m_socket, &QWebSocket::connected, this, &PushProvider::flush);
}

void PushProvider::push(const QString &token, const QJsonObject &payload)
{
    m_pending.append({{QStringLiteral("token"), token}, {QStringLiteral("payload"), payload}});
    // While a connection is being made, the frame just waits. If the attempt fails, the frames
    // stay queued and the next push opens the socket again.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        flush();
    else if (m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->open(m_url);
}

void PushProvider::flush()
{
    for (const QJsonObject &frame : std::exchange(m_pending, {}))
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

} // namespace vq::standin
