#pragma once

#include <QByteArray>
#include <QFlags>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace vq::platform {

// The platform's remote notifications: registration of the notification types, the device
// token, the payloads delivered, the payload that was waiting when the app launched, and the
// application icon badge, which the layer keeps. Lives on the main thread; every signal comes
// there.
class RemoteNotifications : public QObject
{
    Q_OBJECT
public:
    enum Type { Badge = 0x1, Sound = 0x2, Alert = 0x4 };
    Q_DECLARE_FLAGS(Types, Type)

    using QObject::QObject;

    // Asks for these types; didRegisterUserNotificationSettings answers with those allowed.
    virtual void registerUserNotificationSettings(Types types) = 0;
    virtual void registerForRemoteNotifications() = 0;
    // The types the owner allows the app (none: the owner switched notifications off).
    virtual Types allowedTypes() const = 0;
    virtual void cancelAllLocalNotifications() {}

    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int number);

signals:
    void didRegisterUserNotificationSettings(vq::platform::RemoteNotifications::Types allowed);
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token);
    void didFailToRegisterForRemoteNotificationsWithError(const QString &error);
    void didReceiveRemoteNotification(const QJsonObject &payload);
    // A payload that waited for the app while it was not running: the launch payload.
    void launchedWithRemoteNotification(const QJsonObject &payload);
    void applicationIconBadgeNumberChanged(int number);

private:
    int m_badge = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RemoteNotifications::Types)

} // namespace vq::platform
