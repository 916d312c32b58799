// The program that shows the app's web pages (see platform/WebView.h): one page, told over the
// standard input what to load and run, answering on the standard output. It ends when its input
// closes, and the web engine's helper processes with it.

#include "platform/WebPageMessages.h"

#include <QApplication>
#include <QJsonArray>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include <unistd.h>

namespace vq::platform {

namespace {

// A page that never loads the intercepted address, reports it instead, and trusts exactly the
// certificate authorities that the app's own connections trust.
class HostedPage final : public QWebEnginePage
{
public:
    HostedPage(QWebEngineProfile *profile, std::function<void(QUrl)> onIntercepted, QObject *parent)
        : QWebEnginePage(profile, parent), m_onIntercepted(std::move(onIntercepted))
    {
        connect(this, &QWebEnginePage::certificateError, this,
                [](const QWebEngineCertificateError &error) { decide(error); });
    }

    void setInterceptedAddress(const QUrl &address) { m_intercepted = address; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (m_intercepted.isEmpty()
            || url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) != m_intercepted)
            return true;
        if (isMainFrame)
            m_onIntercepted(url);
        return false;
    }

private:
    static void decide(QWebEngineCertificateError error)
    {
        const QList<QSslCertificate> chain = error.certificateChain();
        if (!chain.isEmpty() && QSslCertificate::verify(chain, error.url().host()).isEmpty())
            error.acceptCertificate();
        else
            error.rejectCertificate();
    }

    QUrl m_intercepted;
    std::function<void(QUrl)> m_onIntercepted;
};

class WebPageHost : public QObject
{
public:
    // Messages go out on `channel`; they come in on the standard input.
    explicit WebPageHost(int channel)
        : m_channel(channel), m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        m_profile.settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        m_page = new HostedPage(
            &m_profile, [this](const QUrl &url) { send({{"intercepted", url.toString()}}); }, &m_view);
        m_view.setPage(m_page);
        connect(&m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
            send({{"loaded", ok}, {"renderer", m_page->renderProcessPid()}});
        });
        connect(&m_input, &QSocketNotifier::activated, this, &WebPageHost::readInput);
    }

private:
    void readInput()
    {
        char buffer[65536];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            // The app let the page go.
            m_input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        for (const QJsonObject &message : m_reader.take(QByteArray(buffer, count)))
            handle(message);
    }

    void handle(const QJsonObject &message)
    {
        if (message.contains(QLatin1String("trust")))
            trust(message.value(QLatin1String("trust")).toArray());
        if (message.contains(QLatin1String("intercept")))
            m_page->setInterceptedAddress(QUrl(message.value(QLatin1String("intercept")).toString()));
        if (message.contains(QLatin1String("size"))) {
            const QJsonArray size = message.value(QLatin1String("size")).toArray();
            m_view.resize(size.at(0).toInt(), size.at(1).toInt());
        }
        if (message.contains(QLatin1String("parent")))
            showIn(WId(message.value(QLatin1String("parent")).toInteger()));
        if (message.contains(QLatin1String("load")))
            m_view.load(QUrl(message.value(QLatin1String("load")).toString()));
        if (message.contains(QLatin1String("html")))
            m_view.setHtml(message.value(QLatin1String("html")).toString(), QUrl());
        if (message.contains(QLatin1String("run")))
            run(message.value(QLatin1String("run")).toString(), message.value(QLatin1String("id")).toInteger());
    }

    static void trust(const QJsonArray &certificates)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        for (const QJsonValue &pem : certificates)
            configuration.addCaCertificates(QSslCertificate::fromData(pem.toString().toLatin1()));
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

    // Shows the page inside the app's window where the platform embeds windows of another
    // process, and on its own otherwise.
    void showIn(WId parent)
    {
        m_view.winId();
        if (QWindow *embedder = QWindow::fromWinId(parent)) {
            m_embedder.reset(embedder);
            m_view.windowHandle()->setParent(embedder);
            m_view.move(0, 0);
        }
        m_view.show();
    }

    void run(const QString &script, qint64 id)
    {
        m_page->runJavaScript(script, [this, id](const QVariant &result) {
            QJsonObject answer{{"answer", id}};
            if (result.typeId() == QMetaType::QString)
                answer.insert(QStringLiteral("text"), result.toString());
            send(answer);
        });
    }

    void send(const QJsonObject &message)
    {
        const QByteArray line = webPageMessages::encode(message);
        for (qsizetype written = 0; written < line.size();) {
            const ssize_t count = ::write(m_channel, line.constData() + written, line.size() - written);
            if (count <= 0)
                return; // the app is gone
            written += count;
        }
    }

    int m_channel;
    QSocketNotifier m_input;
    webPageMessages::Reader m_reader;
    std::unique_ptr<QWindow> m_embedder;
    // Off the record: cookies and caches live only as long as this process.
    QWebEngineProfile m_profile;
    // Declared after the profile: the view takes its page with it before the profile goes.
    QWebEngineView m_view;
    HostedPage *m_page = nullptr; // the view owns it
};

} // namespace

} // namespace vq::platform

int main(int argc, char **argv)
{
    // Messages keep the standard output to themselves: what libraries print goes to the errors.
    const int channel = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    QApplication application(argc, argv);
    vq::platform::WebPageHost host(channel);
    return application.exec();
}
