#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class QSslCertificate;
class QSslKey;
class QWebSocket;
class QWebSocketServer;

namespace vq::standin {

// Stands in for the platform's push service: devices connect over a TLS WebSocket at "/device",
// say {"hello": token} and get {"token": token} back (a fresh 32-byte token when theirs is empty
// or unknown); payloads for a token go to its device at once as {"payload": ...}, or wait until
// it connects next and then go with "queued": true. Providers connect at "/provider?key=KEY"
// and send {"token": ..., "payload": ...}.
class PushService : public QObject
{
    Q_OBJECT
public:
    explicit PushService(QString providerKey, QObject *parent = nullptr);
    ~PushService() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, 0 on failure.
    quint16 listenTls(const QSslCertificate &certificate, const QSslKey &key, quint16 port = 0);

    void push(const QString &token, const QJsonObject &payload);
    QList<QJsonObject> waiting(const QString &token) const { return m_waiting.value(token); }
    bool isConnected(const QString &token) const { return m_devices.contains(token); }
    // Closes every device connection, as a restart of the service would.
    void dropDevices();

signals:
    void deviceRegistered(const QString &token);

private:
    void onConnection();
    void onDeviceMessage(QWebSocket *socket, const QString &message);
    void onProviderMessage(const QString &message);
    static void send(QWebSocket *socket, const QJsonObject &frame);

    QString m_providerKey;
    QWebSocketServer *m_server;
    QHash<QString, QWebSocket *> m_devices;
    QHash<QString, QList<QJsonObject>> m_waiting;
    QList<QString> m_tokens;
};

} // namespace vq::standin
