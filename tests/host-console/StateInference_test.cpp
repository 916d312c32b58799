/*
 * Plays whole start-ups, from thread statistics in a temporary folder to the state and load text
 * on the display. For each simulated second the helper class moves its clock, adds processor ticks
 * to two threads, rewrites their files and sends a status line to the router. The router brings
 * the measured load to the state machine, which counts runs of lines. The same rows are run for 2,
 * 8 and 64 processors and must end alike.
 */
#include "host/Chromule.h"
#include "host/ProcessLoad.h"
#include "host/ServerOutputRouter.h"
#include "host/ServerStatusView.h"
#include "platform/CircularProgressLabel.h"
#include "tests/host-console/RecordingStateHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vq::host;

namespace {

// What the hosted program did in the second before a status line.
enum class Second {
    Idle,   // nothing at all: the load reads 0
    Calm,   // 5 % of a processor on the app's threads
    Busy,   // the runtime's thread busy all the time
    Failed, // calm, but the process's statistics cannot be read
};

// Has no console and nobody signed in, so the router's only visible effects in these tests are the
// state and the display.
class SilentOutputHost : public ServerOutputHost
{
public:
    void runInternalCommand(const QString &) override {}
    ConsoleScreenUpdates *console() override { return nullptr; }
    QString signedInUserId() override { return {}; }
    void sendServerRequest(const QString &, const QList<QPair<QString, QString>> &) override {}
};

// The state inference of one start on a machine of the given size: the app's threads in a
// stand-in of /proc/self, one status line a second through output routing into the state
// machine.
class StartOnMachine
{
public:
    // The clock is a lambda over m_now, so time moves only when a test adds a status line.
    explicit StartOnMachine(int processors)
        : m_load(m_proc.path(), [this] { return m_now; }, processors)
    {
        writeThreads(false);
        // The load is worked out from what changed between two readings, so one is taken before
        // the first line; the first second is measured against it.
        m_load.processCPULoad(); // the reading before the run
        m_stateMachine.setVQState(STARTING);
    }

    void statusLineAfter(Second second)
    {
        const quint64 ticksPerSecond = quint64(sysconf(_SC_CLK_TCK));
        // One second in nanoseconds, matching the one second of ticks that the cases below work
        // with.
        m_now += 1'000'000'000;
        switch (second) {
        case Second::Idle:
            break;
        case Second::Calm:
        case Second::Failed:
            // Multiplying before dividing keeps the integer share from becoming 0. At 100 ticks a
            // second the two threads gain 2 and 3 ticks, together 5 % of one processor. A failed
            // second gains them as well, so the first good reading afterwards still works out at 5
            // %.
            m_guiTicks += ticksPerSecond * 2 / 100;
            m_runtimeTicks += ticksPerSecond * 3 / 100;
            break;
        case Second::Busy:
            // At 100 ticks a second this makes 103 ticks in one second, more than one processor's
            // worth, yet the rows expect the load to read 100.
            m_guiTicks += 3;
            m_runtimeTicks += ticksPerSecond;
            break;
        }
        writeThreads(second == Second::Failed);
        m_router.handleServerOutput(
            QStringLiteral("\x1b]0;Sample|Online 0/20|Memory 5 MB|threads 1|Load 0%|TPS 20.00"));
    }

    int state() const { return m_state; }
    QString shownLoad() const { return m_view.serverStatus_Load().text(); }

private:
    // For a failed reading the second thread's line stops well before its processor time, while
    // the first thread's stays complete.
    void writeThreads(bool unreadable)
    {
        writeStat(QStringLiteral("1"), m_guiTicks);
        if (unreadable)
            writeLine(QStringLiteral("2"), "2 (php) S 1");
        else
            writeStat(QStringLiteral("2"), m_runtimeTicks);
    }

    // The ticks go into the 14th field, the thread's user time in Linux's stat layout; the system
    // time after it stays 0.
    void writeStat(const QString &threadId, quint64 ticks)
    {
        writeLine(threadId, QStringLiteral("%1 (vq) S 1 1 1 0 -1 0 0 0 0 0 %2 0 0 0 20 0 1 0\n")
                                .arg(threadId)
                                .arg(ticks)
                                .toUtf8());
    }

    void writeLine(const QString &threadId, const QByteArray &line)
    {
        QDir(m_proc.path()).mkpath(QStringLiteral("task/") + threadId);
        QFile stat(m_proc.filePath(QStringLiteral("task/%1/stat").arg(threadId)));
        ASSERT_TRUE(stat.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stat.write(line);
    }

    QTemporaryDir m_proc;
    // Stands above m_load because the clock given to m_load reads it.
    qint64 m_now = 0;
    quint64 m_guiTicks = 0;
    quint64 m_runtimeTicks = 0;
    ProcessLoad m_load;
    SilentOutputHost m_outputHost;
    vq::test::RecordingStateHost m_stateHost;
    ServerStatusView m_view;
    int m_state = STOPPED;
    ServerStateMachine m_stateMachine{m_stateHost, m_state, &m_view};
    Chromule m_chromule;
    RichText m_log;
    ServerOutputRouter m_router{m_outputHost, m_stateMachine, m_load, m_chromule, m_log};
};

std::vector<Second> repeat(Second second, int times)
{
    return std::vector<Second>(std::size_t(times), second);
}

std::vector<Second> operator+(std::vector<Second> first, const std::vector<Second> &then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Calm starts need ten lines, five to reach GENERATING and five more to reach RUNNING, so nine
// calm lines end in GENERATING. Failed seconds neither add to a run nor end it: four calm, three
// failed and one calm make a run of five. The load is a share of one processor, so the machine's
// size must not change a row.
TEST(StateInference, BandsMeanTheSameOnMachinesOfAnySize)
{
    using enum Second;
    const struct
    {
        const char *name;
        std::vector<Second> seconds;
        int state;
        QString shownLoad; // in the inner ring after the last line
    } cases[]{
        {"idle after start-up", repeat(Idle, 10), RUNNING, ""},
        {"calm after start-up", {Idle, Calm, Idle, Calm, Idle, Calm, Idle, Calm, Idle, Calm},
         RUNNING, "5"},
        {"one calm line short", repeat(Calm, 9), GENERATING, "5"},
        {"busy on one thread generates", repeat(Busy, 5), GENERATING, "100"},
        {"busy on one thread keeps generating", repeat(Busy, 30), GENERATING, "100"},
        {"generated, then calm", repeat(Busy, 8) + repeat(Calm, 5), RUNNING, "5"},
        {"failed readings count nothing", repeat(Calm, 4) + repeat(Failed, 3), STARTING, ""},
        {"failed readings do not break a run",
         repeat(Calm, 4) + repeat(Failed, 3) + repeat(Calm, 1), GENERATING, "5"},
        {"only failed readings", repeat(Failed, 20), STARTING, ""},
    };
    for (const int processors : {2, 8, 64}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " on " << processors << " processors");
            // Built anew for each row, so counters, ticks and clock start from zero.
            StartOnMachine start(processors);
            for (const Second second : c.seconds)
                start.statusLineAfter(second);
            EXPECT_EQ(start.state(), c.state);
            EXPECT_EQ(start.shownLoad(), c.shownLoad);
        }
    }
}

} // namespace
