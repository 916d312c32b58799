// A world of about 200 MB from the stand-in catalogue: downloaded and unpacked through the
// world download, against curl and unzip of the same archive from the same stand-in, in the
// same run. Prints the time of the world download as a ratio of the plain tools'.

#include "bench/support/RecordingReporter.h"
#include "bench/support/WaitFor.h"
#include "standin/world-catalogue/WorldCatalogue.h"
#include "tests/support/StandInAccount.h"
#include "tests/worlds-download/RecordingDownloadHost.h"
#include "worlds/WorldDownload.h"
#include "worlds/WorldRating.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

using namespace vq;

const QString challengeSalt = QStringLiteral("b3nchs4lt");
constexpr qint64 worldBytes = qint64(200) << 20;
// Putting the archive together on the first request takes long on a loaded machine.
constexpr std::chrono::minutes patience{5};
const standin::SampleWorld largeWorld{90, QStringLiteral("Large World"), QStringLiteral("Big."),
                                      4.5, 1, 1, {}};

// The stand-in account service with its catalogue listing the large world, and a client.
class LargeWorldCatalogue
{
public:
    LargeWorldCatalogue()
    {
        const QString folder = m_scratch.filePath(QStringLiteral("world"));
        m_ready = standin::writeSampleWorldFolder(largeWorld, folder, worldBytes);
        m_catalogue.addWorld(largeWorld, folder);
    }

    bool ready() const { return m_ready; }
    test::RecordingDownloadHost &host() { return m_host; }
    QString caFile() const { return m_standIn.clientSettings().caCertificateFile; }

private:
    QTemporaryDir m_scratch;
    test::StandInAccount m_standIn;
    standin::WorldCatalogue m_catalogue{m_standIn.service(), challengeSalt, QString()};
    std::unique_ptr<store::AccountApiClient> m_api = m_standIn.makeClient();
    test::RecordingDownloadHost m_host{*m_api};
    bool m_ready = false;
};

// A fresh documents and temporary folder for each download.
struct Destination
{
    QTemporaryDir documents;
    QTemporaryDir temp;
};

void worldDownload(benchmark::State &state, LargeWorldCatalogue &catalogue)
{
    test::RecordingDownloadHost &host = catalogue.host();
    std::optional<Destination> destination;
    for (auto _ : state) {
        state.PauseTiming();
        destination.emplace();
        worlds::WorldDownload download(host, {challengeSalt, {.maxUnpackedBytes = worldBytes * 2},
                                              destination->documents.path(),
                                              destination->temp.path()});
        host.alerts.clear();
        host.connectionErrors = 0;
        state.ResumeTiming();
        download.downloadWorld(largeWorld.id);
        if (!bench::waitFor([&] { return host.ended(); }, patience)
            || host.alerts != QStringList{QStringLiteral("World Downloaded!")}) {
            state.SkipWithError("the world download failed");
            return;
        }
    }
}

// The challenge and its signed archive URL, as the world download asks for them.
QUrl signedArchiveUrl(test::RecordingDownloadHost &host)
{
    const QVariantMap who{{QStringLiteral("playerId"), host.playerId},
                          {QStringLiteral("id"), largeWorld.id}};
    QString challenge;
    bool answered = false;
    host.sendServerRequest(QLatin1String(worlds::WorldDownload::challengeRequest), who,
                           [&](const QString &data, const QByteArray &, bool) {
                               challenge = QJsonDocument::fromJson(data.toUtf8())
                                               .object()
                                               .value(QLatin1String("challenge"))
                                               .toString();
                               answered = true;
                           });
    if (!bench::waitFor([&] { return answered; }, patience) || challenge.isEmpty())
        return {};
    QVariantMap parameters = who;
    parameters.insert(QStringLiteral("response"),
                      worlds::worldChallengeAnswer(challengeSalt, largeWorld.id, challenge));
    return host.signedUrl(QLatin1String(worlds::WorldDownload::archiveRequest), parameters);
}

// Runs a tool while the stand-in keeps serving on this thread.
bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    const bool ended = bench::waitFor([&] { return process.state() == QProcess::NotRunning; }, patience);
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Asks for a challenge and fetches the signed archive with curl.
bool curlArchive(LargeWorldCatalogue &catalogue, const QString &archive)
{
    const QUrl url = signedArchiveUrl(catalogue.host());
    return !url.isEmpty()
        && runTool(QStringLiteral("curl"), {QStringLiteral("-sSf"), QStringLiteral("--cacert"),
                                            catalogue.caFile(), QStringLiteral("-o"), archive,
                                            url.toString()});
}

void curlAndUnzip(benchmark::State &state, LargeWorldCatalogue &catalogue)
{
    std::optional<Destination> destination;
    for (auto _ : state) {
        state.PauseTiming();
        destination.emplace();
        const QString archive = destination->temp.filePath(QStringLiteral("world.zip"));
        state.ResumeTiming();
        if (!curlArchive(catalogue, archive)
            || !runTool(QStringLiteral("unzip"), {QStringLiteral("-qo"), archive, QStringLiteral("-d"),
                                                  destination->documents.path()})) {
            state.SkipWithError("curl or unzip failed");
            return;
        }
    }
}

// The catalogue puts the archive together on the first request: a download outside the
// measurement, so that neither side pays for it.
bool warmUp(LargeWorldCatalogue &catalogue)
{
    const Destination destination;
    return curlArchive(catalogue, destination.temp.filePath(QStringLiteral("world.zip")));
}

void registerBenchmark(const char *name, void (*measure)(benchmark::State &, LargeWorldCatalogue &),
                       LargeWorldCatalogue &catalogue)
{
    benchmark::RegisterBenchmark(name, measure, std::ref(catalogue))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LargeWorldCatalogue catalogue;
    if (!catalogue.ready() || !warmUp(catalogue))
        return 1;
    registerBenchmark("worldDownload", worldDownload, catalogue);
    registerBenchmark("curlAndUnzip", curlAndUnzip, catalogue);
    vq::bench::RecordingReporter reporter;
    vq::bench::runRecordedBenchmarks(argc, argv, reporter);
    const auto ratio = reporter.ratio("worldDownload/iterations:3/real_time",
                                      "curlAndUnzip/iterations:3/real_time");
    if (!ratio)
        return 1;
    std::printf("ratio: 200 MB world download and unpack, world download / curl and unzip: %.2f\n", *ratio);
    return 0;
}
