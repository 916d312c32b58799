#pragma once

#include <QApplication>
#include <QUrl>

namespace vq::platform {

// What becomes of a URL that something in the app asks to open.
enum class UrlOpening {
    Open,             // handed to the system
    Refuse,           // a browser call-back: it must not take the owner out of the app
    KeepForSignIn,    // the provider's authorization page: the sign-in client shows it in-app
};

UrlOpening classifyUrlToOpen(const QUrl &url, const QUrl &signInAuthorizationUrl);

// The app's application class. Every URL the app opens goes through openURL, so that the
// provider's sign-in pages never leave the app for the system browser.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    static Application *instance();
    // Opens the URL through the application object when there is one, else the system's way.
    static bool openUrl(const QUrl &url);

    void setSignInAuthorizationUrl(const QUrl &url) { m_signInAuthorizationUrl = url; }
    // False when the URL was kept in the app; otherwise whether the system opened it.
    bool openURL(const QUrl &url);

signals:
    // The authorization page was asked to open outside the sign-in client's own screen.
    void applicationOpenGoogleAuthNotification(const QUrl &url);

private:
    QUrl m_signInAuthorizationUrl;
};

} // namespace vq::platform
