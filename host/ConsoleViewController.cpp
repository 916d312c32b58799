/*
 * Connects the shared log, the log view and the command field. Program output reaches the screen
 * through updateConsole, which starts a short timer; its timeout runs refreshConsole, which trims
 * the log, hands the view the size of the cut and scrolls to the end. Return in the field sends
 * the command through the host and adds its echo to the same log. The widgets exist only once
 * loadView has run, so methods that can be called earlier check for them.
 */
#include "host/ConsoleViewController.h"

#include "host/ConsoleCommandPath.h"
#include "host/ConsoleHost.h"
#include "host/ConsoleLogTrim.h"

#include <QEvent>
#include <QVBoxLayout>

namespace vq::host {

namespace {

constexpr int fieldMarginToBottom = 8;

} // namespace

ConsoleViewController::ConsoleViewController(platform::ScreenEnvironment &screenEnvironment,
                                             QPointer<ConsoleViewController> &registryEntry,
                                             ConsoleHost &host, QObject *parent)
    : RegistryScreen(screenEnvironment, parent)
    , m_host(host)
{
    registerIn(registryEntry);
    // The title follows the program's status header; the tab keeps one name.
    setTabBarTitle(tr("Console"));
    // One shot per burst: the first update starts the timer and the refresh ends it.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(refreshIntervalMilliseconds);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ConsoleViewController::refreshConsole);
}

QWidget *ConsoleViewController::loadView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, fieldMarginToBottom);
    // The navigation bar carries the status display in the title's place: the header shows
    // above the log as well.
    m_headerLabel = new QLabel(title(), view);
    m_headerLabel->setAlignment(Qt::AlignCenter);
    m_consoleTextView = new ConsoleLogView(view);
    m_commandTextField = new QLineEdit(view);
    m_commandTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
    layout->addWidget(m_headerLabel);
    layout->addWidget(m_consoleTextView, 1);
    layout->addWidget(m_commandTextField);
    return view;
}

void ConsoleViewController::viewDidLoad()
{
    RegistryScreen::viewDidLoad();
    connect(m_commandTextField, &QLineEdit::returnPressed, this,
            &ConsoleViewController::textFieldShouldReturn);
    // In a scroll area the mouse events go to the viewport, not to the view itself, so the filter
    // has to sit there.
    m_consoleViewport = m_consoleTextView->viewport();
    m_consoleViewport->installEventFilter(this);
}

void ConsoleViewController::viewWillAppear()
{
    RegistryScreen::viewWillAppear();
    refreshConsole();
}

void ConsoleViewController::stopObservers()
{
    m_refreshTimer.stop();
    if (m_consoleViewport)
        m_consoleViewport->removeEventFilter(this);
}

void ConsoleViewController::didReceiveMemoryWarning()
{
    RegistryScreen::didReceiveMemoryWarning();
    // No cut is passed because nothing is trimmed here; if the log no longer continues the shown
    // one, the view rebuilds itself.
    if (isViewLoaded() && m_consoleTextView)
        m_consoleTextView->showLog(m_host.consoleText());
}

bool ConsoleViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_consoleViewport && event->type() == QEvent::MouseButtonRelease)
        dismissKeyboard();
    return RegistryScreen::eventFilter(watched, event);
}

void ConsoleViewController::updateConsole()
{
    // A running timer is not restarted, otherwise steady output arriving faster than the interval
    // would put the refresh off for as long as it lasts.
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void ConsoleViewController::refreshConsole()
{
    // viewWillAppear also calls this directly; a refresh still pending would only repeat the work.
    m_refreshTimer.stop();
    // Trimming comes before the view check, so the log stays bounded even while the tab has not
    // been opened. The cut must go to showLog in the same pass, since the view uses it to line up
    // its old text with the new log.
    const qsizetype cut = trimConsoleLog(m_host.consoleText());
    if (!isViewLoaded() || !m_consoleTextView)
        return;
    m_consoleTextView->showLog(m_host.consoleText(), cut);
    m_consoleTextView->scrollToEnd();
}

void ConsoleViewController::updateHeader(const QString &header)
{
    setTitle(header);
    // Before the view is loaded the title alone keeps the header, and loadView fills the label
    // from it.
    if (m_headerLabel)
        m_headerLabel->setText(header);
}

bool ConsoleViewController::textFieldShouldReturn()
{
    const std::optional<QString> command = consoleCommandForTypedText(m_commandTextField->text());
    if (command) {
        m_host.sendConsoleCommand(*command);
        // Shown from the next refresh on.
        m_host.consoleText().append(consoleEchoLine(*command));
    }
    m_commandTextField->clear();
    return false;
}

void ConsoleViewController::dismissKeyboard()
{
    if (m_commandTextField)
        m_commandTextField->clearFocus();
}

} // namespace vq::host
