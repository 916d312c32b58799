// The console under a flood of coloured lines: 10,000 a second for 10 seconds, posted from
// another thread the way the runtime's output arrives, routed, converted and shown by the
// console screen, while a probe timer measures how late the event loop answers. The same probe
// without the flood is the baseline.
#include "app/AppDelegate.h"
#include "bench/console/SampleOutput.h"
#include "bench/support/EventLoopProbe.h"
#include "host/Chromule.h"
#include "host/ConsoleViewController.h"
#include "host/ProcessLoad.h"
#include "host/ServerOutputRouter.h"
#include "host/ServerStateMachine.h"
#include "platform/MainThread.h"
#include "platform/MainWindow.h"
#include "platform/NavigationStack.h"
#include "platform/TabBarController.h"

#include <QApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace vq::host;

// The producer divides this by 1000 to get its lines per millisecond: 10000 / 1000 = 10. Keep it a
// multiple of 1000, since the integer division drops the remainder and a value below 1000 would
// post nothing.
constexpr int linesPerSecond = 10000;
constexpr auto floodDuration = 10s;
constexpr auto idleDuration = 3s;

// The central controller's part, doing nothing but hand the console over.
class QuietController : public ServerStateHost, public ServerOutputHost
{
public:
    explicit QuietController(QPointer<ConsoleViewController> &console)
        : m_console(console)
    {}

    void showAlert(const QString &, const QString &) override {}
    void showProgressAlert(const QString &, int) override {}
    void dismissProgressAlert() override {}
    void serverStarting() override {}
    void worldStart() override {}
    void worldEnd() override {}
    void startServer() override {}
    void askToStopServer() override {}
    void sendStop() override {}
    void runInternalCommand(const QString &) override {}
    ConsoleScreenUpdates *console() override { return m_console.data(); }
    QString signedInUserId() override { return {}; }
    void sendServerRequest(const QString &, const QList<QPair<QString, QString>> &) override {}

private:
    // A reference, not a copy: main builds the controller while the pointer is still null, and
    // console() must answer what it holds at the time of each call.
    QPointer<ConsoleViewController> &m_console;
};

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that line. A display or a plugin chosen by the caller is left alone.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList lines = vq::bench::sampleConsoleChunks();
    // The producer takes the remainder by lines.size(), so an empty list would divide by zero
    // there.
    if (lines.isEmpty()) {
        std::fprintf(stderr, "the sample program's recorded output is missing\n");
        return 1;
    }

    vq::app::AppDelegate app;
    app.serverStatusView = new ServerStatusView;
    app.ANSIHelper = std::make_unique<Chromule>();
    QPointer<ConsoleViewController> refToConsole;
    QuietController controller(refToConsole);
    ServerStateMachine stateMachine(controller, app.VQState, app.serverStatusView);
    // No program is started here, so the running state is stored by hand before any output is
    // routed.
    stateMachine.storeVQState(RUNNING);
    ProcessLoad processLoad;
    ServerOutputRouter router(controller, stateMachine, processLoad, *app.ANSIHelper,
                              app.consoleText);
    std::vector<std::unique_ptr<vq::platform::Screen>> tabs;
    tabs.push_back(std::make_unique<vq::platform::NavigationStack>(
        std::make_unique<ConsoleViewController>(app.screenEnvironment, refToConsole, app.consoleServices)));
    auto root = std::make_unique<vq::platform::TabBarController>();
    root->setScreens(std::move(tabs));
    vq::platform::MainWindow window(std::move(root));
    window.show();
    // Handles the events that showing the window queued, so that they do not count towards the
    // baseline.
    QCoreApplication::processEvents();

    const vq::bench::EventLoopDelays idle = vq::bench::probeEventLoop(idleDuration, [] { return false; });

    // The producer thread writes posted while the main thread reads it, hence the atomic. The
    // plain handled is touched only by the posted calls and the probe's check, both on the main
    // thread.
    std::atomic<qint64> posted{0};
    qint64 handled = 0;
    std::atomic<bool> producing{true};
    std::thread producer([&] {
        const auto start = std::chrono::steady_clock::now();
        constexpr int perMillisecond = linesPerSecond / 1000;
        for (auto tick = 0ms; tick < floodDuration; tick += 1ms) {
            // Waiting for a point counted from start, not for a span, keeps the rate: after a late
            // wake-up the following ticks are already due and go out at once. Ticks 0 to 9999 with
            // 10 lines each make 100,000 lines.
            std::this_thread::sleep_until(start + tick);
            for (int i = 0; i < perMillisecond; ++i) {
                const QString line = lines[posted % lines.size()];
                // The line is captured by value because the call runs after this turn of the loop
                // has ended. The router and the counter are captured by reference and must outlive
                // every queued call.
                vq::platform::postToMain([&router, &handled, line] {
                    router.handleServerOutput(line);
                    ++handled;
                });
                ++posted;
            }
        }
        // Set only after the last increment of posted, so whoever sees false here also sees the
        // final count.
        producing = false;
    });
    QElapsedTimer floodClock;
    floodClock.start();
    const vq::bench::EventLoopDelays flood = vq::bench::probeEventLoop(floodDuration, [&] {
        // The order matters: once producing reads false, posted no longer changes and the
        // comparison is the true backlog. The probe thus goes on past the ten seconds until the
        // last line is handled.
        return producing || handled < posted;
    });
    // Flood and backlog together: 12,500 ms gives 12.50 s, of which about 2.5 s went into catching
    // up.
    const double totalSeconds = double(floodClock.elapsed()) / 1000.0;
    // A std::thread destroyed while still joinable ends the program, so the join has to come
    // before main returns.
    producer.join();

    std::printf("event loop delay without output:   worst %.2f ms, 99th percentile %.2f ms\n",
                idle.worstMs, idle.p99Ms);
    std::printf("event loop delay under %d coloured lines/s for %lld s: worst %.2f ms, "
                "99th percentile %.2f ms\n",
                linesPerSecond, qint64(floodDuration.count()), flood.worstMs, flood.p99Ms);
    std::printf("lines handled: %lld of %lld, all shown after %.2f s\n", handled,
                qint64(posted), totalSeconds);
    delete app.serverStatusView;
    return 0;
}
