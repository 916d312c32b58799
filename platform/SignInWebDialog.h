#pragma once

#include <QDialog>
#include <QUrl>

class QWebEngineProfile;
class QWebEngineView;

namespace vq::platform {

// The sign-in client's own screen: the provider's authorization pages in a web view. Navigation
// to the redirect address never loads: it is handed to the client instead, so the answer of the
// provider stays inside the app.
class SignInWebDialog : public QDialog
{
    Q_OBJECT
public:
    SignInWebDialog(const QUrl &redirectUri, QWidget *parent = nullptr);
    ~SignInWebDialog() override;

    void load(const QUrl &authorizationUrl);
    // Runs a script in the page, as a click of the owner's would act on it.
    void runScript(const QString &script);
    QWebEngineView *view() const { return m_view; }

signals:
    void loadFinished(bool ok);
    void redirected(const QUrl &url);

private:
    QWebEngineProfile *m_profile;
    QWebEngineView *m_view;
};

} // namespace vq::platform
