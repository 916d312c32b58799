/*
 * Checks the chain of background tasks and the silent player that keep the application running,
 * using a hand-moved clock and fakes that record what they are asked. Going to the background
 * begins a task; its expiry sets a timer, and that timer begins the next task three seconds later.
 * Becoming active breaks the chain, and an audio interruption restarts the player. The last test
 * leaves the fakes aside and runs the timed task service on real, very short timers.
 */
#include "host/BackgroundKeepAlive.h"
#include "host/KeepAliveClip.h"
#include "platform/BackgroundTasks.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vq;
using namespace std::chrono_literals;
using platform::BackgroundTasks;

namespace {

// A clock of our own: timers fire only when the test moves it.
class FakeClock
{
public:
    class Timer : public platform::OneShotTimer
    {
    public:
        explicit Timer(FakeClock &clock) : m_clock(clock) {}
        void schedule(std::chrono::milliseconds delay, std::function<void()> fire) override
        {
            m_due = m_clock.now + delay;
            m_fire = std::move(fire);
        }
        // Clears only the due time, and that alone decides whether the timer is valid and can
        // fire.
        void invalidate() override { m_due.reset(); }
        bool isValid() const override { return m_due.has_value(); }

    private:
        friend class FakeClock;
        FakeClock &m_clock;
        std::optional<std::chrono::milliseconds> m_due;
        std::function<void()> m_fire;
    };

    // Fires the timers due within the span, earliest first, and sets the clock to each one's due
    // time before its callback. The search starts over after each firing, so a timer set by a
    // callback also fires in the same call if it falls within the span. With equal due times the
    // one listed first goes first.
    void advance(std::chrono::milliseconds by)
    {
        const auto until = now + by;
        for (;;) {
            Timer *next = nullptr;
            for (Timer *timer : timers)
                if (timer->m_due && *timer->m_due <= until && (!next || *timer->m_due < *next->m_due))
                    next = timer;
            if (!next)
                break;
            now = *next->m_due;
            // Cleared before the callback runs, so that the callback finds the timer invalid and
            // can schedule it again without that being wiped afterwards.
            next->m_due.reset();
            next->m_fire();
        }
        now = until;
    }

    std::chrono::milliseconds now{0};
    // Only timers entered here are fired by advance(), whatever clock they were built with.
    std::vector<Timer *> timers;
};

class FakeTasks : public BackgroundTasks
{
public:
    TaskIdentifier beginBackgroundTask(const QString &name, std::function<void()> expiry) override
    {
        log << "begin " + name;
        // The attempt is logged before it is refused, so tests can count tries that gave no task;
        // a refusal uses up no identifier.
        if (refuse)
            return invalidTask;
        running.emplace(next, std::move(expiry));
        return next++;
    }
    void endBackgroundTask(TaskIdentifier task) override
    {
        log << QStringLiteral("end %1").arg(task);
        running.erase(task);
    }
    // Plays the system running out of patience with a task. The task must still be running, since
    // at() throws for an unknown one.
    void expire(TaskIdentifier task) { running.at(task)(); }

    bool refuse = false;
    TaskIdentifier next = 1;
    std::map<TaskIdentifier, std::function<void()>> running;
    QStringList log;
};

class FakePlayer : public platform::AudioPlayer
{
public:
    void setDelegate(platform::AudioPlayerDelegate *d) override { delegate = d; }
    void prepareToPlay() override {}
    void play() override { ++plays; }
    void stop() override {}
    void setVolume(float v) override { volume = v; }
    platform::AudioPlayerDelegate *delegate = nullptr;
    int plays = 0;
    // Starts at full volume, so a volume of 0 in a test shows that the keep-alive set it.
    float volume = 1;
};

class FakeHost : public host::KeepAliveHost
{
public:
    void reconnectNetwork() override { ++reconnects; }
    int reconnects = 0;
};

class BackgroundKeepAliveTest : public ::testing::Test
{
protected:
    BackgroundKeepAliveTest()
    {
        // The timers are entered before setUp(), so anything it schedules is already under the
        // clock's control.
        clock.timers = {&chunkTimer, &audioTimer};
        keepAlive.setUp();
    }

    FakeClock clock;
    FakeClock::Timer chunkTimer{clock};
    FakeClock::Timer audioTimer{clock};
    FakeTasks tasks;
    FakePlayer player;
    FakeHost host;
    // Declared last because it is built from the fakes above, and so it is also destroyed before
    // them.
    host::BackgroundKeepAlive keepAlive{host, player, tasks, chunkTimer, audioTimer};
};

} // namespace

TEST(KeepAliveClip, IsTheSilentWaveFileByteForByte)
{
    const QByteArray expected = QByteArray::fromHex(
        "52494646c400000057415645666d74201000000001000100401f0000803e00000200100064617461a0000000"
        "ffff010000000100feff0300fbff0600fdffffff0300feff0100ffff000000000200fdff0300fcff0500fbff"
        "0400fdff0300feff00000200fcff0500fbff0600faff0500fcff02000000ffff0300faff0700f9ff0500ffff"
        "feff0300fdff02000000feff0300fdff0300fdff0200ffffffff0400fbff0500fcff0200000000000100feff"
        "0200feff0200ffffffff0200feff01000000ffff01000000feff0300");
    // A clip of the wrong length shows up here as two plain numbers, before the full comparison.
    EXPECT_EQ(host::keepAliveClip().size(), 204);
    EXPECT_EQ(host::keepAliveClip(), expected);
}

TEST_F(BackgroundKeepAliveTest, TheSilentPlayerPlaysAtVolumeZero)
{
    EXPECT_EQ(player.plays, 1);
    EXPECT_EQ(player.volume, 0);
    EXPECT_EQ(player.delegate != nullptr, true);
}

TEST_F(BackgroundKeepAliveTest, EachExpiryRenewsTheTaskThreeSecondsLater)
{
    keepAlive.applicationWentBackground();
    EXPECT_EQ(keepAlive.chunkTaskIdentifier(), 1u);
    tasks.expire(1);
    // One millisecond before the renewal the old identifier is still in place; at exactly 3000 ms
    // it becomes 2.
    clock.advance(2999ms);
    EXPECT_EQ(keepAlive.chunkTaskIdentifier(), 1u);
    clock.advance(1ms);
    EXPECT_EQ(keepAlive.chunkTaskIdentifier(), 2u);
    EXPECT_EQ(tasks.log, QStringList({"begin chunkTask", "end 1", "begin chunkTask"}));
    EXPECT_EQ(tasks.running.size(), 1u);
}

TEST_F(BackgroundKeepAliveTest, EnteringTheBackgroundTwiceKeepsOneTask)
{
    keepAlive.applicationWentBackground();
    keepAlive.applicationWentBackground();
    // The first task is ended before the second begins, so a repeated notice leaves no task behind
    // that nobody would end.
    EXPECT_EQ(tasks.log, QStringList({"begin chunkTask", "end 1", "begin chunkTask"}));
    EXPECT_EQ(tasks.running.size(), 1u);
}

TEST_F(BackgroundKeepAliveTest, ARefusedTaskIsTriedOnceMoreThreeSecondsLater)
{
    tasks.refuse = true;
    keepAlive.applicationWentBackground();
    EXPECT_EQ(keepAlive.chunkTaskIdentifier(), BackgroundTasks::invalidTask);
    EXPECT_TRUE(chunkTimer.isValid());
    // The first refusal leaves a timer, which makes the second and last attempt. A further minute
    // adds nothing to the log.
    clock.advance(3000ms);
    EXPECT_EQ(tasks.log.size(), 2);
    clock.advance(60000ms);
    EXPECT_EQ(tasks.log.size(), 2) << "startChunk itself does not retry";
}

TEST_F(BackgroundKeepAliveTest, BecomingActiveEndsTheChainCancelsARenewalAndReconnects)
{
    keepAlive.applicationWentBackground();
    tasks.expire(1);
    keepAlive.applicationBecameActive();
    EXPECT_TRUE(tasks.running.empty());
    EXPECT_FALSE(chunkTimer.isValid());
    // Goes well past the three seconds after which the renewal would have begun a new task, had
    // the timer been left set.
    clock.advance(10000ms);
    EXPECT_EQ(tasks.log, QStringList({"begin chunkTask", "end 1"}));
    EXPECT_EQ(host.reconnects, 1);
}

// The player has played once since setUp(). The end of the interruption at 1000 ms plays it a
// second time, and the timer plays it a third time at 3000 ms, counted from the start of the
// interruption.
TEST_F(BackgroundKeepAliveTest, AShortInterruptionRestartsThePlayerAtOnceAndAgainAfterThreeSeconds)
{
    player.delegate->audioPlayerBeginInterruption();
    clock.advance(1000ms);
    player.delegate->audioPlayerEndInterruption();
    EXPECT_EQ(player.plays, 2);
    clock.advance(2000ms);
    EXPECT_EQ(player.plays, 3);
    EXPECT_EQ(tasks.log, QStringList({"begin chunkTask", "end 1", "begin chunkTask"}));
    EXPECT_EQ(player.volume, 0);
}

TEST(TimedBackgroundTasks, ATaskExpiresAfterItsAllowanceAndHoldsTheInhibitorWhileAnyRuns)
{
    struct Inhibitor : platform::SleepInhibitor
    {
        // The count follows construction and destruction, so held is the number of inhibitors
        // alive at that moment.
        explicit Inhibitor(int &held) : count(held) { ++count; }
        ~Inhibitor() override { --count; }
        int &count;
    };
    // Declared before the service, so it outlives any inhibitor the service still holds when the
    // test ends.
    int held = 0;
    platform::TimedBackgroundTasks tasks(20ms, [&held] { return std::make_unique<Inhibitor>(held); });
    int expiries = 0;
    const auto first = tasks.beginBackgroundTask("chunkTask", [&expiries] { ++expiries; });
    const auto second = tasks.beginBackgroundTask("chunkTask", {});
    EXPECT_NE(first, BackgroundTasks::invalidTask);
    EXPECT_NE(first, second);
    // Two tasks share one inhibitor. Ending the first keeps it, and only ending the last one lets
    // it go.
    EXPECT_EQ(held, 1);
    ASSERT_TRUE(QTest::qWaitFor([&expiries] { return expiries == 1; }, 5000));
    tasks.endBackgroundTask(first);
    EXPECT_EQ(held, 1);
    tasks.endBackgroundTask(second);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(tasks.runningTasks(), 0u);

    // A factory that gives no inhibitor must not stop tasks from being granted; they then run
    // without one.
    platform::TimedBackgroundTasks withoutBus(20ms, [] { return nullptr; });
    EXPECT_NE(withoutBus.beginBackgroundTask("chunkTask", {}), BackgroundTasks::invalidTask);
    EXPECT_FALSE(withoutBus.holdsInhibitor());
}
