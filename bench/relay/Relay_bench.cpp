// A remote player's game datagrams to the game port and back: through the stand-in relay and
// the host's relay session, against the same path through two plain UDP forwarders (one
// standing for the relay, one for the host), measured in the same run on one event loop.
// Prints the round-trip latency and the throughput of the relay path as ratios of the plain one.

#include "bench/support/RecordingReporter.h"
#include "online/RelaySession.h"
#include "platform/UdpSocket.h"
#include "standin/game-client/GameClient.h"
#include "standin/relay-server/StandInRelay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace vq;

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
};

// One way from a client to the echo server and back, counting what comes back.
class Path
{
public:
    virtual ~Path() = default;
    virtual void send(const QByteArray &datagram) = 0;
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

    static bool waitFor(const std::function<bool()> &done)
    {
        const QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    }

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

// Waits until `count` datagrams have come back; false when one was lost.
bool awaitReplies(Path &path, int count)
{
    return RelayPath::waitFor([&] { return path.received >= count; });
}

template <typename PathType>
void roundTrip(benchmark::State &state)
{
    PathType path;
    for (auto _ : state) {
        const int expected = path.received + 1;
        path.send(gameDatagram);
        if (!awaitReplies(path, expected)) {
            state.SkipWithError("a datagram was lost");
            return;
        }
    }
}

// A burst of datagrams with a bounded number in flight, as a game client streams them.
template <typename PathType>
void burst(benchmark::State &state)
{
    PathType path;
    for (auto _ : state) {
        const int start = path.received;
        int sent = 0;
        while (path.received - start < burstSize) {
            while (sent < burstSize && sent - (path.received - start) < window) {
                path.send(gameDatagram);
                ++sent;
            }
            if (!RelayPath::waitFor([&, before = path.received] { return path.received > before; })) {
                state.SkipWithError("a datagram was lost");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * burstSize);
}

BENCHMARK(roundTrip<RelayPath>)->Name("roundTripThroughRelay")->Unit(benchmark::kMicrosecond);
BENCHMARK(roundTrip<PlainPath>)->Name("roundTripThroughPlainForwarders")->Unit(benchmark::kMicrosecond);
BENCHMARK(burst<RelayPath>)->Name("burstThroughRelay")->Unit(benchmark::kMillisecond);
BENCHMARK(burst<PlainPath>)->Name("burstThroughPlainForwarders")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vq::bench::RecordingReporter reporter;
    vq::bench::runRecordedBenchmarks(argc, argv, reporter);
    const auto latency = reporter.ratio("roundTripThroughRelay", "roundTripThroughPlainForwarders");
    // Time per burst of the plain path over that of the relay: datagrams per second as a ratio.
    const auto throughput = reporter.ratio("burstThroughPlainForwarders", "burstThroughRelay");
    if (!latency || !throughput)
        return 1;
    std::printf("ratio: round-trip latency, relay / plain forwarders: %.2f\n", *latency);
    std::printf("ratio: datagrams per second, relay / plain forwarders: %.2f\n", *throughput);
    return 0;
}
