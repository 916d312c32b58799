/*
 * Sorts each URL before it can reach the system: some are refused, the sign-in page is signalled
 * instead, and the rest go to QDesktopServices.
 */
#include "platform/Application.h"

#include <QDesktopServices>

namespace vq::platform {

UrlOpening classifyUrlToOpen(const QUrl &url, const QUrl &signInAuthorizationUrl)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    if (text.startsWith(QLatin1String("googlechrome-x-callback:")))
        return UrlOpening::Refuse;
    const QString authorization = signInAuthorizationUrl.toString(QUrl::FullyEncoded);
    // A prefix match also accepts the page with its query attached. The empty check matters
    // because every string starts with an empty one, so nothing would open before an authorization
    // URL is set.
    if (!authorization.isEmpty() && text.startsWith(authorization))
        return UrlOpening::KeepForSignIn;
    return UrlOpening::Open;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

Application *Application::instance()
{
    // Null when the running application object is of another class; openUrl() then goes straight
    // to the system.
    return qobject_cast<Application *>(QCoreApplication::instance());
}

bool Application::openUrl(const QUrl &url)
{
    Application *application = instance();
    return application ? application->openURL(url) : QDesktopServices::openUrl(url);
}

bool Application::openURL(const QUrl &url)
{
    switch (classifyUrlToOpen(url, m_signInAuthorizationUrl)) {
    case UrlOpening::Refuse:
        return false;
    case UrlOpening::KeepForSignIn:
        emit applicationOpenGoogleAuthNotification(url);
        return false;
    case UrlOpening::Open:
        break;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace vq::platform
