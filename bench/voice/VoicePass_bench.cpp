// The voice hub's work for one render pass: the render callback (one frame taken from each
// voice-on player's ring, mixed, played at the owner's volume) and its transmit step on the
// main thread (the owner's microphone added, each player's own voice taken out, each frame
// signed and sent towards the relay). The owner's voice is on, the heaviest case. Prints the
// CPU time of a pass with 32 players as a share of the pass's real duration: 372 samples at
// 16 kHz, 23.25 ms.

#include "bench/support/RecordingReporter.h"
#include "bench/support/WaitFor.h"
#include "online/RelaySession.h"
#include "online/VoiceHub.h"
#include "platform/VoiceUnit.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace vq;
using vq::bench::waitFor;

constexpr std::chrono::seconds setUpTime{10};

const QString loopback = QStringLiteral("127.0.0.1");
constexpr int passSamples = platform::VoiceUnit::maximumFramesPerSlice;
constexpr double passMilliseconds = 1000.0 * passSamples / platform::VoiceUnit::sampleRate;
constexpr int playerCount = 32;

// A voice unit that runs only when the benchmark calls its callbacks.
class HandDrivenVoiceUnit : public platform::VoiceUnit
{
public:
    explicit HandDrivenVoiceUnit(platform::VoiceUnitCallbacks *&callbacks) : m_callbacks(callbacks) {}
    void create(platform::VoiceUnitCallbacks &callbacks) override { m_callbacks = &callbacks; }
    void setMicrophoneEnabled(bool) override {}
    void start() override {}
    void stop() override {}

private:
    platform::VoiceUnitCallbacks *&m_callbacks;
};

class BenchHost : public online::RelayHost, public online::VoiceHubHost
{
public:
    std::optional<online::BroadcastAccount> signedInAccount() override
    {
        return online::BroadcastAccount{QStringLiteral("owner"), QStringLiteral("Owner"), QStringLiteral("s")};
    }
    QString currentWifiAddress() override { return {}; }
    void sendScriptMessage(const QString &) override {}
    void showConsoleWarning(const QString &) override {}
    bool serverStarted() override { return true; }
    void restartKeepAlivePlayer() override {}
};

QByteArray tone(int samples, int period)
{
    std::vector<std::int16_t> values(std::size_t(samples), 0);
    for (int n = 0; n < samples; ++n)
        values[std::size_t(n)] = std::int16_t((n % period - period / 2) * 300);
    return {reinterpret_cast<const char *>(values.data()), qsizetype(samples * 2)};
}

// A relay session with voice-on players, each made by the relay datagram that announces it,
// and the voice hub over a unit the benchmark drives. The relay is a plain socket, read only
// to check a pass: while timed, the frames sent to it cost what sending costs and the system
// drops what overflows.
class VoiceBench
{
public:
    VoiceBench()
    {
        m_relay.bind(QHostAddress(loopback), 0);
        m_game.bind(QHostAddress(loopback), 0);
        online::RelaySettings settings;
        settings.relayServerAddress = loopback;
        settings.apiSigningSalt = QStringLiteral("bench-signing-salt");
        settings.gamePort = m_game.localPort();
        settings.playerRemovalDelay = std::chrono::hours(1);
        settings.silentPlayerRemovalDelay = std::chrono::hours(1);
        m_session = std::make_unique<online::RelaySession>(settings, m_host);
        m_session->openRelay(m_relay.localPort());
        m_hub = std::make_unique<online::VoiceHub>(m_host, *m_session,
                                                   std::make_unique<HandDrivenVoiceUnit>(m_callbacks));
        m_session->setVoiceFrameReceiver(m_hub.get());
        m_hub->initializeAudio();
        m_hub->startVoiceChatAudio(QStringLiteral("Server Owner"), true);
        m_hub->waitForAudioJobs();
    }

    // Announces the players from the relay's socket, to where the session's keep-alive came
    // from, and switches their voice on.
    bool addPlayers(int count)
    {
        if (!waitFor([this] { return m_relay.hasPendingDatagrams(); }, setUpTime))
            return false;
        const QNetworkDatagram keepAlive = m_relay.receiveDatagram();
        for (int n = 0; n < count; ++n) {
            const QString pID = QStringLiteral("p%1").arg(n);
            m_pIDs << pID;
            m_relay.writeDatagram(char(online::RelayPacketType::PlayerIdentity) + pID.toUtf8() + '\x01'
                                      + QStringLiteral("Player%1,ses%1").arg(n).toUtf8(),
                                  keepAlive.senderAddress(), quint16(keepAlive.senderPort()));
        }
        if (!m_callbacks
            || !waitFor([&] { return m_session->srvPlayers().size() == std::size_t(count); }, setUpTime))
            return false;
        for (const QString &pID : std::as_const(m_pIDs))
            m_session->getPlayerBySRVpID(pID)->voiceOn = true;
        // Two frames each fill the rings; the microphone has spoken once.
        deliverFrames();
        deliverFrames();
        const QByteArray microphone = tone(passSamples, 40);
        m_callbacks->voiceInputCallback(
            {reinterpret_cast<const std::int16_t *>(microphone.constData()), std::size_t(passSamples)});
        return true;
    }

    // One frame from every player, as the relay dispatch hands them to the hub.
    void deliverFrames()
    {
        for (const QString &pID : std::as_const(m_pIDs))
            m_hub->receiveVoiceFrame(pID, char(m_frameNumber) + m_frame);
        ++m_frameNumber;
    }

    // The render callback, then its transmit step and the sends it queues, as the main
    // thread's event loop would run them.
    void renderPass()
    {
        m_callbacks->voiceRenderCallback(m_output);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the transmit step
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // its sends
    }

    // How many datagrams reached the relay since the last call.
    qint64 relayedDatagrams()
    {
        QCoreApplication::processEvents();
        qint64 count = 0;
        while (m_relay.hasPendingDatagrams()) {
            m_relay.receiveDatagram();
            ++count;
        }
        return count;
    }

private:
    BenchHost m_host;
    QUdpSocket m_relay;
    QUdpSocket m_game;
    std::unique_ptr<online::RelaySession> m_session;
    platform::VoiceUnitCallbacks *m_callbacks = nullptr;
    std::unique_ptr<online::VoiceHub> m_hub;
    QStringList m_pIDs;
    const QByteArray m_frame = tone(passSamples, 64);
    std::uint8_t m_frameNumber = 0;
    std::vector<std::int16_t> m_outputSamples = std::vector<std::int16_t>(passSamples);
    std::span<std::int16_t> m_output{m_outputSamples};
};

void renderPassAndTransmit(benchmark::State &state)
{
    VoiceBench bench;
    if (!bench.addPlayers(int(state.range(0)))) {
        state.SkipWithError("the players were not made");
        return;
    }
    bench.renderPass();
    if (bench.relayedDatagrams() != state.range(0)) {
        state.SkipWithError("a pass did not take a frame from every player");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bench.deliverFrames();
        state.ResumeTiming();
        bench.renderPass();
    }
}

BENCHMARK(renderPassAndTransmit)->Name("renderPassAndTransmit")->Arg(playerCount)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vq::bench::RecordingReporter reporter;
    vq::bench::runRecordedBenchmarks(argc, argv, reporter);
    const auto found = reporter.cpuTimes.find("renderPassAndTransmit/" + std::to_string(playerCount));
    if (found == reporter.cpuTimes.end())
        return 1;
    const double cpuMilliseconds = found->second / 1000.0; // recorded in the unit: microseconds
    std::printf("CPU time of a render pass and its transmit step with %d voice-on players: "
                "%.3f ms, %.1f%% of the pass's %.2f ms\n",
                playerCount, cpuMilliseconds, 100.0 * cpuMilliseconds / passMilliseconds,
                passMilliseconds);
    return 0;
}
