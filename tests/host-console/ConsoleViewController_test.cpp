/*
 * Drives the console screen in a real window without a server, with a host that records commands
 * and shares the app's log. Typing changes the log at once, but the view catches up when
 * updateConsole runs; a memory warning is the exception and shows by itself. Tests therefore
 * change the log, refresh, and wait for the view's exact text.
 */
#include "app/AppDelegate.h"
#include "host/ConsoleHost.h"
#include "host/ConsoleViewController.h"
#include "platform/MainWindow.h"
#include "platform/MemoryWarnings.h"
#include "platform/NavigationStack.h"
#include "platform/TabBarController.h"

#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace vq::host;

namespace {

// Both ends are included, and the last line has its line feed too.
QString numberedLines(int first, int last)
{
    QString text;
    for (int i = first; i <= last; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

// The shared console log of the app; commands are recorded.
class RecordingConsoleHost : public ConsoleHost
{
public:
    // Keeps a reference, so the log must outlive the host.
    explicit RecordingConsoleHost(RichText &log) : m_log(log) {}

    RichText &consoleText() override { return m_log; }
    void sendConsoleCommand(const QString &command) override { sent << command; }

    QStringList sent;

private:
    RichText &m_log;
};

class ConsoleScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app.serverStatusView = new ServerStatusView;
        // refToConsole goes in null and is set once the window shows the screen; the wait below
        // covers that gap, as the helpers use it unchecked.
        auto console = std::make_unique<ConsoleViewController>(app.screenEnvironment, refToConsole, host);
        std::vector<std::unique_ptr<vq::platform::Screen>> tabs;
        tabs.push_back(std::make_unique<vq::platform::NavigationStack>(std::move(console)));
        auto root = std::make_unique<vq::platform::TabBarController>();
        root->setScreens(std::move(tabs));
        window = std::make_unique<vq::platform::MainWindow>(std::move(root));
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !refToConsole.isNull(); }, 5000));
    }

    void TearDown() override
    {
        // The screen inside the window uses app, host and the status view, so the window goes
        // first.
        window.reset();
        delete app.serverStatusView;
    }

    void type(const QString &text)
    {
        refToConsole->commandTextField()->setText(text);
        QTest::keyClick(refToConsole->commandTextField(), Qt::Key_Return);
    }

    bool viewShows(const QString &text)
    {
        // Returns at the first match, so it can prove that a text appears but not that it stays.
        return QTest::qWaitFor([&] { return refToConsole->consoleTextView()->shownText() == text; },
                               5000);
    }

    // Must come before host, which binds to its consoleText when constructed.
    vq::app::AppDelegate app;
    RecordingConsoleHost host{app.consoleText};
    QPointer<ConsoleViewController> refToConsole;
    std::unique_ptr<vq::platform::MainWindow> window;
};

TEST_F(ConsoleScreenFixture, CommandsAreSentAndEchoedFromTheNextRefreshOn)
{
    app.consoleText.append(RichText("ready\n"));
    refToConsole->updateConsole();
    ASSERT_TRUE(viewShows("ready"));

    for (const QString &typed : {QString(), QStringLiteral("/help"), QStringLiteral("+v ON"),
                                 QStringLiteral("/+x"), QStringLiteral("/"), QStringLiteral("//x")})
        type(typed);
    // Of the six inputs, the empty one and the two that start with a plus after the slash rule
    // send nothing. A lone slash sends an empty command.
    EXPECT_EQ(host.sent, QStringList({"help", "", "/x"}));
    EXPECT_TRUE(refToConsole->commandTextField()->text().isEmpty());
    EXPECT_EQ(app.consoleText.text(), "ready\n> help\n> \n> /x\n");
    // "ready" and its line feed take positions 0 to 5, so 6 is the ">" of the first echo.
    EXPECT_EQ(app.consoleText.formatAt(6).foreground().color(), QColor::fromRgbF(1, 1, 1));
    // No refresh has run since the typing, so the echoes are in the log but not yet in the view.
    EXPECT_EQ(refToConsole->consoleTextView()->shownText(), "ready");

    refToConsole->updateConsole();
    EXPECT_TRUE(viewShows("ready\n> help\n> \n> /x"));
}

TEST_F(ConsoleScreenFixture, EachRefreshKeepsTheLastHundredLines)
{
    app.consoleText.append(RichText(numberedLines(1, 150)));
    // Repeated refreshes must not eat further into a log that is already trimmed.
    for (int i = 0; i < 150; ++i)
        refToConsole->updateConsole();
    // The empty piece after the final line feed counts as one of the hundred, leaving 99 lines, 52
    // to 150. The leading break stays, and chopped(1) takes off the line feed that the view does
    // not show.
    ASSERT_TRUE(viewShows("\n" + numberedLines(52, 150).chopped(1)));
    EXPECT_EQ(app.consoleText.text(), "\n" + numberedLines(52, 150));

    // 99 kept lines and 10 new ones make 109, so the oldest ten go and 62 becomes the first.
    app.consoleText.append(RichText(numberedLines(151, 160)));
    refToConsole->updateConsole();
    EXPECT_TRUE(viewShows("\n" + numberedLines(62, 160).chopped(1)));
}

TEST_F(ConsoleScreenFixture, MemoryWarningShowsOnlyTheRedLineAtOnce)
{
    app.consoleText.append(RichText(numberedLines(1, 5)));
    refToConsole->updateConsole();
    ASSERT_TRUE(viewShows(numberedLines(1, 5).chopped(1)));

    // No updateConsole follows: the screen has to replace the log and show the result itself.
    vq::platform::MemoryWarnings::instance().raise();
    ASSERT_TRUE(viewShows("Log cleared to release memory."));
    EXPECT_EQ(app.consoleText.formatAt(0).foreground().color(), QColor(255, 0, 0));

    // The red line is now ordinary log content, and later output goes after it.
    app.consoleText.append(RichText("next\n"));
    refToConsole->updateConsole();
    EXPECT_TRUE(viewShows("Log cleared to release memory.\nnext"));
}

TEST_F(ConsoleScreenFixture, HeaderIsTheScreenTitle)
{
    refToConsole->updateHeader("50 MB (7 MB)");
    EXPECT_EQ(refToConsole->title(), "50 MB (7 MB)");

    // The header changes the title only: the tab keeps its name.
    const auto *tabs = window->findChild<QTabBar *>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), "Console");
}

} // namespace
