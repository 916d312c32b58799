#include "platform/SignInWebDialog.h"

#include "platform/WebView.h"

#include <QVBoxLayout>

namespace vq::platform {

SignInWebDialog::SignInWebDialog(const QUrl &redirectUri, QWidget *parent)
    : QDialog(parent), m_view(new WebView(this))
{
    setWindowTitle(tr("Sign In"));
    setWindowModality(Qt::ApplicationModal);
    m_view->interceptNavigationTo(redirectUri);
    connect(m_view, &WebView::intercepted, this, &SignInWebDialog::redirected);
    connect(m_view, &WebView::loadFinished, this, &SignInWebDialog::loadFinished);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(400, 640);
}

void SignInWebDialog::load(const QUrl &authorizationUrl)
{
    m_view->load(authorizationUrl);
}

void SignInWebDialog::runScript(const QString &script)
{
    m_view->evaluate(script, [](const std::optional<QString> &) {});
}

} // namespace vq::platform
