#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>

class QWebSocket;

namespace vq::standin {

// A provider's connection to the push service: the stand-in account service hands the payloads
// of friend events over through it. Payloads wait while the connection is being made.
class PushProvider : public QObject
{
    Q_OBJECT
public:
    PushProvider(const QString &host, const QString &providerKey, QObject *parent = nullptr);

    void push(const QString &token, const QJsonObject &payload);

private:
    void flush();

    QUrl m_url;
    QWebSocket *m_socket;
    QList<QJsonObject> m_pending;
};

} // namespace vq::standin
