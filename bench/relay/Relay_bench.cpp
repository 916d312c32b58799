// A remote player's game datagrams to the game port and back: through the stand-in relay and
// the host's relay session, against the same path through two plain UDP forwarders (one
// standing for the relay, one for the host) on the same event loop, and through a chain of two
// socat processes, all measured in the same run. Prints the round-trip latency and the
// throughput of the relay path as ratios of each baseline.

#include "bench/support/RecordingReporter.h"
#include "bench/support/WaitFor.h"
#include "online/RelaySession.h"
#include "platform/UdpSocket.h"
#include "standin/game-client/GameClient.h"
#include "standin/relay-server/StandInRelay.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUdpSocket>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace vq;
using vq::bench::waitFor;

const QString loopback = QStringLiteral("127.0.0.1");
const QString salt = QStringLiteral("bench-signing-salt");
const QByteArray gameDatagram = QByteArray("\x84") + QByteArray(200, 'g');
constexpr int burstSize = 1000;
constexpr int window = 32;

// The game server: sends every datagram back to its sender.
class EchoServer
{
public:
    EchoServer()
    {
        m_socket.bind(QHostAddress(loopback), 0);
        QObject::connect(&m_socket, &platform::UdpSocket::received, &m_socket,
                         [this](platform::UdpSocket *, const QByteArray &data, const QString &host,
                                quint16 port) { m_socket.send(data, host, port, 0); });
        m_socket.beginReceiving();
    }
    quint16 port() const { return m_socket.localPort(); }

private:
    platform::UdpSocket m_socket;
};

// A plain UDP forwarder: datagrams of its one client go on to the target, the target's
// replies back to the client.
class PlainForwarder
{
public:
    explicit PlainForwarder(quint16 targetPort) : m_targetPort(targetPort)
    {
        m_front.bind(QHostAddress(loopback), 0);
        m_back.bind(QHostAddress(loopback), 0);
        QObject::connect(&m_front, &platform::UdpSocket::received, &m_front,
                         [this](platform::UdpSocket *, const QByteArray &data, const QString &host,
                                quint16 port) {
                             m_client = {host, port};
                             m_back.send(data, loopback, m_targetPort, 0);
                         });
        QObject::connect(&m_back, &platform::UdpSocket::received, &m_back,
                         [this](platform::UdpSocket *, const QByteArray &data, const QString &, quint16) {
                             m_front.send(data, m_client.first, m_client.second, 0);
                         });
        m_front.beginReceiving();
        m_back.beginReceiving();
    }
    quint16 port() const { return m_front.localPort(); }

private:
    quint16 m_targetPort;
    platform::UdpSocket m_front;
    platform::UdpSocket m_back;
    std::pair<QString, quint16> m_client;
};

// The relay's keys and the host's account, as the relay session asks for them.
class BenchHost : public online::RelayHost
{
public:
    std::optional<online::BroadcastAccount> signedInAccount() override
    {
        return online::BroadcastAccount{QStringLiteral("owner"), QStringLiteral("Owner"), QStringLiteral("s")};
    }
    QString currentWifiAddress() override { return {}; }
    void sendScriptMessage(const QString &) override {}
    void showConsoleWarning(const QString &) override {}
};

// One way from a client to the echo server and back, counting what comes back.
class Path
{
public:
    virtual ~Path() = default;
    virtual void send(const QByteArray &datagram) = 0;
    // False when the path could not be set up.
    virtual bool ready() const { return true; }
    int received = 0;
};

class RelayPath : public Path
{
public:
    RelayPath() : m_relay({loopback, salt, QStringLiteral("control")})
    {
        online::RelaySettings settings;
        settings.relayServerAddress = loopback;
        settings.apiSigningSalt = salt;
        settings.gamePort = m_echo.port();
        m_session = std::make_unique<online::RelaySession>(settings, m_host);

        m_relay.insertServer({{QStringLiteral("playerId"), QStringLiteral("owner")}});
        standin::RelayedServer *server = m_relay.server(QStringLiteral("owner"));
        m_session->openRelay(server->relayPort());
        m_client = std::make_unique<standin::GameClient>(
            standin::GameClient::Identity{"p1", "Bench", "s1"}, loopback, server->joinPort());
        QObject::connect(m_client.get(), &standin::GameClient::gameDatagramReceived,
                         [this] { ++received; });
        waitFor([server] { return server->keepAlives() > 0; });
        m_client->join();
        m_client->sendConnectionStart();
        waitFor([this] { return received > 0; });
        received = 0;
    }
    void send(const QByteArray &datagram) override { m_client->sendGameDatagram(datagram); }

private:
    EchoServer m_echo;
    BenchHost m_host;
    standin::StandInRelay m_relay;
    std::unique_ptr<online::RelaySession> m_session;
    std::unique_ptr<standin::GameClient> m_client;
};

class PlainPath : public Path
{
public:
    PlainPath() : m_host(m_echo.port()), m_relay(m_host.port())
    {
        m_client.bind(QHostAddress(loopback), 0);
        QObject::connect(&m_client, &platform::UdpSocket::received, &m_client, [this] { ++received; });
        m_client.beginReceiving();
    }
    void send(const QByteArray &datagram) override { m_client.send(datagram, loopback, m_relay.port(), 0); }

private:
    EchoServer m_echo;
    PlainForwarder m_host;
    PlainForwarder m_relay;
    platform::UdpSocket m_client;
};

// A socat process forwarding datagrams from a port of its own choosing to a target port and
// back. It takes the first sender as its one client.
class SocatForwarder
{
public:
    SocatForwarder(const QString &socat, quint16 targetPort)
    {
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start(socat, {QStringLiteral("-d"), QStringLiteral("-d"),
                                QStringLiteral("UDP4-LISTEN:0,bind=%1").arg(loopback),
                                QStringLiteral("UDP4:%1:%2").arg(loopback).arg(targetPort)});
        m_process.waitForStarted();
        waitFor([this] { return readListeningPort() || !running(); });
    }
    ~SocatForwarder()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    SocatForwarder(const SocatForwarder &) = delete;
    SocatForwarder &operator=(const SocatForwarder &) = delete;

    // 0 until socat listens.
    quint16 port() const { return m_port; }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    // socat's notice "... listening on UDP AF=2 127.0.0.1:<port>" names the port it bound.
    bool readListeningPort()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.contains("listening on"))
                m_port = line.sliced(line.lastIndexOf(':') + 1).toUShort();
        }
        return m_port != 0;
    }

    quint16 m_port = 0;
    QProcess m_process;
};

class SocatPath : public Path
{
public:
    static QString socat() { return QStandardPaths::findExecutable(QStringLiteral("socat")); }

    SocatPath() : m_host(socat(), m_echo.port()), m_relay(socat(), m_host.port())
    {
        m_client.bind(QHostAddress(loopback), 0);
        QObject::connect(&m_client, &platform::UdpSocket::received, &m_client, [this] { ++received; });
        m_client.beginReceiving();
        // The first datagram makes the client socat's one client; repeated while it starts.
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [this] { send(gameDatagram); });
        probe.start(50);
        send(gameDatagram);
        m_answered = waitFor([this] { return received > 0 || !forwarding(); }) && received > 0;
        probe.stop();
        // Probes still in flight come back before the counting starts.
        waitFor([] { return false; }, std::chrono::milliseconds(100));
        received = 0;
    }
    void send(const QByteArray &datagram) override { m_client.send(datagram, loopback, m_relay.port(), 0); }
    bool ready() const override { return m_answered && forwarding(); }

private:
    bool forwarding() const
    {
        return m_host.running() && m_relay.running() && m_host.port() != 0 && m_relay.port() != 0;
    }

    EchoServer m_echo;
    SocatForwarder m_host;
    SocatForwarder m_relay;
    platform::UdpSocket m_client;
    bool m_answered = false;
};

// Waits until `count` datagrams have come back; false when one was lost.
bool awaitReplies(Path &path, int count)
{
    return waitFor([&] { return path.received >= count; });
}

// One datagram at a time, each sent when the one before has come back.
bool roundTrips(Path &path)
{
    constexpr int count = 200;
    for (int i = 0; i < count; ++i) {
        const int expected = path.received + 1;
        path.send(gameDatagram);
        if (!awaitReplies(path, expected))
            return false;
    }
    return true;
}

// A burst of datagrams with a bounded number in flight, as a game client streams them.
bool burst(Path &path)
{
    const int start = path.received;
    int sent = 0;
    while (path.received - start < burstSize) {
        while (sent < burstSize && sent - (path.received - start) < window) {
            path.send(gameDatagram);
            ++sent;
        }
        if (!waitFor([&, before = path.received] { return path.received > before; }))
            return false;
    }
    return true;
}

using Workload = bool (*)(Path &);

// Seconds one workload takes on a path; nothing when a datagram was lost.
std::optional<double> timed(Workload workload, Path &path)
{
    const auto start = std::chrono::steady_clock::now();
    if (!workload(path))
        return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each round runs the workload once on the relay path and once on the baseline, the order
// swapped every round, and takes the ratio of the two times. Other work on the machine comes
// and goes over seconds: measured in turns, both paths meet it alike, and the median over the
// rounds leaves out the rounds it hit one path only.
template <typename Baseline>
void compare(benchmark::State &state, Workload workload)
{
    RelayPath relay;
    Baseline baseline;
    if (!relay.ready() || !baseline.ready()) {
        state.SkipWithError("a path could not be set up");
        return;
    }
    std::vector<double> relayTimes;
    std::vector<double> ratios;
    for (auto _ : state) {
        const bool relayFirst = ratios.size() % 2 == 0;
        Path &first = relayFirst ? static_cast<Path &>(relay) : baseline;
        Path &second = relayFirst ? static_cast<Path &>(baseline) : relay;
        const auto firstTime = timed(workload, first);
        const auto secondTime = firstTime ? timed(workload, second) : std::nullopt;
        if (!secondTime) {
            state.SkipWithError("a datagram was lost");
            return;
        }
        const double relayTime = relayFirst ? *firstTime : *secondTime;
        relayTimes.push_back(relayTime);
        ratios.push_back(relayTime / (relayFirst ? *secondTime : *firstTime));
    }
    state.counters["relay_ms"] = median(relayTimes) * 1000;
    state.counters["relay/baseline"] = median(ratios);
}

constexpr int rounds = 41;

void registerBenchmarks()
{
    const auto add = [](const char *name, void (*run)(benchmark::State &, Workload),
                        Workload workload) {
        benchmark::RegisterBenchmark(name, run, workload)->Iterations(rounds)->Unit(benchmark::kMillisecond);
    };
    add("roundTrips/PlainForwarders", compare<PlainPath>, roundTrips);
    add("roundTrips/Socat", compare<SocatPath>, roundTrips);
    add("burst/PlainForwarders", compare<PlainPath>, burst);
    add("burst/Socat", compare<SocatPath>, burst);
}

// Records each comparison's median ratio of relay time to baseline time.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto ratio = run.counters.find("relay/baseline");
            if (!run.error_occurred && ratio != run.counters.end())
                ratios[run.run_name.function_name] = ratio->second.value;
        }
    }

    std::optional<double> ratio(const std::string &name) const
    {
        const auto found = ratios.find(name);
        return found == ratios.end() ? std::nullopt : std::optional(found->second);
    }

private:
    std::map<std::string, double> ratios;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (SocatPath::socat().isEmpty()) {
        std::fprintf(stderr, "socat is missing: scripts/setup installs it\n");
        return 1;
    }
    registerBenchmarks();
    RatioReporter reporter;
    vq::bench::runRecordedBenchmarks(argc, argv, reporter);
    const struct
    {
        std::string benchmark;
        const char *shown;
    } baselines[] = {{"PlainForwarders", "plain forwarders"}, {"Socat", "socat forwarders"}};
    bool complete = true;
    for (const auto &baseline : baselines) {
        const auto latency = reporter.ratio("roundTrips/" + baseline.benchmark);
        // Time per burst of the baseline over that of the relay: datagrams per second as a ratio.
        const auto burstTime = reporter.ratio("burst/" + baseline.benchmark);
        if (latency)
            std::printf("ratio: round-trip latency, relay / %s: %.2f\n", baseline.shown, *latency);
        if (burstTime)
            std::printf("ratio: datagrams per second, relay / %s: %.2f\n", baseline.shown, 1 / *burstTime);
        complete = complete && latency && burstTime;
    }
    return complete ? 0 : 1;
}
