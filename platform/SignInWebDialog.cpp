#include "platform/SignInWebDialog.h"

#include <QSslCertificate>
#include <QSslError>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <functional>

namespace vq::platform {

namespace {

bool isRedirect(const QUrl &url, const QUrl &redirectUri)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == redirectUri;
}

class SignInWebPage final : public QWebEnginePage
{
public:
    SignInWebPage(QWebEngineProfile *profile, QUrl redirectUri, std::function<void(QUrl)> onRedirect,
                  QObject *parent)
        : QWebEnginePage(profile, parent),
          m_redirectUri(std::move(redirectUri)),
          m_onRedirect(std::move(onRedirect))
    {
        connect(this, &QWebEnginePage::certificateError, this,
                [](const QWebEngineCertificateError &error) { decide(error); });
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (!isRedirect(url, m_redirectUri))
            return true;
        if (isMainFrame)
            m_onRedirect(url);
        return false;
    }

private:
    // The page trusts exactly the certificate authorities that the app's own connections
    // trust, so a provider reachable by the client's requests is reachable here too.
    static void decide(QWebEngineCertificateError error)
    {
        const QList<QSslCertificate> chain = error.certificateChain();
        if (!chain.isEmpty() && QSslCertificate::verify(chain, error.url().host()).isEmpty())
            error.acceptCertificate();
        else
            error.rejectCertificate();
    }

    QUrl m_redirectUri;
    std::function<void(QUrl)> m_onRedirect;
};

} // namespace

SignInWebDialog::SignInWebDialog(const QUrl &redirectUri, QWidget *parent)
    : QDialog(parent),
      // Off the record: the provider's cookies live only as long as this screen.
      m_profile(new QWebEngineProfile(this)),
      m_view(new QWebEngineView(this))
{
    setWindowTitle(tr("Sign In"));
    setWindowModality(Qt::ApplicationModal);
    m_profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // The page belongs to the view, so that it goes before the profile.
    m_view->setPage(new SignInWebPage(
        m_profile, redirectUri, [this](const QUrl &url) { emit redirected(url); }, m_view));
    connect(m_view, &QWebEngineView::loadFinished, this, &SignInWebDialog::loadFinished);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(400, 640);
}

SignInWebDialog::~SignInWebDialog()
{
    // The view takes its page with it, which must go before the profile.
    delete m_view;
}

void SignInWebDialog::load(const QUrl &authorizationUrl)
{
    m_view->load(authorizationUrl);
}

void SignInWebDialog::runScript(const QString &script)
{
    m_view->page()->runJavaScript(script);
}

} // namespace vq::platform
