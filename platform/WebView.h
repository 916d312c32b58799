#pragma once

#include "platform/WebPageMessages.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QProcess;

namespace vq::platform {

// A web view whose page is shown by a process of its own (platform/web-page-host), started at the
// first page and ended with the view: the web engine, its profile (off the record) and its
// helper processes take memory only while a page is there. Where the platform embeds windows
// of another process the page shows inside this widget, and in a window of its own otherwise.
class WebView : public QWidget
{
    Q_OBJECT
public:
    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    // Loads the page without a base address: it reaches nothing but what it holds.
    void loadHtml(const QString &html);
    void load(const QUrl &url);
    // Navigation to `address` (whatever its query and fragment) never loads: `intercepted`
    // reports it instead. Set before the first load.
    void interceptNavigationTo(const QUrl &address) { m_interceptedAddress = address; }
    // Runs the script in the page; `answer` gets its result when that is a text, and nothing
    // otherwise. The answer comes later, on the main thread, and not at all once the view is gone.
    void evaluate(const QString &script, std::function<void(std::optional<QString>)> answer);
    // The renderer process showing the page; 0 while there is none.
    qint64 rendererProcessId() const { return m_rendererProcessId; }

signals:
    void loadFinished(bool ok);
    void intercepted(const QUrl &url);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void send(const QJsonObject &message);
    void startHost();
    void embedWhenShown();
    void readHost();
    void onHostEnded();

    QPointer<QProcess> m_host;
    webPageMessages::Reader m_reader;
    QUrl m_interceptedAddress;
    QHash<qint64, std::function<void(std::optional<QString>)>> m_answers;
    qint64 m_nextScript = 0;
    qint64 m_rendererProcessId = 0;
    bool m_loading = false;
    bool m_embedded = false;
};

} // namespace vq::platform
