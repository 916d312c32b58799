// The plugins browser lists a folder holding a 500 MB text file (sparse, so it costs no disk;
// its bytes are all valid UTF-8, so telling it from a binary file reads it whole), while a probe
// timer measures how late the event loop answers. Baselines in the same run: the same probe with
// nothing to do, and the same listing done on the main thread.
#include "bench/support/EventLoopProbe.h"
#include "config/PluginsListing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <chrono>
#include <cstdio>

namespace {

using namespace std::chrono_literals;

constexpr qint64 largeFileSize = 500LL * 1024 * 1024;
// Every probe runs at least this long, so that a blocked loop is seen once it runs again.
constexpr auto probeDuration = 1s;

bool makeFolder(const QTemporaryDir &folder)
{
    QFile large(folder.filePath(QStringLiteral("world-export.yml")));
    if (!large.open(QIODevice::WriteOnly) || !large.resize(largeFileSize))
        return false;
    QFile small(folder.filePath(QStringLiteral("config.yml")));
    return small.open(QIODevice::WriteOnly) && small.write("enabled: true\n") > 0;
}

void print(const char *what, const vq::bench::EventLoopDelays &delays)
{
    std::printf("%-44s worst %8.2f ms, 99th percentile %8.2f ms\n", what, delays.worstMs, delays.p99Ms);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || !makeFolder(folder)) {
        std::fprintf(stderr, "cannot make the folder to list\n");
        return 1;
    }

    // The first reading fills the page cache; each measured listing then reads from memory.
    vq::config::listPluginsFolder(folder.path(), true);

    const vq::bench::EventLoopDelays idle = vq::bench::probeEventLoop(probeDuration, [] { return false; });

    vq::config::PluginsListing listing;
    bool listed = false;
    double threadedSeconds = 0;
    QElapsedTimer clock;
    QObject::connect(&listing, &vq::config::PluginsListing::listed, [&] {
        listed = true;
        threadedSeconds = double(clock.elapsed()) / 1000.0;
    });
    clock.start();
    listing.start(folder.path(), true);
    const vq::bench::EventLoopDelays threaded = vq::bench::probeEventLoop(probeDuration, [&listed] { return !listed; });

    double mainThreadSeconds = 0;
    QTimer::singleShot(100ms, [&] {
        clock.restart();
        vq::config::listPluginsFolder(folder.path(), true);
        mainThreadSeconds = double(clock.elapsed()) / 1000.0;
    });
    const vq::bench::EventLoopDelays blocking = vq::bench::probeEventLoop(probeDuration, [] { return false; });

    print("idle event loop:", idle);
    print("listing off the main thread (the browser):", threaded);
    print("listing on the main thread (for scale):", blocking);
    std::printf("listed in %.2f s off the main thread, %.2f s on it\n", threadedSeconds, mainThreadSeconds);
    const auto ratio = [](double measured, double baseline) { return measured / std::max(baseline, 0.01); };
    std::printf("ratio: event loop delay while the browser lists / idle, worst: %.1f\n",
                ratio(threaded.worstMs, idle.worstMs));
    std::printf("ratio: event loop delay while the browser lists / idle, 99th percentile: %.1f\n",
                ratio(threaded.p99Ms, idle.p99Ms));
    std::printf("ratio: event loop delay while listing on the main thread / idle, worst: %.1f\n",
                ratio(blocking.worstMs, idle.worstMs));
    return 0;
}
