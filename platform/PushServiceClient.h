#pragma once

#include "platform/RemoteNotifications.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <memory>

#include <QSettings>
class QWebSocket;

namespace vq::platform {

// Remote notifications from the push service over a TLS WebSocket. The device token the service
// gives is kept between runs, so that the payloads the service held for it while the app was not
// running are handed over at the next connection; those of the first connection are the launch
// payloads. The connection comes back with growing pauses after it drops. Which types the owner
// allows is the layer's setting "allowNotifications" (on unless switched off).
//
// The service speaks JSON text frames: the client says {"hello": token}, where the token is empty
// the first time; the service answers {"token": token} and then sends {"payload": object} frames,
// with "queued": true on those it held.
class PushServiceClient : public RemoteNotifications
{
    Q_OBJECT
public:
    static constexpr int firstRetryMs = 1'000;
    static constexpr int longestRetryMs = 60'000;

    // `host`: "host" or "host:port"; `settings`: where the token and the owner's choice live.
    PushServiceClient(const QString &host, const QSslConfiguration &tls, std::unique_ptr<QSettings> settings,
                      QObject *parent = nullptr);
    ~PushServiceClient() override;

    void registerUserNotificationSettings(Types types) override;
    void registerForRemoteNotifications() override;
    Types allowedTypes() const override;

    // The layer's own settings file beside the app's configuration.
    static std::unique_ptr<QSettings> openSettings();

private:
    void connectToService();
    void onConnected();
    void onMessage(const QString &message);
    void onDisconnected();

    QUrl m_url;
    std::unique_ptr<QSettings> m_settings;
    QWebSocket *m_socket;
    QTimer m_retry;
    int m_retryMs = firstRetryMs;
    bool m_wanted = false;
    bool m_firstConnection = true;
    bool m_tokenGiven = false;
    Types m_requested;
};

} // namespace vq::platform
