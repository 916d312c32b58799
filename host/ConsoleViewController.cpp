#include "host/ConsoleViewController.h"

#include "host/ConsoleCommandPath.h"
#include "host/ConsoleLogTrim.h"

#include <QEvent>
#include <QVBoxLayout>

namespace vq::host {

namespace {

constexpr int fieldMarginToBottom = 8;

} // namespace

ConsoleViewController::ConsoleViewController(app::AppDelegate &appDelegate,
                                             QPointer<ConsoleViewController> &registryEntry,
                                             CommandSender sendConsoleCommand, QObject *parent)
    : AppScreen(appDelegate, parent)
    , m_sendConsoleCommand(std::move(sendConsoleCommand))
{
    registerIn(registryEntry);
    // The title follows the program's status header; the tab keeps one name.
    setTabBarTitle(tr("Console"));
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
    AppScreen::viewDidLoad();
    connect(m_commandTextField, &QLineEdit::returnPressed, this,
            &ConsoleViewController::textFieldShouldReturn);
    m_consoleTextView->viewport()->installEventFilter(this);
}

void ConsoleViewController::viewWillAppear()
{
    AppScreen::viewWillAppear();
    refreshConsole();
}

void ConsoleViewController::stopObservers()
{
    m_refreshTimer.stop();
    if (m_consoleTextView)
        m_consoleTextView->viewport()->removeEventFilter(this);
}

void ConsoleViewController::didReceiveMemoryWarning()
{
    AppScreen::didReceiveMemoryWarning();
    if (isViewLoaded() && m_consoleTextView)
        m_consoleTextView->showLog(app.consoleText);
}

bool ConsoleViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_consoleTextView && watched == m_consoleTextView->viewport()
        && event->type() == QEvent::MouseButtonRelease)
        dismissKeyboard();
    return AppScreen::eventFilter(watched, event);
}

void ConsoleViewController::updateConsole()
{
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void ConsoleViewController::refreshConsole()
{
    m_refreshTimer.stop();
    const qsizetype cut = trimConsoleLog(app.consoleText);
    if (!isViewLoaded() || !m_consoleTextView)
        return;
    m_consoleTextView->showLog(app.consoleText, cut);
    m_consoleTextView->scrollToEnd();
}

void ConsoleViewController::updateHeader(const QString &header)
{
    setTitle(header);
    if (m_headerLabel)
        m_headerLabel->setText(header);
}

bool ConsoleViewController::textFieldShouldReturn()
{
    const std::optional<QString> command = consoleCommandForTypedText(m_commandTextField->text());
    if (command) {
        m_sendConsoleCommand(*command);
        // Shown from the next refresh on.
        app.consoleText.append(consoleEchoLine(*command));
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
