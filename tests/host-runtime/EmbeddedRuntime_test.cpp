/*
 * Runs short PHP scripts through EmbeddedRuntime::run and checks three things: the outcome it
 * returns, the chunks of text it hands over, and the state it leaves in the process. The fixture
 * writes the script and its settings to a temporary folder, fills a RuntimeRun and appends every
 * chunk to a list, so a test that runs more than one script clears that list in between. The
 * onChunk hook lets a test act in the middle of a run, for example to start a second run or to let
 * another thread ask for a stop. The tests at the end add a fixture that compares signal handlers
 * and locale around the runs.
 */
#include "host/EmbeddedRuntime.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace vq::host {
namespace {

// A main script and an ini file in a fresh folder, run through the bridge on the test thread.
class EmbeddedRuntimeTest : public ::testing::Test
{
protected:
    // Wraps a fixed list in a callable that always gives an answer. An empty list is still an
    // answer, so the main script runs; only nullopt, as passed through runScriptAfterCodeFrom,
    // leads to NoCode.
    RuntimeOutcome runScript(const QByteArray &mainScript, QList<QByteArray> codeBefore = {},
                             const RuntimeStopRequest *stop = nullptr)
    {
        return runScriptAfterCodeFrom(
            mainScript, [codeBefore] { return std::optional(codeBefore); }, stop);
    }

    RuntimeOutcome
    runScriptAfterCodeFrom(const QByteArray &mainScript,
                           std::function<std::optional<QList<QByteArray>>()> codeBefore,
                           const RuntimeStopRequest *stop = nullptr)
    {
        // Both files are written again on every call, and WriteOnly truncates, so several scripts
        // can be run one after the other in the same folder.
        write("main.php", mainScript);
        write("php.ini", "opcache.enable=0\npcre.jit=0\n");
        RuntimeRun run;
        run.iniPath = m_folder.filePath("php.ini");
        run.codeBeforeScript = std::move(codeBefore);
        run.evalName = "veskvq";
        run.mainScriptPath = m_folder.filePath("main.php");
        // The chunk is stored before the hook is called, so a hook finds its own chunk already in
        // the list. The call comes while the run is still going on, which the tests for nested
        // runs and for stops depend on.
        run.output = [this](const QString &chunk) {
            chunks << chunk;
            if (onChunk)
                onChunk();
        };
        run.stop = stop;
        return EmbeddedRuntime::run(run);
    }

    QString allOutput() const { return chunks.join(QString()); }

    QStringList chunks;
    // Empty unless a test sets it, hence the check before the call. It stays set for later runs in
    // the same test, so whatever it captures must outlive them.
    std::function<void()> onChunk;

private:
    void write(const char *name, const QByteArray &content)
    {
        QFile file(m_folder.filePath(QLatin1String(name)));
        // A failed ASSERT leaves only this helper, not the test that called it: the failure is
        // recorded and the run still goes ahead.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir m_folder;
};

TEST_F(EmbeddedRuntimeTest, EveryWayOfPrintingReachesTheOutputInOrder)
{
    const RuntimeOutcome outcome = runScript(R"(<?php
        echo "echo\n";
        fwrite(STDOUT, "constant out\n");
        fwrite(STDERR, "constant err\n");
        file_put_contents('php://stdout', "stream out\n");
        file_put_contents('php://STDERR', "stream err\n");
        $memory = fopen('php://memory', 'w+');
        fwrite($memory, "memory\n");
        rewind($memory);
        echo stream_get_contents($memory);
        echo PHP_SAPI;
    )");

    EXPECT_EQ(outcome, RuntimeOutcome::Returned);
    EXPECT_EQ(chunks, QStringList({"echo\n", "constant out\n", "constant err\n", "stream out\n",
                                   "stream err\n", "memory\n", "cli"}));
}

TEST_F(EmbeddedRuntimeTest, HighBytesStillGiveATextPerWrite)
{
    // The doubled backslashes leave the escapes to PHP, which turns them into raw bytes. The first
    // text is valid UTF-8 and is decoded as such; the bytes FC FF are not, so each becomes the
    // character of the same number. The empty echo gives no chunk, which leaves two.
    runScript("<?php echo \"gr\\xC3\\xBC\\xC3\\x9F\"; echo \"latin \\xFC\\xFF\"; echo \"\";");

    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(chunks[0], QString::fromUtf8("grüß"));
    EXPECT_EQ(chunks[1], QStringLiteral("latin \u00FC\u00FF"));
}

TEST_F(EmbeddedRuntimeTest, CodeBeforeTheScriptRunsFirstInItsNamespace)
{
    // The first piece has a namespace block of its own and the second has none, so they must be
    // run as separate pieces of code. $GLOBALS means the same array in any namespace, which is how
    // the main script sees both values.
    const RuntimeOutcome outcome =
        runScript("<?php echo $GLOBALS['first'], '|', $GLOBALS['second'];",
                  {"namespace varnoquill {    $GLOBALS['first'] = 'a';}",
                   "$GLOBALS['second'] = 'b';"});

    EXPECT_EQ(outcome, RuntimeOutcome::Returned);
    EXPECT_EQ(allOutput(), "a|b");
}

struct FailureCase
{
    const char *name;
    QByteArray mainScript;
    QList<QByteArray> codeBefore;
    // Looked for anywhere in the joined output, not just at its end, because PHP's error messages
    // put more text around it.
    const char *lastOutput;
};

TEST_F(EmbeddedRuntimeTest, ExitAndFatalErrorsEndTheRunAsFailure)
{
    // The status given to exit makes no difference: exit(3), a plain exit and exit(0) in the code
    // before all count as ScriptFailed. In the last case the first piece is good and the second
    // does not parse, and the main script must then not run at all.
    const FailureCase failureCases[] = {
        {"exit with a status", "<?php echo 'before'; exit(3); echo 'after';", {}, "before"},
        {"exit without a status", "<?php echo 'before'; exit; echo 'after';", {}, "before"},
        {"fatal error", "<?php echo 'before'; undefined_function(); echo 'after';", {},
         "Call to undefined function"},
        {"uncaught exception", "<?php echo 'before'; throw new Exception('boom');", {}, "boom"},
        {"exit in the code before", "<?php echo 'after';", {"echo 'before'; exit(0);"}, "before"},
        {"parse error in the code before", "<?php echo 'after';", {"echo 'before';", "if ("},
         "Parse error"},
    };
    for (const FailureCase &failureCase : failureCases) {
        chunks.clear();
        EXPECT_EQ(runScript(failureCase.mainScript, failureCase.codeBefore),
                  RuntimeOutcome::ScriptFailed)
            << failureCase.name;
        // In the cases that hold it, this word is printed only by code past the point where the
        // run has to end; for the code before, that is the whole main script.
        EXPECT_FALSE(allOutput().contains("after")) << failureCase.name;
        EXPECT_TRUE(allOutput().contains(failureCase.lastOutput))
            << failureCase.name << ": " << allOutput().toStdString();
    }
    // The runtime starts afresh after every failure.
    chunks.clear();
    EXPECT_EQ(runScript("<?php echo 'fresh';"), RuntimeOutcome::Returned);
    EXPECT_EQ(allOutput(), "fresh");
}

TEST_F(EmbeddedRuntimeTest, SecondRunStartsWithAFreshRuntime)
{
    ASSERT_EQ(runScript("<?php define('ONCE', 1); $GLOBALS['kept'] = 'x'; echo 'one';"),
              RuntimeOutcome::Returned);
    chunks.clear();

    // Prints just "fresh" if both the constant and the global are gone. A constant left over would
    // give "kept", and a global left over "freshkept".
    EXPECT_EQ(
        runScript("<?php echo defined('ONCE') ? 'kept' : 'fresh', isset($kept) ? 'kept' : '';"),
        RuntimeOutcome::Returned);
    EXPECT_EQ(allOutput(), "fresh");
}

TEST_F(EmbeddedRuntimeTest, OnlyOneRuntimeAtATime)
{
    // Stays empty if the hook is never called, and the comparison with Busy then fails as well.
    std::optional<RuntimeOutcome> nestedOutcome;
    // Starts a second run on the same thread from inside the output callback, when the outer run
    // is certain to be active. The outer run must still end as Returned.
    onChunk = [&nestedOutcome] {
        RuntimeRun nested;
        nested.mainScriptPath = QStringLiteral("/nonexistent.php");
        nested.output = [](const QString &) {};
        nestedOutcome = EmbeddedRuntime::run(nested);
    };

    EXPECT_EQ(runScript("<?php echo 'outer';"), RuntimeOutcome::Returned);
    EXPECT_EQ(nestedOutcome, RuntimeOutcome::Busy);
}

TEST_F(EmbeddedRuntimeTest, AStopFromAnotherThreadEndsTheProgramAsAnExit)
{
    // The first loop keeps executing PHP code, while the second spends most of its time in a sleep
    // call. A stop has to get through to both.
    const struct
    {
        const char *name;
        const char *loop;
    } loops[]{
        {"busy", "while (true) { ++$i; }"},
        {"sleeping", "while (true) { usleep(1000); }"},
    };
    for (const auto &loop : loops) {
        SCOPED_TRACE(loop.name);
        chunks.clear();
        RuntimeStopRequest stop;
        std::atomic<bool> looping = false;
        // The first chunk, "looping", shows that the script has registered its shutdown function
        // and is about to enter the loop, so the stop does not come before the run has begun. The
        // later "shut down" chunk sets the flag again, without effect.
        onChunk = [&looping] { looping = true; };
        std::thread stopper([&] {
            while (!looping)
                std::this_thread::yield();
            stop.request();
        });
        const RuntimeOutcome outcome = runScript(
            "<?php register_shutdown_function(function () { echo 'shut down'; });"
            "$i = 0; echo 'looping';" + QByteArray(loop.loop) + " echo 'after';",
            {}, &stop);
        // The thread uses stop and looping by reference, so it has to end before this pass of the
        // loop destroys them.
        stopper.join();
        EXPECT_EQ(outcome, RuntimeOutcome::ScriptFailed);
        EXPECT_EQ(chunks, QStringList({"looping", "shut down"}));
    }
}

TEST_F(EmbeddedRuntimeTest, AStopAskedBeforeTheRunStartsNothingAndStaysWithItsRun)
{
    // Asking first means that not even the code before the script may run, yet the outcome is
    // ScriptFailed, as for a stop in the middle.
    RuntimeStopRequest stop;
    stop.request();
    EXPECT_EQ(runScript("<?php echo 'script';", {"echo 'code before';"}, &stop),
              RuntimeOutcome::ScriptFailed);
    EXPECT_TRUE(chunks.isEmpty()) << allOutput().toStdString();

    // This run gets no stop request. Its loop gives a stop left over from the first run a chance
    // to take effect before the text is printed.
    EXPECT_EQ(runScript("<?php for ($i = 0; $i < 1000; ++$i) {} echo 'next run';"),
              RuntimeOutcome::Returned);
    EXPECT_EQ(allOutput(), "next run");
}

TEST_F(EmbeddedRuntimeTest, CodeBeforeTheScriptWithoutAnAnswerRunsNothing)
{
    // Counts the calls: the callable must be asked exactly once, even when it has no answer.
    int asked = 0;
    EXPECT_EQ(runScriptAfterCodeFrom("<?php echo 'script';",
                                     [&asked] {
                                         ++asked;
                                         return std::optional<QList<QByteArray>>();
                                     }),
              RuntimeOutcome::NoCode);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(chunks.isEmpty()) << allOutput().toStdString();

    EXPECT_EQ(runScript("<?php echo 'next run';"), RuntimeOutcome::Returned);
    EXPECT_EQ(allOutput(), "next run");
}

// Does nothing; only its address matters, since it tells this handler apart from the default and
// from one set by the runtime.
void testSignalHandler(int) {}

// Puts the process's handlers and LC_CTYPE into a known state and back afterwards.
class ProcessStateTest : public EmbeddedRuntimeTest
{
protected:
    static constexpr int watchedSignals[] = {SIGTERM, SIGUSR1, SIGINT, SIGPIPE, SIGPROF};

    void SetUp() override
    {
        for (int signal : watchedSignals)
            sigaction(signal, nullptr, &m_original[signal]);
        // The empty braces zero the flags and the signal mask, so nothing undefined is passed to
        // sigaction. Two signals get the custom handler and the other three keep what they had, so
        // the test covers both kinds.
        struct sigaction custom {};
        custom.sa_handler = testSignalHandler;
        sigaction(SIGTERM, &custom, nullptr);
        sigaction(SIGUSR1, &custom, nullptr);
        // Copied into a string because a later setlocale call may overwrite the text behind the
        // returned pointer.
        m_originalLocale = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_CTYPE, "C");
    }
    void TearDown() override
    {
        for (int signal : watchedSignals)
            sigaction(signal, &m_original[signal], nullptr);
        std::setlocale(LC_CTYPE, m_originalLocale.c_str());
    }

    static std::map<int, void (*)(int)> currentHandlers()
    {
        std::map<int, void (*)(int)> handlers;
        for (int signal : watchedSignals) {
            struct sigaction action {};
            // A null new action makes sigaction only report the current one, so reading the
            // handlers does not change them.
            sigaction(signal, nullptr, &action);
            handlers[signal] = action.sa_handler;
        }
        return handlers;
    }

private:
    std::map<int, struct sigaction> m_original;
    std::string m_originalLocale;
};

TEST_F(ProcessStateTest, SignalHandlersAndLocaleAreAsBeforeAfterEachShutdown)
{
    const auto handlersBefore = currentHandlers();

    ASSERT_EQ(runScript("<?php echo 'x';"), RuntimeOutcome::Returned);
    EXPECT_EQ(currentHandlers(), handlersBefore);
    // The second run ends through exit, so the handlers are checked after a failed run as well as
    // after a normal one.
    ASSERT_EQ(runScript("<?php exit(1);"), RuntimeOutcome::ScriptFailed);
    EXPECT_EQ(currentHandlers(), handlersBefore);
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

} // namespace
} // namespace vq::host
