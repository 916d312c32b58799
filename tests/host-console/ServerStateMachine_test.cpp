/*
 * Checks how a row of load readings moves the server from starting through generating to running,
 * and what the host is asked to do on the way. Tests set a state with setVQState, feed status
 * lines through updateServerStatus and compare the state, the run counters, the host's recorded
 * calls or the figures on the display. The state itself lives in an int outside the machine, which
 * holds on to it and to a display that can be exchanged. The last tests cover the progress ring's
 * animation and the taps and lifetime of the display.
 */
#include "host/ServerStateMachine.h"
#include "host/ServerStatusView.h"
#include "platform/CircularProgressLabel.h"
#include "tests/host-console/RecordingStateHost.h"

#include <QPointer>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

using namespace vq::host;

namespace {

class ServerStateMachineFixture : public ::testing::Test
{
protected:
    // Feeds status lines with these loads; answers the state after each.
    std::vector<int> feedLoads(const std::vector<int> &loads)
    {
        // Keeping the state after each line, and not just the last one, lets a test show on which
        // line of a run the step happens.
        std::vector<int> states;
        for (int load : loads) {
            machine.updateServerStatus(QString(), 20, load, 1, 10);
            states.push_back(machine.VQState());
        }
        return states;
    }

    vq::test::RecordingStateHost host;
    ServerStatusView view;
    // Declared above the machine, which is built from it; both the test and the machine see
    // changes to this one value.
    int sharedState = STOPPED;
    ServerStateMachine machine{host, sharedState, &view};
};

TEST_F(ServerStateMachineFixture, LoadBandsStepFromStartingToRunning)
{
    machine.setVQState(STARTING);
    EXPECT_EQ(host.events, QStringList({"starting", "progress Starting Server -10"}));
    host.events.clear();

    // Four busy lines leave the state alone and the fifth completes the run. The calm loads
    // further down need five lines in the same way to get from GENERATING to RUNNING.
    EXPECT_EQ(feedLoads({80, 80, 80, 80}), std::vector<int>(4, STARTING));
    EXPECT_EQ(feedLoads({80}), std::vector<int>{GENERATING});
    EXPECT_EQ(host.events, QStringList({"progress Generating Terrain 0"}));
    host.events.clear();

    EXPECT_EQ(feedLoads({30, 30, 30, 30}), std::vector<int>(4, GENERATING));
    EXPECT_EQ(feedLoads({30}), std::vector<int>{RUNNING});
    EXPECT_EQ(host.events,
              QStringList({"dismiss progress", "alert Server Started!", "worldStart"}));
}

// Each row puts the one shared machine into a state, feeds its loads and checks only the state at
// the end. A run of calm or busy lines completes at five, and a run of middling ones at nine. Some
// rows end just short of a run and others just complete one, so a changed limit shows up here.
TEST_F(ServerStateMachineFixture, RunsThatNeverCompleteHoldTheState)
{
    const struct
    {
        const char *name;
        int from;
        std::vector<int> loads;
        int state;
    } cases[]{
        {"alternating bands", GENERATING, {50, 30, 50, 30, 50, 30, 50, 30, 50, 30}, GENERATING},
        {"busy keeps generating", GENERATING, std::vector<int>(20, 90), GENERATING},
        {"eight middling lines", GENERATING, std::vector<int>(8, 70), GENERATING},
        {"nine middling lines", GENERATING, std::vector<int>(9, 41), RUNNING},
        {"any band leaves starting", STARTING, {40, 40, 40, 40, 40}, GENERATING},
        {"changing bands hold starting", STARTING, {40, 41, 71, 40, 41, 71}, STARTING},
        {"failed readings do not break a run", STARTING, {80, 80, -1, -1, 80, 80}, STARTING},
        {"failed readings do not count", STARTING, {80, 80, -1, -1, 80, 80, 80}, GENERATING},
        {"a calm reading breaks a busy run", STARTING, {80, 80, 0, 80, 80, 80}, STARTING},
        {"calm readings below 1 leave starting", STARTING, {0, 0, 0, 0, 0}, GENERATING},
        {"calm readings below 1 start the server", GENERATING, {0, 0, 0, 0, 0}, RUNNING},
        {"running stays running", RUNNING, std::vector<int>(10, 20), RUNNING},
        {"stopping ignores the lines", STOPPING, std::vector<int>(10, 20), STOPPING},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The machine is reused from row to row, so this call has to bring it to the row's
        // starting state whatever the row before left behind.
        machine.setVQState(c.from);
        feedLoads(c.loads);
        EXPECT_EQ(machine.VQState(), c.state);
    }
}

// A line in another band clears the old band's counter: after 90, 90, 50 the high count goes from
// 2 to 0 and the medium count is 1. A change of state then clears that one too.
TEST_F(ServerStateMachineFixture, EveryChangeResetsTheCounters)
{
    machine.setVQState(RUNNING);
    feedLoads({90, 90});
    EXPECT_EQ(machine.VQCPU_high_count(), 2);
    feedLoads({50});
    EXPECT_EQ(machine.VQCPU_high_count(), 0);
    EXPECT_EQ(machine.VQCPU_medium_count(), 1);
    machine.setVQState(STOPPING);
    EXPECT_EQ(machine.VQCPU_medium_count(), 0);
}

TEST_F(ServerStateMachineFixture, OnlyStatusLinesCountNotTheStoppedUpdates)
{
    machine.setVQState(STARTING);
    feedLoads({0, 0});
    EXPECT_EQ(machine.VQCPU_low_count(), 2) << "a calm program's load of 0 counts as low";
    // Draws STOPPED on the display while the state is still STARTING, and must leave the two calm
    // lines counted, or a start would need more lines than its run asks for.
    machine.showStoppedStatus(); // start-up's update
    EXPECT_EQ(machine.VQCPU_low_count(), 2);
    EXPECT_EQ(view.serverStatus_Label().text(), "STOPPED");
    machine.setVQState(STOPPED);
    EXPECT_EQ(machine.VQCPU_low_count(), 0);
    EXPECT_EQ(view.serverStatus_Label().text(), "STOPPED");
}

// Whether reaching STOPPED is a crash depends on a stop having been confirmed during the same run.
// The first stop here is confirmed; the second run ends without one, so the earlier confirmation
// must not carry over.
TEST_F(ServerStateMachineFixture, OnlyAnAskedForStopEndsWithoutACrash)
{
    machine.setVQState(RUNNING);
    machine.stopConfirmed();
    EXPECT_EQ(machine.VQState(), STOPPING);
    machine.setVQState(STOPPED);
    machine.setVQState(RUNNING);
    host.events.clear();
    machine.setVQState(STOPPED);
    EXPECT_EQ(host.events, QStringList({"dismiss progress", "alert Server Crashed!"}));
}

TEST_F(ServerStateMachineFixture, StopConfirmedEndsHostingThenSendsStop)
{
    machine.setVQState(RUNNING);
    host.events.clear();
    machine.stopConfirmed();
    // A repeated confirmation is passed on again, so worldEnd and sendStop are recorded twice,
    // each time in that order. The final alert still reports a stop and not a crash.
    machine.stopConfirmed(); // asked again while stopping
    machine.setVQState(STOPPED);
    EXPECT_EQ(host.events, QStringList({"worldEnd", "sendStop", "worldEnd", "sendStop",
                                        "dismiss progress", "alert Server Stopped!"}));
    EXPECT_EQ(view.serverStatus_Label().text(), "STOPPED");
}

TEST_F(ServerStateMachineFixture, TapStartsWhenStoppedAndAsksOtherwise)
{
    for (int state : {STOPPED, STARTING, RUNNING, STOPPING}) {
        // Sets the state without the host calls that setVQState makes, so the list below holds
        // nothing but the answers to the four taps.
        machine.storeVQState(state);
        machine.serverControlClick();
    }
    EXPECT_EQ(host.events,
              QStringList({"start", "ask to stop", "ask to stop", "ask to stop"}));
}

TEST_F(ServerStateMachineFixture, StateLivesInTheSharedValueAndDrawsOnTheCurrentDisplay)
{
    machine.setVQState(STARTING);
    EXPECT_EQ(sharedState, STARTING);

    // Stands for the display of a later start-up. Once it is set, state changes are drawn on it
    // alone, while the shared state carries on unchanged by the exchange.
    ServerStatusView rebuilt;
    machine.setStatusView(&rebuilt);
    machine.setVQState(GENERATING);
    EXPECT_EQ(rebuilt.serverStatus_Label().text(), "GENERATING");
    EXPECT_EQ(view.serverStatus_Label().text(), "STARTING") << "the old display is left alone";

    machine.setStatusView(nullptr); // between start-ups nothing is drawn
    machine.setVQState(STOPPED);
    EXPECT_EQ(sharedState, STOPPED);
}

// Ticks are shown against 20, load against 100 and players against the given maximum, so 10 ticks,
// a load of 50 and 5 of 20 players give 0.5, 0.5 and 0.25. Rings stop at 1.0 while their text
// keeps the real figure, such as 25. A zero leaves the text empty, a failed load of -1 is drawn
// like 0, and 2 players of a maximum of 0 fill the ring.
TEST_F(ServerStateMachineFixture, StatusDisplayFigures)
{
    const struct
    {
        const char *name;
        int ticks, load, players, maximum;
        double ticksProgress;
        QString ticksLabel;
        double loadProgress;
        QString loadText;
        double playersProgress;
        QString playersLabel;
    } cases[]{
        {"figures", 10, 50, 5, 20, 0.5, "10", 0.5, "50", 0.25, "5"},
        {"above the top", 25, 150, 3, 2, 1.0, "25", 1.0, "150", 1.0, "3"},
        {"full load", 20, 100, 0, 10, 1.0, "20", 1.0, "100", 0.0, ""},
        {"nothing", 0, 0, 0, 0, 0.0, "", 0.0, "", 0.0, ""},
        {"failed load reading", 0, -1, 2, 0, 0.0, "", 0.0, "", 1.0, "2"},
    };
    // In RUNNING the loads of the rows cannot move the state on, so the rows do not affect each
    // other.
    machine.setVQState(RUNNING);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        machine.updateServerStatus(QString(), c.ticks, c.load, c.players, c.maximum);
        EXPECT_DOUBLE_EQ(view.serverStatus_TPS().progress(), c.ticksProgress);
        EXPECT_EQ(view.serverStatus_TPS().startLabelText(), c.ticksLabel);
        EXPECT_DOUBLE_EQ(view.serverStatus_Load().progress(), c.loadProgress);
        EXPECT_EQ(view.serverStatus_Load().text(), c.loadText);
        EXPECT_DOUBLE_EQ(view.serverStatus_PlayerCount().progress(), c.playersProgress);
        EXPECT_EQ(view.serverStatus_PlayerCount().startLabelText(), c.playersLabel);
        EXPECT_EQ(view.serverStatus_Label().text(), "");
    }
}

TEST(CircularProgressLabel, ProgressEasesOutOverHalfASecond)
{
    vq::platform::CircularProgressLabel ring;
    ring.setProgress(1.0);
    EXPECT_DOUBLE_EQ(ring.progress(), 1.0);
    // progress() answers the new target at once, while shownProgress() follows it with the
    // animation and is still behind here. The 200 ms added to the wait leave room for a slow event
    // loop.
    EXPECT_LT(ring.shownProgress(), 1.0);
    QTest::qWait(vq::platform::CircularProgressLabel::animationMilliseconds + 200);
    EXPECT_DOUBLE_EQ(ring.shownProgress(), 1.0);
}

} // namespace

namespace {

TEST(ServerStatusView, TapIsReported)
{
    ServerStatusView view;
    int taps = 0;
    QObject::connect(&view, &ServerStatusView::tapped, [&] { ++taps; });
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(taps, 1);
}

// A retired display goes on working in its bar, taps included, and is deleted only once it is
// itself hidden. Hiding the bar must not count as that, although Qt sends the display a hide event
// then too.
TEST(ServerStatusView, ARetiredDisplayStaysInItsBarUntilTheBarLetsItGo)
{
    QWidget bar;
    auto *display = new ServerStatusView(&bar);
    // Turns null when the widget is deleted, so the test can ask about its lifetime without
    // touching a dangling pointer.
    const QPointer<ServerStatusView> shown(display);
    int taps = 0;
    QObject::connect(display, &ServerStatusView::tapped, [&] { ++taps; });
    bar.show();
    display->retire();
    bar.hide(); // the window goes, the bar keeps its display
    bar.show();
    // Deferred deletes wait for the event loop, which the test does not run, so they are delivered
    // by hand. Without this the check below would pass even if the display had been scheduled for
    // deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(shown);
    QTest::mouseClick(display, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(taps, 1);

    display->hide(); // the bar shows the new display in its place
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown);

    // This display is already hidden when it is retired, so no later hide would come to trigger
    // the deletion; retire() has to schedule it at once.
    auto *neverShown = new ServerStatusView(&bar);
    neverShown->hide();
    const QPointer<ServerStatusView> unused(neverShown);
    neverShown->retire();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(unused);
}

} // namespace
