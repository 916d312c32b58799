#include "platform/WebView.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace vq::platform {

WebView::WebView(QWidget *parent)
    : QWidget(parent), m_profile(new QWebEngineProfile(this)), m_view(new QWebEngineView(this))
{
    // The page belongs to the view, so that it goes before the profile.
    m_view->setPage(new QWebEnginePage(m_profile, m_view));
    connect(m_view, &QWebEngineView::loadFinished, this, &WebView::loadFinished);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

WebView::~WebView()
{
    // The view takes its page with it, which must go before the profile.
    delete m_view;
}

void WebView::loadHtml(const QString &html)
{
    m_view->setHtml(html, QUrl());
}

void WebView::evaluate(const QString &script, std::function<void(std::optional<QString>)> answer)
{
    m_view->page()->runJavaScript(script, [self = QPointer(this), answer = std::move(answer)](const QVariant &result) {
        if (!self)
            return;
        if (result.typeId() == QMetaType::QString)
            answer(result.toString());
        else
            answer(std::nullopt);
    });
}

qint64 WebView::rendererProcessId() const
{
    return m_view->page()->renderProcessPid();
}

} // namespace vq::platform
