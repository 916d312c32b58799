#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace vq::worlds {

// The reply of an account API request: its data, its body, and whether it failed to arrive.
using WorldRequestReply = std::function<void(const QString &data, const QByteArray &raw, bool failed)>;

// What the world download asks of the central controller. Every call comes on the main thread.
class WorldDownloadHost
{
public:
    virtual ~WorldDownloadHost() = default;

    // The signed-in account's user id; empty while nobody is signed in.
    virtual QString signedInUserId() = 0;
    // An account API request; the reply comes on the main thread, or never for a refusal.
    virtual void sendServerRequest(const QString &name, const QVariantMap &parameters,
                                   WorldRequestReply reply) = 0;
    // The URL of a request signed as the account API signs its own, and whom to trust for it.
    virtual QUrl signedUrl(const QString &name, const QVariantMap &parameters) = 0;
    virtual QSslConfiguration sslConfiguration() = 0;

    // The progress overlay over the world detail popup, drawing its progress as a ring.
    virtual void showDownloadOverlay(const QString &label) = 0;
    virtual void setDownloadOverlayLabel(const QString &label) = 0;
    virtual void setDownloadOverlayProgress(double fraction) = 0;
    // Hides it, animated.
    virtual void hideDownloadOverlay() = 0;

    virtual void connectionError() = 0;
    virtual void showAlert(const QString &title, const QString &message) = 0;
    // Closes the world detail popup, not animated.
    virtual void dismissWorldDetail() = 0;
    // Rebuilds the Worlds screen when it is alive.
    virtual void reloadWorlds() = 0;
};

} // namespace vq::worlds
