// Load on the hosting's relay path: remote game clients send through the stand-in relay to the
// host's relay session and a game server that echoes every datagram back; then one sender
// floods the relay session's socket at full speed. The stand-ins run in a second process of
// this program, so that the figures are the app's own: datagrams lost, the event loop's 99th
// percentile delay, and the app's resident memory early in the load and at its end.
// Usage: bench_relay_load [--seconds=60] [--flood-seconds=5]

#include "bench/support/EventLoopProbe.h"
#include "bench/support/WaitFor.h"
#include "host/ProcessLoad.h"
#include "online/RelaySession.h"
#include "standin/game-client/GameClient.h"
#include "standin/relay-server/StandInRelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace vq;
using vq::bench::waitFor;
using namespace std::chrono_literals;

const QString loopback = QStringLiteral("127.0.0.1");
const QString salt = QStringLiteral("bench-signing-salt");
const QByteArray gameDatagram = QByteArray("\x84") + QByteArray(200, 'g');
constexpr int clientCount = 50;
constexpr int datagramsPerSecond = 100; // each client
constexpr auto earlyMemoryAt = 10s;
// How long datagrams still on their way after the last send may take.
constexpr auto stragglerTime = 2s;
const QString remoteSideArgument = QStringLiteral("--remote-side");

struct Options
{
    int seconds = 60;
    int floodSeconds = 5;
    bool remoteSide = false;

    static Options of(const QStringList &arguments)
    {
        Options options;
        for (const QString &argument : arguments) {
            if (argument.startsWith(QStringLiteral("--seconds=")))
                options.seconds = qMax(1, argument.section(u'=', 1).toInt());
            else if (argument.startsWith(QStringLiteral("--flood-seconds=")))
                options.floodSeconds = qMax(1, argument.section(u'=', 1).toInt());
            else if (argument == remoteSideArgument)
                options.remoteSide = true;
        }
        return options;
    }

    QStringList arguments() const
    {
        return {QStringLiteral("--seconds=%1").arg(seconds),
                QStringLiteral("--flood-seconds=%1").arg(floodSeconds)};
    }
};

// --- The remote side: the stand-in relay, the game clients and the flooding sender ---

// One line to the app's side: a tag and its values.
void tell(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int failRemote(const char *what)
{
    std::fprintf(stderr, "remote side: %s\n", what);
    return 1;
}

qint64 receivedByAll(const std::vector<std::unique_ptr<standin::GameClient>> &clients)
{
    qint64 received = 0;
    for (const auto &client : clients)
        received += client->received().size();
    return received;
}

// Sends from every client at the set rate for the run's length, by the clock, so that a late
// turn of the event loop catches up; then waits for the stragglers. Answers how many went.
qint64 sendAtRate(std::vector<std::unique_ptr<standin::GameClient>> &clients, int seconds,
                  qint64 receivedBefore)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 total = qint64(seconds) * datagramsPerSecond * qint64(clients.size());
    qint64 sent = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 due = qMin(total, clock.elapsed() * datagramsPerSecond
                                           * qint64(clients.size()) / 1000);
        for (; sent < due; ++sent)
            clients[std::size_t(sent % qint64(clients.size()))]->sendGameDatagram(gameDatagram);
    });
    tick.start(5);
    waitFor([&] { return sent >= total; }, std::chrono::seconds(seconds) + 10s);
    tick.stop();
    waitFor([&] { return receivedByAll(clients) - receivedBefore >= sent; }, stragglerTime);
    return sent;
}

// Datagrams as fast as one socket sends them, at the host's relay socket, for the given time.
qint64 flood(const std::pair<QString, quint16> &host, int seconds)
{
    QUdpSocket sender;
    sender.bind(QHostAddress(loopback), 0);
    const QHostAddress address(host.first);
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    while (clock.elapsed() < seconds * 1000) {
        if (sender.writeDatagram(gameDatagram, address, host.second) > 0)
            ++sent;
    }
    return sent;
}

int runRemoteSide(const Options &options)
{
    standin::StandInRelay relay({loopback, salt, QStringLiteral("control")});
    relay.insertServer({{QStringLiteral("playerId"), QStringLiteral("owner")}});
    standin::RelayedServer *server = relay.server(QStringLiteral("owner"));
    if (!server)
        return failRemote("no relay for the host");
    tell(QStringLiteral("relay %1").arg(server->relayPort()));
    if (!waitFor([server] { return server->keepAlives() > 0; }, 10s))
        return failRemote("the host did not announce itself");

    std::vector<std::unique_ptr<standin::GameClient>> clients;
    for (int i = 0; i < clientCount; ++i) {
        const QString number = QString::number(i);
        clients.push_back(std::make_unique<standin::GameClient>(
            standin::GameClient::Identity{"p" + number, "Player " + number, "s" + number},
            loopback, server->joinPort()));
        clients.back()->join();
        clients.back()->sendConnectionStart();
    }
    const auto allAnswered = [&] {
        return std::all_of(clients.begin(), clients.end(),
                           [](const auto &client) { return !client->received().isEmpty(); });
    };
    if (!waitFor(allAnswered, 10s))
        return failRemote("not every client got through to the game server");

    const qint64 receivedBefore = receivedByAll(clients);
    tell(QStringLiteral("load"));
    const qint64 sent = sendAtRate(clients, options.seconds, receivedBefore);
    tell(QStringLiteral("result %1 %2").arg(sent).arg(receivedByAll(clients) - receivedBefore));

    tell(QStringLiteral("flood"));
    const qint64 flooded = flood(*server->hostEndpoint(), options.floodSeconds);
    tell(QStringLiteral("flooded %1").arg(flooded));
    return 0;
}

// --- The app's side: the relay session, the game server, the measurements ---

// The game server on a thread of its own, as the hosted program runs: every datagram goes back
// to its sender at once, with room to wait in while the thread waits for a processor.
class EchoingGameServer : public QThread
{
public:
    EchoingGameServer()
    {
        start();
        m_ready.acquire();
    }
    ~EchoingGameServer() override
    {
        quit();
        wait();
    }
    quint16 port() const { return m_port; }
    qint64 echoed() const { return m_echoed; }

protected:
    void run() override
    {
        QUdpSocket socket;
        socket.bind(QHostAddress(loopback), 0);
        socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 << 20);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this, &socket] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket.receiveDatagram();
                socket.writeDatagram(datagram.makeReply(datagram.data()));
                ++m_echoed;
            }
        });
        m_port = socket.localPort();
        m_ready.release();
        exec();
    }

private:
    QSemaphore m_ready;
    std::atomic<quint16> m_port = 0;
    std::atomic<qint64> m_echoed = 0;
};

class SignedInHost : public online::RelayHost
{
public:
    std::optional<online::BroadcastAccount> signedInAccount() override
    {
        return online::BroadcastAccount{QStringLiteral("owner"), QStringLiteral("Owner"),
                                        QStringLiteral("s")};
    }
    QString currentWifiAddress() override { return {}; }
    void sendScriptMessage(const QString &) override {}
    void showConsoleWarning(const QString &) override {}
};

// The remote side's lines by their tag, as they arrive.
class RemoteSide
{
public:
    explicit RemoteSide(const Options &options)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine()) {
                const QStringList fields =
                    QString::fromUtf8(m_process.readLine()).trimmed().split(u' ');
                m_lines.insert(fields.first(), fields.mid(1));
            }
        });
        m_process.start(QCoreApplication::applicationFilePath(),
                        QStringList{remoteSideArgument} + options.arguments());
    }
    ~RemoteSide()
    {
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    bool has(const QString &tag) const { return m_lines.contains(tag); }
    std::optional<QStringList> await(const QString &tag, std::chrono::milliseconds timeout)
    {
        if (!waitFor([&] { return has(tag) || m_process.state() == QProcess::NotRunning; },
                     timeout)
            || !has(tag))
            return std::nullopt;
        return m_lines.value(tag);
    }

private:
    QProcess m_process;
    QHash<QString, QStringList> m_lines;
};

double megabytes(std::optional<quint64> bytes)
{
    return bytes ? double(*bytes) / double(1 << 20) : 0.0;
}

int failApp(const char *what)
{
    std::fprintf(stderr, "relay load: %s\n", what);
    return 1;
}

int runAppSide(const Options &options)
{
    EchoingGameServer gameServer;
    SignedInHost host;
    online::RelaySettings settings;
    settings.relayServerAddress = loopback;
    settings.apiSigningSalt = salt;
    settings.gamePort = gameServer.port();
    online::RelaySession session(settings, host);

    RemoteSide remote(options);
    const auto relay = remote.await(QStringLiteral("relay"), 30s);
    if (!relay)
        return failApp("the remote side did not start");
    session.openRelay(quint16(relay->value(0).toUInt()));
    if (!remote.await(QStringLiteral("load"), 30s))
        return failApp("the game clients did not get through");
    const qint64 echoedBefore = gameServer.echoed();

    const host::ProcessLoad process;
    const auto earlyAt = std::min<std::chrono::milliseconds>(earlyMemoryAt,
                                                            std::chrono::seconds(options.seconds) / 2);
    std::optional<quint64> earlyMemory;
    QTimer::singleShot(earlyAt, [&] { earlyMemory = process.residentMemoryBytes(); });
    const bench::EventLoopDelays load = bench::probeEventLoop(
        std::chrono::seconds(options.seconds), [&] { return !remote.has(QStringLiteral("result")); });
    const std::optional<quint64> endMemory = process.residentMemoryBytes();
    const QStringList result = *remote.await(QStringLiteral("result"), 0ms);
    const qint64 sent = result.value(0).toLongLong();
    const qint64 received = result.value(1).toLongLong();
    const qint64 echoed = gameServer.echoed() - echoedBefore;

    if (!remote.await(QStringLiteral("flood"), 30s))
        return failApp("the flood did not start");
    const bench::EventLoopDelays flood =
        bench::probeEventLoop(0ms, [&] { return !remote.has(QStringLiteral("flooded")); });
    const qint64 flooded = remote.await(QStringLiteral("flooded"), 0ms)->value(0).toLongLong();

    std::printf("%d clients at %d datagrams a second each for %d s: %lld sent, %lld lost "
                "(%lld on the way to the game server)\n",
                clientCount, datagramsPerSecond, options.seconds, sent, sent - received,
                sent - echoed);
    std::printf("event loop delay under load: p99 %.1f ms, worst %.1f ms (goal: p99 under 50 ms)\n",
                load.p99Ms, load.worstMs);
    std::printf("app memory: %.1f MB after %lld s, %.1f MB at the end\n", megabytes(earlyMemory),
                qint64(std::chrono::duration_cast<std::chrono::seconds>(earlyAt).count()),
                megabytes(endMemory));
    if (earlyMemory && endMemory)
        std::printf("ratio: app memory, end of the load / after %lld s: %.2f\n",
                    qint64(std::chrono::duration_cast<std::chrono::seconds>(earlyAt).count()),
                    double(*endMemory) / double(*earlyMemory));
    std::printf("flood of %lld datagrams from one sender in %d s: event loop delay p99 %.1f ms, "
                "worst %.1f ms (goal: p99 under 50 ms)\n",
                flooded, options.floodSeconds, flood.p99Ms, flood.worstMs);
    return sent - received == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options options = Options::of(app.arguments());
    return options.remoteSide ? runRemoteSide(options) : runAppSide(options);
}
