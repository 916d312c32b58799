/*
 * Tests ServerLauncher with small PHP programs packed into a temporary core: the order and
 * grouping of the output, how a run ends, the refusal of a second start, destruction during a run,
 * and damaged files. The program runs apart from the main thread, and its output and its end reach
 * the spies only while the main thread handles events. Some tests hold events back on purpose to
 * fill the output queue. A test sets its program first and takes the request afterwards, because
 * the request carries digests of the files as they are at that moment.
 */
#include "host/ServerLauncher.h"

#include "host/OutputPieces.h"
#include "store/EncryptedData.h"
#include "tests/host-runtime/TestCore.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace vq::host {
namespace {

constexpr int runTimeoutMs = 20000;

class ServerLauncherTest : public ::testing::Test
{
protected:
    // Members are built in the order they are declared: the core needs the folder, and the spies
    // need the launcher. They are destroyed in reverse, so the launcher goes before the files its
    // program uses.
    ServerLauncherTest()
        : core(folders.documentsPath()),
          output(&launcher, &ServerLauncher::serverOutput),
          exited(&launcher, &ServerLauncher::serverDidExit),
          damaged(&launcher, &ServerLauncher::coreDamaged)
    {
    }

    // Starts a run and waits for its end; answers whether the program returned.
    std::optional<bool> runToEnd(const ServerRunRequest &request)
    {
        EXPECT_TRUE(launcher.start(request));
        if (!exited.wait(runTimeoutMs))
            return std::nullopt;
        // Takes the entry out of the spy, so the next call reads its own result and a later check
        // for no exit starts from zero.
        return exited.takeFirst().at(0).toBool();
    }

    // Waits for a file the program makes in its run folder, keeping the main thread busy: no
    // event is handled meanwhile.
    bool fileAppearsWhileBusy(const QString &name, int timeoutMs = runTimeoutMs) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!QFile::exists(core.filePath("RUN/" + name))) {
            if (deadline.hasExpired())
                return false;
            // Sleeps instead of running the event loop, so output piles up in the launcher while
            // the program works.
            QThread::msleep(5);
        }
        return true;
    }

    QString allOutput() const
    {
        QString text;
        for (const QList<QVariant> &arguments : output)
            text += arguments.at(0).toString();
        return text;
    }

    test::ScopedAppFolders folders;
    test::TestCore core;
    ServerLauncher launcher;
    QSignalSpy output;
    QSignalSpy exited;
    QSignalSpy damaged;
};

TEST_F(ServerLauncherTest, RunsPreludeStartCodeAndProgramInTheRunFolder)
{
    // The program looks at its surroundings from the inside: launch values, start code, working
    // folder, time zone and settings. The relative file name works only because RUN is the current
    // folder. Nothing is printed for __FILE__, as the expected "script at ." shows.
    core.setProgram(R"(<?php
        echo $GLOBALS['pp'], '|', $GLOBALS['vesk_world_name'], '|';
        echo isset($GLOBALS['start_code_ran']) ? 'start code' : 'no start code', '|';
        echo getcwd() === $GLOBALS['vesk_run_dir'] ? 'in RUN' : getcwd(), '|';
        echo date_default_timezone_get() !== '' ? 'zone' : 'no zone', '|';
        echo file_get_contents('varnoquill.yml'), '|';
        echo 'script at ', __FILE__, '.';
    )");
    ServerRunRequest request = core.request();
    request.globals.worldName = QStringLiteral("it's \\ here");

    EXPECT_EQ(runToEnd(request), true);
    EXPECT_EQ(allOutput(), "launch value|it's \\ here|start code|in RUN|zone|settings: 1\n|"
                           "script at .");
    EXPECT_EQ(damaged.size(), 0);
    EXPECT_TRUE(QFile::exists(core.filePath("php.ini")));
}

TEST_F(ServerLauncherTest, OutputArrivesOnTheMainThreadInWriteOrder)
{
    core.setProgram("<?php for ($i = 0; $i < 200; ++$i) echo \"$i,\";");

    EXPECT_EQ(runToEnd(core.request()), true);
    QStringList expected;
    for (int i = 0; i < 200; ++i)
        expected << QString::number(i) + ',';
    EXPECT_EQ(allOutput(), expected.join(QString()));
    // One chunk for each echo: so few writes, read as they come, are not joined.
    EXPECT_EQ(output.size(), 200);
}

// Output queued while the interface is busy: small plain writes are joined, commands and
// coloured text kept apart as the console needs them, nothing lost.
TEST_F(ServerLauncherTest, AFloodOfWritesWhileTheInterfaceIsBusyArrivesWholeAndInOrder)
{
    core.setProgram(R"(<?php
        touch('started');
        for ($i = 0; $i < 20000; ++$i) {
            echo "line $i\n";
            if ($i % 1000 == 0) echo "+cmd $i\n";
            if ($i % 7 == 0) echo "\x1b[31mred $i\x1b[0m\n";
        }
        touch('flooded');
    )");
    // Repeats the program's loop step by step, so the comparison finds any text that is lost,
    // doubled or out of place.
    QString expected;
    QStringList commands;
    for (int i = 0; i < 20000; ++i) {
        expected += QStringLiteral("line %1\n").arg(i);
        if (i % 1000 == 0) {
            commands << QStringLiteral("+cmd %1\n").arg(i);
            expected += commands.last();
        }
        if (i % 7 == 0)
            expected += QStringLiteral("\x1b[31mred %1\x1b[0m\n").arg(i);
    }

    ASSERT_TRUE(launcher.start(core.request()));
    // The interface is busy while the program writes: from its start on, however long that
    // start takes on a loaded machine.
    ASSERT_TRUE(fileAppearsWhileBusy("started"));
    // Gives the program time to fill the queue before the first event is handled.
    QThread::msleep(300);
    ASSERT_TRUE(exited.wait(runTimeoutMs));

    EXPECT_EQ(allOutput(), expected);
    QStringList commandChunks;
    for (const QList<QVariant> &arguments : output) {
        const QString chunk = arguments.at(0).toString();
        EXPECT_LE(chunk.size(), outputPieceLength);
        // Only the commands contain a plus sign. If one had been joined to other text, its chunk
        // would be longer than the expected line and the comparison would fail.
        if (chunk.contains(u'+'))
            commandChunks << chunk;
    }
    EXPECT_EQ(commandChunks, commands);
    // The program makes 20000 plain, 20 command and 2858 coloured writes, 22878 in all. The
    // whole-number division gives 2857, so the limit is 22877 and at least two writes must have
    // been joined.
    EXPECT_LT(output.size(), 20000 + 20 + 20000 / 7); // joined while the queue was full
}

TEST_F(ServerLauncherTest, TheProgramWaitsWhileTheInterfaceIsBusyAndGoesOnAfter)
{
    // Each write fills a piece, so nothing can be joined: past the queue's room the program waits.
    core.setProgram(R"(<?php
        touch('started');
        for ($i = 0; $i < 400; ++$i) echo str_repeat(chr(65 + $i % 26), 8192);
        touch('flooded');
    )");
    ASSERT_TRUE(launcher.start(core.request()));
    ASSERT_TRUE(fileAppearsWhileBusy("started"));
    // The file is made only after the last write, so its absence shows that the program is held up
    // in the loop.
    EXPECT_FALSE(fileAppearsWhileBusy("flooded", 500));

    ASSERT_TRUE(exited.wait(runTimeoutMs));
    EXPECT_TRUE(QFile::exists(core.filePath("RUN/flooded")));
    // Exactly 400 chunks means nothing was joined or split. The letter changes with every write
    // and returns to A after 26, so swapped neighbours would be noticed.
    ASSERT_EQ(output.size(), 400);
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(output.at(i).at(0).toString(), QString(8192, QChar(u'A' + i % 26))) << i;
}

TEST_F(ServerLauncherTest, ExitEndsTheRunAsFailureAndTheNextRunWorks)
{
    core.setProgram("<?php echo 'bye'; exit(0);");
    EXPECT_EQ(runToEnd(core.request()), false);

    core.setProgram("<?php echo 'again';");
    // Drops "bye" from the first run, since the spy keeps collecting across runs.
    output.clear();
    EXPECT_EQ(runToEnd(core.request()), true);
    EXPECT_EQ(allOutput(), "again");
}

TEST_F(ServerLauncherTest, SecondStartIsRefusedUntilTheRunHasEnded)
{
    core.setProgram("<?php echo 'waiting'; while (!file_exists('go')) usleep(10000); echo 'done';");
    ASSERT_TRUE(launcher.start(core.request()));
    // The first output proves that the program is running and waiting for its file, so the second
    // start really meets an active run.
    ASSERT_TRUE(output.wait(runTimeoutMs));

    EXPECT_FALSE(launcher.start(core.request()));
    EXPECT_TRUE(launcher.isRunning());
    core.writeFile("RUN/go", "");
    ASSERT_TRUE(exited.wait(runTimeoutMs));

    EXPECT_FALSE(launcher.isRunning());
    // The text appears once, so the refused start neither ran the program again nor disturbed the
    // one that was running.
    EXPECT_EQ(allOutput(), "waitingdone");
    EXPECT_EQ(runToEnd(core.request()), true);
}

TEST_F(ServerLauncherTest, AGoingLauncherStopsItsProgramAndWaitsForTheRuntimeToShutDown)
{
    core.setProgram("<?php echo 'running'; while (true) usleep(1000);");
    {
        // Destroyed at the end of this block, while its program is still in an endless loop. The
        // destructor must return only when the runtime is free, or the start that follows would
        // find it in use.
        ServerLauncher quitting;
        QSignalSpy running(&quitting, &ServerLauncher::serverOutput);
        ASSERT_TRUE(quitting.start(core.request()));
        ASSERT_TRUE(running.wait(runTimeoutMs));
    }
    // The runtime is free for the next run at once.
    core.setProgram("<?php echo 'next';");
    EXPECT_EQ(runToEnd(core.request()), true);
    EXPECT_EQ(allOutput(), "next");
}

TEST_F(ServerLauncherTest, AGoingLauncherReleasesAProgramWaitingForRoomForItsOutput)
{
    core.setProgram(R"(<?php
        touch('started');
        while (true) echo str_repeat('x', 8192);
    )");
    {
        ServerLauncher quitting;
        ASSERT_TRUE(quitting.start(core.request()));
        ASSERT_TRUE(fileAppearsWhileBusy("started"));
        // The program is now stuck in a write that only event handling could free, and the main
        // thread is about to wait in the destructor. The destructor has to release the writer
        // itself, or the two would wait for each other forever.
        QThread::msleep(100); // the queue fills while no event is handled
    }
    core.setProgram("<?php echo 'next';");
    EXPECT_EQ(runToEnd(core.request()), true);
    EXPECT_EQ(allOutput(), "next");
}

TEST_F(ServerLauncherTest, EditedSettingsCopyInRunIsReplacedBeforeTheCheck)
{
    // Only the copy in RUN is changed here, which is put right without complaint. The same change
    // in the core's own file counts as damage, as the first case in the table below shows.
    core.writeFile("RUN/varnoquill.yml", "edited: 1\n");
    core.setProgram("<?php echo file_get_contents('varnoquill.yml');");

    EXPECT_EQ(runToEnd(core.request()), true);
    EXPECT_EQ(allOutput(), "settings: 1\n");
}

struct DamageCase
{
    const char *name;
    void (*damage)(test::TestCore &core);
};

// The cases cover files that are changed, missing or not readable with the core's password. In the
// case with another password the encryption itself is in order, so only the password can give it
// away.
const DamageCase damageCases[] = {
    {"changed core settings file",
     [](test::TestCore &core) { core.setSettingsFile("settings: 2\n"); }},
    {"changed program", [](test::TestCore &core) { core.setProgram("<?php echo 'other';"); }},
    {"missing program", [](test::TestCore &core) { QFile::remove(core.filePath("1.bin")); }},
    {"missing start code", [](test::TestCore &core) { QFile::remove(core.filePath("3.bin")); }},
    {"missing launch value", [](test::TestCore &core) { QFile::remove(core.filePath("4.bin")); }},
    {"start code of another password",
     [](test::TestCore &core) {
         core.writeFile("3.bin", store::EncryptedData::encrypt("echo 1;", "other").value());
     }},
    {"launch value not encrypted", [](test::TestCore &core) { core.writeFile("4.bin", "junk"); }},
    {"empty launch value", [](test::TestCore &core) { core.setLaunchValue(""); }},
};

TEST_F(ServerLauncherTest, DamagedCoreFilesTakeTheDamagedCorePathBeforeAnyCodeRuns)
{
    for (const DamageCase &damageCase : damageCases) {
        // Each case gets its own folder and core, so earlier damage cannot cause a later result.
        // The launcher is shared, which also shows that it can start again after finding damage.
        const test::ScopedAppFolders caseFolders;
        test::TestCore caseCore(caseFolders.documentsPath());
        // Has to come before the damage: digests taken afterwards would match the changed files.
        const ServerRunRequest request = caseCore.request(); // digests of the intact files
        damageCase.damage(caseCore);
        output.clear();

        // The start itself succeeds; the damage is reported later by a signal.
        ASSERT_TRUE(launcher.start(request)) << damageCase.name;
        EXPECT_TRUE(damaged.wait(runTimeoutMs)) << damageCase.name;
        EXPECT_EQ(output.size(), 0) << damageCase.name;
        // A damaged core is reported instead of an ended run, so this spy stays empty through all
        // the cases.
        EXPECT_EQ(exited.size(), 0) << damageCase.name;
        EXPECT_FALSE(launcher.isRunning()) << damageCase.name;
    }
}

} // namespace
} // namespace vq::host
