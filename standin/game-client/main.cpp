// A remote player from the command line: joins a hosted server through the relay's join port,
// pings, with --direct asks for the direct path and waits a few seconds for it, starts its
// connection (on the direct path once open, else through the relay), then every half second
// does the next of: send a game datagram (--count of them), type a chat line or command (each
// --say, in order), talk (--voice-frames frames of a tone, one every 20 ms; the next step waits
// for the last frame) and leave the game (--quit). It prints what comes back and ends a few
// seconds after its last step.
#include "standin/game-client/GameClient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

using namespace vq::standin;

namespace {

constexpr int stepMs = 500;
constexpr int voiceFrameMs = 20;
constexpr int lingerMs = 3000;
constexpr int directAnswerWaitMs = 3000;

// 20 ms of a 440 Hz tone at 16 kHz, 16-bit little-endian.
QByteArray toneFrame()
{
    constexpr int samples = 320;
    QByteArray frame(samples * 2, Qt::Uninitialized);
    for (int n = 0; n < samples; ++n) {
        const auto sample = qint16(std::lround(8000 * std::sin(2 * std::numbers::pi * 440 * n / 16000)));
        frame[2 * n] = char(sample & 0xff);
        frame[2 * n + 1] = char((sample >> 8) & 0xff);
    }
    return frame;
}

void print(const char *format, const QByteArray &text)
{
    std::printf(format, text.constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Stand-in remote game client");
    parser.addHelpOption();
    parser.addOptions({
        {"relay", "Relay host.", "address", "127.0.0.1"},
        {"address", "Local address to play from.", "address", GameClient::defaultBindAddress},
        {"join-port", "The relay's join port of the hosted server.", "port"},
        {"player-id", "The relay's id of this player.", "id", "player-1"},
        {"nickname", "Nickname.", "name", "Steve"},
        {"session", "Session id.", "id", "session-1"},
        {"count", "Game datagrams to send after the connection start.", "n", "5"},
        {"say", "A chat line or \"/\" command to type; may be given again.", "text"},
        {"voice-frames", "Voice frames of a tone to send, one every 20 ms.", "n", "0"},
        {"quit", "Leave the game at the end."},
        {"direct", "Ask for the direct path to the host and play on it once open; without an "
                   "answer within 3 seconds, play through the relay."},
    });
    parser.process(app);
    bool portOk = false;
    const quint16 joinPort = quint16(parser.value("join-port").toUInt(&portOk));
    if (!portOk || joinPort == 0) {
        std::fprintf(stderr, "game-client: --join-port is required\n");
        return 2;
    }

    GameClient client({parser.value("player-id"), parser.value("nickname"), parser.value("session")},
                      parser.value("relay"), joinPort, parser.value("address"));
    if (!client.isBound()) {
        std::fprintf(stderr, "game-client: cannot bind a socket\n");
        return 1;
    }
    QObject::connect(&client, &GameClient::gameDatagramReceived, [](const QByteArray &datagram) {
        print("received %s\n", QByteArray::number(datagram.size()) + " bytes: "
                                   + datagram.first(std::min<qsizetype>(datagram.size(), 16)).toHex(' '));
    });
    QObject::connect(&client, &GameClient::chatReceived,
                     [](const QString &text) { print("chat: %s\n", text.toUtf8()); });
    QObject::connect(&client, &GameClient::voiceReceived, [](const GameClient::Voice &voice) {
        print("voice: %s\n", "type " + QByteArray::number(int(voice.type)) + ", "
                                 + QByteArray::number(voice.payload.size()) + " bytes");
    });
    QObject::connect(&client, &GameClient::wentDirect, [] { print("%s\n", "direct path open"); });

    QList<std::function<void()>> steps;
    const int count = parser.value("count").toInt();
    for (int n = 1; n <= count; ++n)
        steps << [&client, n] { client.sendGameDatagram("\x84game-datagram-" + QByteArray::number(n)); };
    for (const QString &line : parser.values("say"))
        steps << [&client, line] { client.say(line); };
    QTimer ticker;
    QTimer talking;
    int framesLeft = parser.value("voice-frames").toInt();
    std::uint8_t frameNumber = 0;
    QObject::connect(&talking, &QTimer::timeout, [&] {
        if (framesLeft-- <= 0) {
            talking.stop();
            ticker.start(stepMs);
            return;
        }
        client.sendVoiceFrame(frameNumber++, toneFrame());
    });
    if (framesLeft > 0)
        steps << [&ticker, &talking] {
            ticker.stop();
            talking.start(voiceFrameMs);
        };
    if (parser.isSet("quit"))
        steps << [&client] { client.quit(); };

    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (steps.isEmpty()) {
            ticker.stop();
            QTimer::singleShot(lingerMs, &app, &QCoreApplication::quit);
            return;
        }
        steps.takeFirst()();
    });
    const auto play = [&client, &ticker] {
        client.sendConnectionStart();
        ticker.start(stepMs);
    };
    client.join();
    client.sendDiscoveryPing();
    if (parser.isSet("direct")) {
        QObject::connect(&client, &GameClient::wentDirect, &ticker, play, Qt::SingleShotConnection);
        QTimer::singleShot(directAnswerWaitMs, &client, [&client, play] {
            if (client.isDirect())
                return;
            client.stayOnTheRelay();
            print("%s\n", "no direct answer: playing through the relay");
            play();
        });
        client.askToGoDirect();
    } else {
        play();
    }
    return QCoreApplication::exec();
}
