#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace vq::platform {

// The preferences of the shared VPN manager: the IKEv2 profile with a shared secret.
struct VpnProfile
{
    QString serverAddress;
    QString remoteIdentifier;
    QString localIdentifier;
    QByteArray sharedSecretReference; // persistent reference of the keychain item
    bool extendedAuthentication = false;
    bool disconnectOnSleep = false;
    bool onDemand = false;
    QString localizedDescription;
    bool enabled = false;

    friend bool operator==(const VpnProfile &, const VpnProfile &) = default;
};

// The status of the tunnel, with the platform's numbering.
enum class VpnStatus {
    Invalid = 0,
    Disconnected = 1,
    Connecting = 2,
    Connected = 3,
    Reasserting = 4,
    Disconnecting = 5,
};

// The one VPN manager of the app: loads and saves its preferences (the profile), and starts and
// stops the tunnel. Completions run on the main thread; an empty error text means success.
class VpnManager : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const QString &error)>;

    using QObject::QObject;

    virtual void loadPreferences(Completion completion) = 0;
    virtual void savePreferences(Completion completion) = 0;

    // The profile as last loaded or set; an empty profile when none is installed.
    virtual VpnProfile profile() const = 0;
    virtual void setProfile(const VpnProfile &profile) = 0;

    virtual VpnStatus status() const = 0;
    // Starting reports its outcome through statusChanged; an empty text means it was accepted.
    virtual QString startTunnel() = 0;
    virtual void stopTunnel() = 0;

signals:
    void statusChanged();
};

} // namespace vq::platform
