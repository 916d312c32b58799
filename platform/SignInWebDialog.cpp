/*
 * Puts a web view under a Cancel button in an application-modal dialog and passes the view's
 * signals on as its own. Navigation to the redirect address comes out as redirected, the end of a
 * page load as loadFinished, and Cancel rejects the dialog.
 */
#include "platform/SignInWebDialog.h"

#include "platform/WebView.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vq::platform {

SignInWebDialog::SignInWebDialog(const QUrl &redirectUri, QWidget *parent)
    : QDialog(parent), m_cancel(new QToolButton(this)), m_view(new WebView(this))
{
    setWindowTitle(tr("Sign In"));
    setWindowModality(Qt::ApplicationModal);
    // Set up before load() can be called, so even a redirect on the first navigation is caught.
    m_view->interceptNavigationTo(redirectUri);
    connect(m_view, &WebView::intercepted, this, &SignInWebDialog::redirected);
    connect(m_view, &WebView::loadFinished, this, &SignInWebDialog::loadFinished);
    m_cancel->setText(tr("Cancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(m_cancel);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_view);
    resize(400, 640);
}

void SignInWebDialog::load(const QUrl &authorizationUrl)
{
    m_view->load(authorizationUrl);
}

void SignInWebDialog::runScript(const QString &script)
{
    // The result is dropped: the caller does not learn what the script returned.
    m_view->evaluate(script, [](const std::optional<QString> &) {});
}

} // namespace vq::platform
