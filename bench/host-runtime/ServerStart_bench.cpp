// The time from the start tap to the sample program's first output, against the start of a
// "php -r" process up to its first output, measured in the same run. Prints the ratio of the two.

#include "bench/support/RecordingReporter.h"
#include "host/HostedProgramContract.h"
#include "host/ServerStartPath.h"
#include "standin/hosted-program/PackedSampleProgram.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <utility>

namespace {

using namespace vq;

const QString password = QStringLiteral("bench,password0123456789");

// A central controller whose preconditions all hold, over a documents folder with the sample
// program's core files.
class BenchHost : public host::ServerStartHost
{
public:
    BenchHost()
        : m_program(standin::PackedSampleProgram::pack(m_documents.path(), password,
                                                       /*worldGenerationSeconds=*/0))
    {
    }

    // False when packing failed. Check it before any start, because sharedRunValues() uses the
    // program without looking.
    bool ready() const { return m_program.has_value(); }

    QString vpnAddress() override { return QStringLiteral("10.0.0.2"); }
    bool hasSignedInUser() override { return true; }
    void showSignInRequired() override {}
    std::optional<QJsonObject> selectedConfiguration() override
    {
        return QJsonObject{{"level-name", "Bench (flat)"}, {"_config_directory", "Config_1"}};
    }
    void showAlert(const QString &, const QString &) override {}
    void openLanDiscoverySocket() override {}
    void setHostingFlags(bool, bool) override {}
    void setVQState(int) override {}
    host::ServerRunRequest sharedRunValues() override
    {
        host::ServerLaunchGlobals globals;
        globals.userId = QStringLiteral("bench");
        globals.permissionGroups = QStringLiteral("{}");
        return m_program->runRequest(std::move(globals));
    }
    void clearConsoleLog() override {}

private:
    // Declared before m_program because the constructor packs into this folder's path, and members
    // are built in order of declaration.
    QTemporaryDir m_documents;
    std::optional<standin::PackedSampleProgram> m_program;
};

// Runs the event loop until the signal comes.
template <typename Signal>
void waitFor(const host::ServerLauncher &launcher, Signal signal)
{
    // Only a signal emitted after the connect ends the loop; one that came earlier is missed and
    // the wait goes on. The connection goes away with the loop, so repeated calls leave none
    // behind.
    QEventLoop loop;
    QObject::connect(&launcher, signal, &loop, &QEventLoop::quit);
    loop.exec();
}

void tapToFirstOutput(benchmark::State &state)
{
    BenchHost benchHost;
    if (!benchHost.ready()) {
        state.SkipWithError("the core files could not be packed");
        return;
    }
    host::ServerLauncher launcher;
    host::ServerStartPath startPath(benchHost, launcher);
    // The program listens on its ports once it says it is ready.
    bool ready = false;
    // Connected ahead of the loop in waitFor, so this slot runs first and a first chunk that
    // already holds the word is not missed. The flag stays set when later chunks lack it.
    QObject::connect(&launcher, &host::ServerLauncher::serverOutput,
                     [&ready](const QString &chunk) {
                         ready = ready || chunk.contains(QLatin1String("Done!"));
                     });
    for (auto _ : state) {
        ready = false;
        startPath.start();
        waitFor(launcher, &host::ServerLauncher::serverOutput);

        // Only the stretch from start() to the first chunk is measured; getting ready and shutting
        // down are not.
        state.PauseTiming();
        // A stop datagram sent before the port is open would be lost, as UDP does not repeat it,
        // and the wait for the exit would then not end. A program that exits early ends this loop
        // as well.
        while (!ready && launcher.isRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (launcher.isRunning()) {
            QUdpSocket().writeDatagram("stop\n", QHostAddress::LocalHost,
                                       host::contract::commandPort);
            // The next round starts the program anew on the same fixed ports, so this one has to
            // be gone first.
            waitFor(launcher, &host::ServerLauncher::serverDidExit);
        }
        state.ResumeTiming();
    }
}

void phpProcessToFirstOutput(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess php;
        php.start(QStringLiteral("php"), {QStringLiteral("-r"), QStringLiteral("echo 1;")});
        // Also false when the process cannot be started or ends without output.
        if (!php.waitForReadyRead()) {
            state.SkipWithError("php did not start");
            return;
        }
        state.PauseTiming();
        // The destructor of a QProcess still running kills it and waits, and it runs after the
        // timing has resumed. Waiting here keeps that cost out of the measurement.
        php.waitForFinished();
        state.ResumeTiming();
    }
}

// The function names become the benchmark names that main passes to ratio(), so rename them in
// both places.
BENCHMARK(tapToFirstOutput)->Unit(benchmark::kMillisecond);
BENCHMARK(phpProcessToFirstOutput)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vq::bench::RecordingReporter reporter;
    vq::bench::runRecordedBenchmarks(argc, argv, reporter);
    // The first name is divided by the second: 150 ms against 60 ms prints 2.50.
    const auto ratio = reporter.ratio("tapToFirstOutput", "phpProcessToFirstOutput");
    if (!ratio)
        return 1;
    std::printf("ratio: start tap to first output / php -r process to first output: %.2f\n", *ratio);
    return 0;
}
