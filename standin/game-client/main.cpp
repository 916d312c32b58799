// A remote player from the command line: joins a hosted server through the relay's join port,
// pings, starts its connection and prints what comes back.
#include "standin/game-client/GameClient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace vq::standin;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Stand-in remote game client");
    parser.addHelpOption();
    parser.addOptions({
        {"relay", "Relay host.", "address", "127.0.0.1"},
        {"join-port", "The relay's join port of the hosted server.", "port"},
        {"player-id", "The relay's id of this player.", "id", "player-1"},
        {"nickname", "Nickname.", "name", "Steve"},
        {"session", "Session id.", "id", "session-1"},
        {"count", "Game datagrams to send after the connection start.", "n", "5"},
    });
    parser.process(app);
    bool portOk = false;
    const quint16 joinPort = quint16(parser.value("join-port").toUInt(&portOk));
    if (!portOk || joinPort == 0) {
        std::fprintf(stderr, "game-client: --join-port is required\n");
        return 2;
    }

    GameClient client({parser.value("player-id"), parser.value("nickname"), parser.value("session")},
                      parser.value("relay"), joinPort);
    if (!client.isBound()) {
        std::fprintf(stderr, "game-client: cannot bind a socket\n");
        return 1;
    }
    QObject::connect(&client, &GameClient::gameDatagramReceived, [](const QByteArray &datagram) {
        std::printf("received %lld bytes: %s\n", static_cast<long long>(datagram.size()),
                    datagram.first(std::min<qsizetype>(datagram.size(), 16)).toHex(' ').constData());
        std::fflush(stdout);
    });
    QObject::connect(&client, &GameClient::wentDirect, [] { std::printf("direct path open\n"); });

    client.join();
    client.sendDiscoveryPing();
    client.sendConnectionStart();
    const int count = parser.value("count").toInt();
    QTimer ticker;
    int sent = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (sent++ == count) {
            app.quit();
            return;
        }
        client.sendGameDatagram(QByteArray("\x84game-datagram-") + QByteArray::number(sent));
    });
    ticker.start(500);
    return QCoreApplication::exec();
}
