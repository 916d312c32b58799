/*
 * Checks the processor load and memory readings, first against a made-up process folder with a
 * hand-set clock, then against the running test process. Load is worked out from the tick counts
 * of all threads between two readings, so a first reading gives 0 and later ones depend on the one
 * before.
 */
#include "host/ProcessLoad.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>
#include <unistd.h>

using vq::host::ProcessLoad;

namespace {

class ProcessLoadFixture : public ::testing::Test
{
protected:
    // The ticks are totals since the thread began, so writing the same thread again replaces its
    // totals.
    void writeThread(const QString &threadId, quint64 userTicks, quint64 systemTicks)
    {
        QDir(m_proc.path()).mkpath("task/" + threadId);
        QFile stat(m_proc.filePath("task/" + threadId + "/stat"));
        ASSERT_TRUE(stat.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The thread name holds spaces and closing brackets, so the fields can be found only by
        // counting from the last bracket. User and system ticks are fields 14 and 15.
        stat.write(QStringLiteral("%1 (php worker) x) S 1 1 1 0 -1 0 0 0 0 0 %2 %3 0 0 20 0 1 0\n")
                       .arg(threadId).arg(userTicks).arg(systemTicks).toUtf8());
    }

    // The load that a number of ticks in one second gives: the share of one processor.
    static float expectedLoad(quint64 ticks)
    {
        // At 100 ticks a second, 50 ticks give 50 percent.
        return float(double(ticks) / double(sysconf(_SC_CLK_TCK)) * 100.0);
    }

    // m_proc and m_now come before m_load, whose initializer uses the folder's path and whose
    // clock reads m_now, in nanoseconds.
    QTemporaryDir m_proc;
    qint64 m_now = 0;
    ProcessLoad m_load{m_proc.path(), [this] { return m_now; }, 8};
};

TEST_F(ProcessLoadFixture, LoadIsTheThreadTimeSinceThePreviousReading)
{
    writeThread("100", 10, 5);
    writeThread("101", 3, 0);
    EXPECT_EQ(m_load.processCPULoad(), 0.0f);

    m_now += 1'000'000'000;
    // The total goes from 15 to 55. The ended thread's 3 ticks are not subtracted, and the new
    // thread counts in full, which makes 50.
    writeThread("100", 40, 15); // +40
    QDir(m_proc.filePath("task/101")).removeRecursively(); // ended
    writeThread("102", 6, 4); // new: +10
    EXPECT_FLOAT_EQ(m_load.processCPULoad(), expectedLoad(50));

    m_now += 1'000'000'000;
    EXPECT_EQ(m_load.processCPULoad(), 0.0f);

    // Two threads busy for the whole second: more than the program's one thread can use.
    const quint64 second = quint64(sysconf(_SC_CLK_TCK));
    // Two full seconds of thread time within one second would be 200 percent; the result is capped
    // at 100.
    writeThread("100", 40 + second, 15);
    writeThread("102", 6 + second, 4);
    m_now += 1'000'000'000;
    EXPECT_EQ(m_load.processCPULoad(), 100.0f);
}

TEST_F(ProcessLoadFixture, FailuresGiveMinusOne)
{
    EXPECT_EQ(m_load.processCPULoad(), -1.0f); // no task folder
    writeThread("100", 1, 1);
    QFile stat(m_proc.filePath("task/100/stat"));
    ASSERT_TRUE(stat.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The line ends before the tick fields, so it cannot be read as a thread's time.
    stat.write("100 (x) S 1");
    stat.close();
    EXPECT_EQ(m_load.processCPULoad(), -1.0f);
    // The folder holds thread files and nothing about memory, so there is no value.
    EXPECT_FALSE(m_load.residentMemoryBytes());
}

TEST(ProcessLoad, ReadsThisProcess)
{
    ProcessLoad load;
    EXPECT_EQ(load.processCPULoad(), 0.0f);
    // Measures CPU time rather than elapsed time, so the loop does its full work even on a busy
    // machine.
    const auto cpuNanoseconds = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    };
    // Spend 50 ms of CPU time, several clock ticks.
    for (const qint64 start = cpuNanoseconds(); cpuNanoseconds() - start < 50'000'000;) {
    }
    const float busy = load.processCPULoad();
    EXPECT_GT(busy, 0.0f);
    EXPECT_LE(busy, 100.0f);
    ASSERT_TRUE(load.residentMemoryBytes());
    EXPECT_GT(*load.residentMemoryBytes(), quint64(1) << 20);
}

} // namespace
