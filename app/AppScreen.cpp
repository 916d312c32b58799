/*
 * Gives the app's screens a common life cycle. Loading calls m_setEntry with true; leaving for
 * good stops the observers, calls it with false and releases the view. Being covered by a child is
 * told from leaving through app.pushedView, which pushChild and presentChild raise and the next
 * viewWillAppear lowers.
 */
#include "app/AppScreen.h"

#include "platform/NavigationStack.h"

#include <QTextCharFormat>

namespace vq::app {

AppScreen::AppScreen(AppDelegate &appDelegate, QObject *parent)
    : platform::Screen(parent), app(appDelegate)
{
}

void AppScreen::viewDidLoad()
{
    if (m_setEntry)
        m_setEntry(true);
}

void AppScreen::viewWillAppear()
{
    app.pushedView = false;
    setTitleView(app.serverStatusView);
}

void AppScreen::viewWillDisappear()
{
    // Decided before the next screen comes on screen and clears the flag.
    m_leavingForGood = !app.pushedView;
}

void AppScreen::viewDidDisappear()
{
    // A screen under a pushed or presented child keeps its observers, entry and view for its
    // return.
    if (!m_leavingForGood)
        return;
    stopObservers();
    if (m_setEntry)
        m_setEntry(false);
    releaseView();
}

void AppScreen::didReceiveMemoryWarning()
{
    clearConsoleLogForMemory(app);
}

void AppScreen::pushChild(std::unique_ptr<platform::Screen> child, bool animated)
{
    // Must come before the push, since viewWillDisappear reads the flag.
    app.pushedView = true;
    navigationStack()->pushScreen(std::move(child), animated);
}

void AppScreen::presentChild(std::unique_ptr<platform::Screen> child, bool animated,
                             std::function<void()> completion)
{
    app.pushedView = true;
    presentScreen(std::move(child), animated, std::move(completion));
}

void clearConsoleLogForMemory(AppDelegate &app)
{
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    app.consoleText = host::RichText(QStringLiteral("Log cleared to release memory.\n"), red);
}

} // namespace vq::app
