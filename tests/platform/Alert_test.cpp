/*
 * Exercises real Alert windows together with AlertPresenter, the shared record of the alerts on
 * show. An alert is created, given its tag, field or filter, and presented. From then on a button
 * press goes to the delegate and closes it, while dismissal from code skips the delegate and
 * announces the index. Tests read an alert after closing it, so it must outlive the call that
 * dismisses it. The presenter outlives the tests, so they clear their alerts and put back a host
 * window they replaced.
 */
#include "platform/Alert.h"
#include "platform/AlertPresenter.h"
#include "platform/MainWindow.h"
#include "platform/Screen.h"
#include "tests/support/WindowActions.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vq::platform;

namespace {

// Answers like a nickname prompt: only letters, OK from three characters.
class RecordingDelegate : public AlertDelegate
{
public:
    void alertViewClickedButtonAtIndex(Alert &alert, int buttonIndex) override
    {
        clicks.push_back({alert.tag(), buttonIndex, alert.fieldText()});
    }
    bool alertViewShouldEnableFirstOtherButton(Alert &alert) override
    {
        // Two characters leave the button off and the third turns it on, so the answer has to be
        // asked for again as the field changes.
        return alert.fieldText().size() > 2;
    }

    struct Click
    {
        int tag;
        int button;
        QString text;
    };
    std::vector<Click> clicks;
};

// Notes each watched window whose place in the stack of windows changes.
class RaiseRecorder : public QObject
{
public:
    explicit RaiseRecorder(std::vector<QWidget *> &raised) : m_raised(raised) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends ZOrderChange when a widget is raised or lowered. The cast holds because the
        // recorder is installed on widgets alone.
        if (event->type() == QEvent::ZOrderChange)
            m_raised.push_back(static_cast<QWidget *>(watched));
        return false;
    }

private:
    std::vector<QWidget *> &m_raised;
};

class AlertTest : public ::testing::Test
{
protected:
    // An assertion that stops a test half way leaves its alerts in the shared presenter; without
    // this they would count in the next test's visibleAlerts and topAlert.
    void TearDown() override
    {
        for (Alert *alert : AlertPresenter::instance().visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }
};

} // namespace

TEST_F(AlertTest, PresenterSeesAlertsInOrderAndForgetsDismissedOnes)
{
    auto *first = new Alert(QStringLiteral("First"), QStringLiteral("one"), nullptr,
                            QStringLiteral("OK"));
    auto *second = new Alert(QStringLiteral("Second"), QString(), nullptr,
                             QStringLiteral("Cancel"), {QStringLiteral("A"), QStringLiteral("B")});
    first->present();
    second->present();

    AlertPresenter &presenter = AlertPresenter::instance();
    EXPECT_EQ(presenter.visibleAlerts().size(), 2);
    EXPECT_EQ(presenter.topAlert(), second);
    EXPECT_EQ(presenter.findAlert(QStringLiteral("First")), first);
    EXPECT_EQ(second->buttonTitles(),
              (QStringList{QStringLiteral("Cancel"), QStringLiteral("A"), QStringLiteral("B")}));

    // Index 0 is Cancel and the other buttons follow from 1, so 2 is B. With no delegate the press
    // still closes the alert.
    second->clickButton(2);
    EXPECT_EQ(presenter.topAlert(), first);
    EXPECT_EQ(presenter.findAlert(QStringLiteral("Second")), nullptr);
}

TEST_F(AlertTest, ButtonPressReachesTheDelegateWithTagAndFieldThenCloses)
{
    RecordingDelegate delegate;
    auto *alert = new Alert(QStringLiteral("Choose"), QString(), &delegate,
                            QStringLiteral("Cancel"), {QStringLiteral("OK")});
    alert->setTag(2);
    alert->addTextField(QStringLiteral("Enter Nickname"));
    alert->present();

    EXPECT_FALSE(alert->isButtonEnabled(1)) << "the delegate disables OK for an empty field";
    // Index 1 is the first button after Cancel, the one the delegate rules on. Pressed while
    // disabled, it neither reaches the delegate nor closes the alert, which still takes the typing
    // below.
    alert->clickButton(1);
    EXPECT_TRUE(delegate.clicks.empty());

    alert->typeText(QStringLiteral("abc"));
    EXPECT_TRUE(alert->isButtonEnabled(1));
    alert->clickButton(1);
    ASSERT_EQ(delegate.clicks.size(), 1u);
    EXPECT_EQ(delegate.clicks[0].tag, 2);
    EXPECT_EQ(delegate.clicks[0].button, 1);
    EXPECT_EQ(delegate.clicks[0].text, QStringLiteral("abc"));
    EXPECT_TRUE(alert->isDismissed());
    alert->clickButton(0);
    EXPECT_EQ(delegate.clicks.size(), 1u) << "a dismissed alert answers no more";
}

TEST_F(AlertTest, TextFilterSeesEachEditAndCanRefuseIt)
{
    std::vector<TextChange> seen;
    auto *alert = new Alert(QStringLiteral("Name"), QString(), nullptr, QStringLiteral("Cancel"),
                            {QStringLiteral("OK")});
    alert->addTextField();
    alert->setTextFilter([&](const TextChange &change) {
        // Recorded before the decision, so refused edits are seen too.
        seen.push_back(change);
        return !change.replacement.contains(QLatin1Char('/'));
    });
    alert->present();

    alert->typeText(QStringLiteral("ab"));
    alert->typeText(QStringLiteral("/"));
    EXPECT_EQ(alert->fieldText(), QStringLiteral("ab"));
    // A change describes the text before the edit: with the cursor after a, typing X reports
    // current ab, position 1, nothing removed and replacement X, and the field becomes aXb.
    alert->textField()->setCursorPosition(1);
    alert->typeText(QStringLiteral("X"));
    EXPECT_EQ(alert->fieldText(), QStringLiteral("aXb"));

    ASSERT_FALSE(seen.empty());
    const TextChange &last = seen.back();
    EXPECT_EQ(last.current, QStringLiteral("ab"));
    EXPECT_EQ(last.position, 1);
    EXPECT_EQ(last.removedLength, 0);
    EXPECT_EQ(last.replacement, QStringLiteral("X"));
}

TEST_F(AlertTest, DismissByIndexSkipsTheDelegateAndAnnouncesTheIndex)
{
    RecordingDelegate delegate;
    auto *alert = new Alert(QStringLiteral("Net"), QString(), &delegate, QStringLiteral("OK"));
    // No button has index -1, so a signal that did not come cannot pass for index 0.
    int dismissedWith = -1;
    QObject::connect(alert, &Alert::dismissed, [&](int index) { dismissedWith = index; });
    alert->present();
    // Closing from code is not the user's answer: dismissed is emitted with the index, but the
    // delegate hears nothing.
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(dismissedWith, 0);
    EXPECT_TRUE(delegate.clicks.empty());
    EXPECT_EQ(AlertPresenter::instance().topAlert(), nullptr);
}

TEST_F(AlertTest, DelegateThatIsGoneIsNotCalled)
{
    // This delegate is a QObject as well and dies before the alert does. After the reset the alert
    // must report no delegate, and a press then just closes it.
    struct ObjectDelegate : QObject, RecordingDelegate
    {
    };
    auto delegate = std::make_unique<ObjectDelegate>();
    auto *alert = new Alert(QStringLiteral("Gone"), QString(), delegate.get(),
                            QStringLiteral("OK"));
    alert->present();
    delegate.reset();
    EXPECT_EQ(alert->delegate(), nullptr);
    alert->clickButton(0);
    EXPECT_TRUE(alert->isDismissed());
}

TEST_F(AlertTest, EscapeAndTheCloseButtonPressCancelOrNothingWithoutOne)
{
    struct Way
    {
        const char *name;
        std::function<void(Alert &)> take;
    };
    const Way ways[] = {
        {"Escape", [](Alert &alert) { vq::test::pressEscape(alert); }},
        {"close button", [](Alert &alert) { vq::test::pressCloseButton(alert); }},
    };
    for (const Way &way : ways) {
        RecordingDelegate delegate;
        auto *cancellable = new Alert(QStringLiteral("Stop Server?"), QString(), &delegate,
                                      QStringLiteral("Cancel"), {QStringLiteral("STOP SERVER")});
        cancellable->setTag(5);
        cancellable->present();
        EXPECT_TRUE(cancellable->windowFlags() & Qt::WindowCloseButtonHint);
        way.take(*cancellable);
        ASSERT_EQ(delegate.clicks.size(), 1u) << way.name;
        EXPECT_EQ(delegate.clicks[0].tag, 5) << way.name;
        EXPECT_EQ(delegate.clicks[0].button, 0) << way.name << " answers as Cancel";
        EXPECT_TRUE(cancellable->isDismissed()) << way.name;

        // Without a Cancel button the same gesture must not close the alert: it stays visible and
        // on top, and the count remains at the one click from before.
        auto *progress = new Alert(QStringLiteral("Starting Server"),
                                   QStringLiteral("Please wait..."), &delegate, QString());
        progress->present();
        way.take(*progress);
        EXPECT_EQ(delegate.clicks.size(), 1u) << way.name << " answers nothing without Cancel";
        EXPECT_FALSE(progress->isDismissed()) << way.name;
        EXPECT_TRUE(progress->isVisible()) << way.name;
        EXPECT_EQ(AlertPresenter::instance().topAlert(), progress) << way.name;
        EXPECT_FALSE(progress->windowFlags() & Qt::WindowCloseButtonHint) << "no close button is offered";
        // Code can still close it. This has to happen before the delegate, local to the loop, goes
        // out of scope, and it clears the presenter for the next way.
        progress->dismissWithClickedButtonIndex(0, false);
    }
}

TEST_F(AlertTest, FitsInsideItsWindowAndStaysOnScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString longText = QStringLiteral("A message far longer than any window is high. ").repeated(80);
    const QString someParagraphs =
        QStringLiteral("Your server has started successfully :)\n\nTo join your server open the game, "
                       "press PLAY and select the blue server at the top of the list.\n\nYou can "
                       "send commands to your server through the game's chat window, OR from the "
                       "console tab in this app.");
    // insideWindow is false for windows that reach, or on a low screen may reach, past the screen
    // edge. There staying on screen comes before centring, so centre and containment go unchecked.
    struct Case
    {
        const char *name;
        QRect window;
        QString message;
        bool insideWindow;
    };
    // The window past the bottom right has about 120 by 90 pixels on screen, the one past the top
    // left 390 - 300 = 90 by 844 - 700 = 144. An alert centred on either would lie partly off
    // screen, so it has to be moved in.
    const Case cases[] = {
        {"small window, long text", QRect(screen.topLeft() + QPoint(40, 30), QSize(320, 260)),
         longText, true},
        {"phone window at the top left", QRect(screen.topLeft(), QSize(390, 844)),
         QStringLiteral("Please wait..."), false},
        {"a few paragraphs with room to spare", QRect(screen.topLeft(), QSize(390, 560)),
         someParagraphs, true},
        {"window mostly past the bottom right", QRect(screen.bottomRight() - QPoint(120, 90),
                                                      QSize(390, 844)),
         longText, false},
        {"window past the top left", QRect(screen.topLeft() - QPoint(300, 700), QSize(390, 844)),
         QStringLiteral("Short."), false},
    };
    // The presenter outlives the local windows, so the host found here is put back at the end for
    // later tests.
    QWidget *previousHost = AlertPresenter::instance().hostWindow();
    for (const Case &c : cases) {
        QWidget window;
        window.setGeometry(c.window);
        window.show();
        AlertPresenter::instance().setHostWindow(&window);
        auto *alert = new Alert(QStringLiteral("Server Started!"), c.message, nullptr,
                                QStringLiteral("OK"));
        alert->present();

        const QRect placed = alert->geometry();
        EXPECT_LE(placed.width(), Alert::phoneAlertWidth) << c.name;
        // The height is held to the window's even when most of the window is off screen; the long
        // text makes up for it by scrolling.
        EXPECT_LE(placed.height(), c.window.height()) << c.name;
        EXPECT_TRUE(screen.contains(placed)) << c.name;
        if (c.insideWindow) {
            EXPECT_TRUE(window.geometry().contains(placed)) << c.name;
            // Centres are whole pixels, so an odd difference in size can shift them by one along
            // each axis, hence 2.
            EXPECT_LE((placed.center() - window.geometry().center()).manhattanLength(), 2) << c.name;
        }
        const auto *text = alert->findChild<QScrollArea *>();
        ASSERT_TRUE(text);
        // A scroll bar's maximum is above 0 when the content is higher than the area that shows
        // it.
        EXPECT_EQ(text->verticalScrollBar()->maximum() > 0, c.message == longText)
            << c.name << ": the long text scrolls, a short one shows whole";
        alert->dismissWithClickedButtonIndex(0, false);
    }
    AlertPresenter::instance().setHostWindow(previousHost);
}

TEST_F(AlertTest, CentredOnItsWindowAgainWhenTheTitleChangesOrTheWindowMoves)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(QRect(screen.topLeft() + QPoint(20, 20), QSize(340, 500)));
    window.show();
    QWidget *previousHost = AlertPresenter::instance().hostWindow();
    AlertPresenter::instance().setHostWindow(&window);
    auto *alert = new Alert(QString(), QStringLiteral("Please wait..."), nullptr, QString());
    alert->present();
    const int untitledHeight = alert->height();
    alert->setTitle(QStringLiteral("Generating Terrain"));
    EXPECT_GT(alert->height(), untitledHeight) << "the title gets its room";

    // No event loop runs between the move and the check, so the alert has to follow within the
    // move itself.
    window.move(window.pos() + QPoint(30, 40));
    EXPECT_LE((alert->geometry().center() - window.geometry().center()).manhattanLength(), 2);
    alert->dismissWithClickedButtonIndex(0, false);
    AlertPresenter::instance().setHostWindow(previousHost);
}

TEST_F(AlertTest, AlertsStayOverTheMainWindowWhenItIsBroughtForward)
{
    // Read before the MainWindow exists and restored after the inner block has destroyed it, so
    // the presenter is not left with a host that is gone.
    QWidget *previousHost = AlertPresenter::instance().hostWindow();
    {
        MainWindow window(std::make_unique<Screen>());
        window.show();
        auto *first = new Alert(QStringLiteral("First"), QString(), nullptr, QStringLiteral("OK"));
        auto *second = new Alert(QStringLiteral("Second"), QString(), nullptr, QStringLiteral("OK"));
        first->present();
        second->present();

        // The order in which the windows are raised is the order in which they end up stacked.
        std::vector<QWidget *> raised;
        RaiseRecorder recorder(raised);
        // Installed after both alerts are shown, so that raising done by show and present is not
        // recorded. The casts give the list a single element type.
        for (QWidget *watched : {static_cast<QWidget *>(&window), static_cast<QWidget *>(first),
                                 static_cast<QWidget *>(second)})
            watched->installEventFilter(&recorder);
        window.bringForward();

        const std::vector<QWidget *> expected{&window, first, second};
        EXPECT_EQ(raised, expected) << "the window first, then its alerts as they were shown";
        first->dismissWithClickedButtonIndex(0, false);
        second->dismissWithClickedButtonIndex(0, false);
    }
    AlertPresenter::instance().setHostWindow(previousHost);
}
