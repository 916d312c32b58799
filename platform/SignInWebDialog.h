#pragma once

#include <QDialog>
#include <QUrl>

class QAbstractButton;

namespace vq::platform {

class WebView;

// The sign-in client's own screen: the provider's authorization pages in a web view. Navigation
// to the redirect address never loads: it is handed to the client instead, so the answer of the
// provider stays inside the app. The pages run in a process that ends with the screen. Its own
// "Cancel" above the pages ends the sign-in as canceled, whatever the pages show.
class SignInWebDialog : public QDialog
{
    Q_OBJECT
public:
    SignInWebDialog(const QUrl &redirectUri, QWidget *parent = nullptr);

    void load(const QUrl &authorizationUrl);
    // Runs a script in the page, as a click of the owner's would act on it.
    void runScript(const QString &script);
    QAbstractButton *cancelButton() const { return m_cancel; }

signals:
    void loadFinished(bool ok);
    void redirected(const QUrl &url);

private:
    QAbstractButton *m_cancel;
    WebView *m_view;
};

} // namespace vq::platform
