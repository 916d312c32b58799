#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QWebEngineProfile;
class QWebEngineView;

namespace vq::platform {

// A web view that shows a page given as HTML text and answers scripts with text. It runs in an
// off-the-record profile of its own that goes with the view, so the renderer and the profile's
// memory are given back when the view is deleted.
class WebView : public QWidget
{
    Q_OBJECT
public:
    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    // Loads the page without a base address: it reaches nothing but what it holds.
    void loadHtml(const QString &html);
    // Runs the script in the page; `answer` gets its result when that is a text, and nothing
    // otherwise. The answer comes later, on the main thread, and not at all once the view is gone.
    void evaluate(const QString &script, std::function<void(std::optional<QString>)> answer);
    // The renderer process showing the page; 0 while there is none.
    qint64 rendererProcessId() const;

signals:
    void loadFinished(bool ok);

private:
    QWebEngineProfile *m_profile;
    QWebEngineView *m_view;
};

} // namespace vq::platform
