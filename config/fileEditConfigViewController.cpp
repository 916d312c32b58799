/*
 * Loads a text file into a web view's editor page and writes the edited text back. On each
 * appearance the path comes from the host and the file is read and decoded; the page is loaded
 * only if both succeed, otherwise the screen refuses the file and closes. Save, a confirmed Cancel
 * and a refusal are the ways out. Whichever comes first sets m_closing, which is never cleared, so
 * the others then do nothing.
 */
#include "config/fileEditConfigViewController.h"

#include "config/EditorPage.h"
#include "config/PluginsHost.h"
#include "platform/FileEntries.h"
#include "platform/NavigationStack.h"
#include "platform/ScreenEnvironment.h"
#include "platform/Utf8.h"
#include "platform/WebView.h"

#include <QFileInfo>
#include <QTimer>
#include <QToolButton>

namespace vq::config {

namespace {

// The web engine shows pages given as text up to 2 MB: a larger file could never be shown,
// so it is not even read.
constexpr qint64 largestEditableFile = 2 * 1024 * 1024;

} // namespace

fileEditConfigViewController::fileEditConfigViewController(platform::ScreenEnvironment &environment,
                                                           PluginsHost &host, QObject *parent)
    : platform::Screen(parent), m_environment(environment), m_host(host)
{
}

QWidget *fileEditConfigViewController::loadView()
{
    m_webView = new platform::WebView;
    // pageLoaded goes out before the refusal, so a listener hears of a failed load before the
    // screen starts to close.
    connect(m_webView, &platform::WebView::loadFinished, this, [this](bool ok) {
        emit pageLoaded(ok);
        if (!ok)
            refuseFile();
    });
    return m_webView;
}

void fileEditConfigViewController::viewDidLoad()
{
    m_cancelButton = new QToolButton(view());
    m_cancelButton->setText(QStringLiteral("Cancel"));
    connect(m_cancelButton, &QToolButton::clicked, this, &fileEditConfigViewController::cancelClick);
    setLeftBarItem(m_cancelButton);
    m_saveButton = new QToolButton(view());
    m_saveButton->setText(QStringLiteral("Save"));
    connect(m_saveButton, &QToolButton::clicked, this, &fileEditConfigViewController::saveClick);
    setRightBarItem(m_saveButton);
}

void fileEditConfigViewController::viewWillAppear()
{
    m_path = m_host.fileEditPath();
    setTitle(QFileInfo(m_path).fileName());
    // The browser listed the file as text, but it may have changed since.
    const std::optional<QByteArray> content = QFileInfo(m_path).size() <= largestEditableFile
                                                  ? platform::fileEntries::readFile(m_path)
                                                  : std::nullopt;
    // A file of exactly 2,097,152 bytes is still read; one byte more leaves content without a
    // value. That ends in the same refusal as a failed read or bytes that are not UTF-8.
    const std::optional<QString> text = content ? platform::decodeStrictUtf8(*content) : std::nullopt;
    if (!text) {
        refuseFile();
        return;
    }
    m_webView->loadHtml(editorPage::withText(*text));
}

void fileEditConfigViewController::viewDidDisappear()
{
    releaseView();
}

void fileEditConfigViewController::didReceiveMemoryWarning()
{
    m_environment.releaseMemory();
}

void fileEditConfigViewController::saveClick()
{
    if (m_closing || !m_webView)
        return;
    // Set before the page is asked, as its answer may come later: until then a second Save, a
    // Cancel or a failed load must not start another close.
    m_closing = true;
    m_saveButton->setEnabled(false);
    m_cancelButton->setEnabled(false);
    m_webView->evaluate(QStringLiteral("editor.getValue();"), [this](std::optional<QString> text) {
        // No text from the page: nothing is written over the file.
        if (text)
            platform::fileEntries::writeFileAtomically(m_path, text->toUtf8());
        close();
    });
}

void fileEditConfigViewController::cancelClick()
{
    if (m_closing)
        return;
    auto *confirm = new platform::Alert(QStringLiteral("Cancel?"),
                                        QStringLiteral("Are you sure you want to cancel without saving?"), this,
                                        QStringLiteral("Cancel"), {QStringLiteral("OK")});
    confirm->setTag(CancelTag);
    confirm->present();
}

void fileEditConfigViewController::alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex)
{
    // Index 1 is OK, after Cancel at 0. A refusal may have begun while the question was open,
    // hence the second look at m_closing.
    if (alert.tag() == CancelTag && buttonIndex == 1 && !m_closing) {
        m_closing = true;
        close();
    }
}

void fileEditConfigViewController::refuseFile()
{
    if (m_closing)
        return;
    m_closing = true;
    (new platform::Alert(QStringLiteral("Error:"), QStringLiteral("Sorry this type of file cannot be edited."),
                         nullptr, QStringLiteral("OK")))
        ->present();
    // Closing waits until the screen has finished coming on screen.
    QTimer::singleShot(0, this, &fileEditConfigViewController::close);
}

void fileEditConfigViewController::close()
{
    // Inside a navigation stack, the stack is what gets dismissed, not this screen alone.
    if (platform::Screen *shown = navigationStack())
        shown->dismissScreen(true);
    else
        dismissScreen(true);
}

} // namespace vq::config
