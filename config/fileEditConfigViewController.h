#pragma once

#include "platform/Alert.h"
#include "platform/Screen.h"
#include "platform/WebView.h"

#include <QPointer>
#include <QString>

class QToolButton;

namespace vq::platform {
class ScreenEnvironment;
}

namespace vq::config {

class PluginsHost;

// Edits one text file of a plugins folder in the editor page (CodeMirror) and writes it back on
// Save. It has no entry in the screen registry and gives up its view, web engine and all,
// whenever it leaves the screen.
class fileEditConfigViewController : public platform::Screen, public platform::AlertDelegate
{
    Q_OBJECT
public:
    enum AlertTag { CancelTag = 1 };

    fileEditConfigViewController(platform::ScreenEnvironment &environment, PluginsHost &host,
                                 QObject *parent = nullptr);

    // Writes the editor's text to the file once the page gives it, then closes.
    void saveClick();
    // Asks before closing without saving.
    void cancelClick();
    platform::WebView *webView() const { return m_webView; }

    void alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex) override;

signals:
    // The page finished loading into the web view, or failed to.
    void pageLoaded(bool ok);

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidDisappear() override;
    void didReceiveMemoryWarning() override;

private:
    void refuseFile();
    void close();

    platform::ScreenEnvironment &m_environment;
    PluginsHost &m_host;
    QString m_path;
    bool m_closing = false;
    QPointer<platform::WebView> m_webView;
    QPointer<QToolButton> m_cancelButton;
    QPointer<QToolButton> m_saveButton;
};

} // namespace vq::config
