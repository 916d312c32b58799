#include "platform/WebView.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QProcess>
#include <QResizeEvent>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

namespace vq::platform {

namespace {

// A host that does not end once its input is closed is ended by force after this long.
constexpr int hostEndMs = 10'000;

// The program showing the pages: beside the app's, unless the environment names another.
QString webPageHostProgram()
{
    const QString named = qEnvironmentVariable("VARNOQUILL_WEB_PAGE_HOST");
    return named.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/varnoquill-web-page")
                           : named;
}

// The certificate authorities the app trusts beyond the system's, in PEM.
QJsonArray addedCertificateAuthorities()
{
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    QJsonArray added;
    for (const QSslCertificate &certificate : QSslConfiguration::defaultConfiguration().caCertificates()) {
        if (!system.contains(certificate))
            added.append(QString::fromLatin1(certificate.toPem()));
    }
    return added;
}

// The host goes on its own once its input is closed; until then the application keeps it.
void letHostEnd(QProcess *host)
{
    host->setParent(QCoreApplication::instance());
    QObject::connect(host, &QProcess::finished, host, &QObject::deleteLater);
    QTimer::singleShot(hostEndMs, host, &QProcess::kill);
    host->closeWriteChannel();
}

} // namespace

WebView::WebView(QWidget *parent) : QWidget(parent)
{
    // The page's window goes inside this widget's own.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
}

WebView::~WebView()
{
    if (m_host) {
        m_host->disconnect(this);
        letHostEnd(m_host);
    }
}

void WebView::loadHtml(const QString &html)
{
    m_loading = true;
    send({{"html", html}});
}

void WebView::load(const QUrl &url)
{
    m_loading = true;
    send({{"load", url.toString()}});
}

void WebView::evaluate(const QString &script, std::function<void(std::optional<QString>)> answer)
{
    const qint64 id = ++m_nextScript;
    m_answers.insert(id, std::move(answer));
    send({{"run", script}, {"id", id}});
}

bool WebView::event(QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) {
        m_embedded = false;
        embedWhenShown();
    }
    return QWidget::event(event);
}

void WebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_host)
        send({{"size", QJsonArray{width(), height()}}});
}

void WebView::send(const QJsonObject &message)
{
    if (!m_host)
        startHost();
    if (m_host) // not when it failed to start at once
        m_host->write(webPageMessages::encode(message));
}

void WebView::startHost()
{
    m_host = new QProcess(this);
    m_host->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_host, &QProcess::readyReadStandardOutput, this, &WebView::readHost);
    connect(m_host, &QProcess::finished, this, &WebView::onHostEnded);
    connect(m_host, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onHostEnded();
    });
    m_host->start(webPageHostProgram(), {});
    if (!m_host)
        return;
    QJsonObject setUp{{"trust", addedCertificateAuthorities()}, {"size", QJsonArray{width(), height()}}};
    if (!m_interceptedAddress.isEmpty())
        setUp.insert(QStringLiteral("intercept"), m_interceptedAddress.toString());
    m_host->write(webPageMessages::encode(setUp));
    m_embedded = false;
    embedWhenShown();
}

void WebView::embedWhenShown()
{
    if (!m_host || m_embedded || !isVisible())
        return;
    m_embedded = true;
    send({{"parent", qint64(winId())}});
}

void WebView::readHost()
{
    // What hears of the page may let this view go.
    QPointer<WebView> self(this);
    for (const QJsonObject &message : m_reader.take(m_host->readAllStandardOutput())) {
        if (!self)
            return;
        if (message.contains(QLatin1String("loaded"))) {
            m_loading = false;
            m_rendererProcessId = message.value(QLatin1String("renderer")).toInteger();
            emit loadFinished(message.value(QLatin1String("loaded")).toBool());
        } else if (message.contains(QLatin1String("intercepted"))) {
            emit intercepted(QUrl(message.value(QLatin1String("intercepted")).toString()));
        } else if (message.contains(QLatin1String("answer"))) {
            const auto answer = m_answers.take(message.value(QLatin1String("answer")).toInteger());
            const QJsonValue text = message.value(QLatin1String("text"));
            if (answer)
                answer(text.isString() ? std::optional(text.toString()) : std::nullopt);
        }
    }
}

// A host that ended by itself took its page with it: what waited on the page learns it failed.
void WebView::onHostEnded()
{
    QPointer<WebView> self(this);
    m_host->deleteLater();
    m_host = nullptr;
    m_embedded = false;
    m_rendererProcessId = 0;
    const auto answers = std::exchange(m_answers, {});
    for (const auto &answer : answers) {
        answer(std::nullopt);
        if (!self)
            return;
    }
    if (std::exchange(m_loading, false))
        emit loadFinished(false);
}

} // namespace vq::platform
