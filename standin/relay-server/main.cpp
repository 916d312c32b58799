// The stand-in relay server: the relay's control and channel ports and the relay of servers
// without a listing. Its address and keys come from the maker's settings file
// (VARNOQUILL_SETTINGS).
#include "platform/MakerSettings.h"
#include "standin/relay-server/StandInRelay.h"
#include "store/MakerServersContract.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace vq;

int main(int argc, char **argv)
{
    // The sockets deliver their datagrams through the event loop, so the application object comes
    // first and the relay stays on this stack frame until exec returns.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Stand-in relay server");
    parser.addHelpOption();
    parser.addOptions({
        {"control-port", "Control port.", "port", QString::number(store::contract::relayControlPort)},
        {"channel-port", "Channel port.", "port", QString::number(store::contract::relayChannelPort)},
        {"unlisted-port", "Relay port of servers without a listing.", "port",
         QString::number(store::contract::relayDefaultPort)},
    });
    // Ends the program itself on --help or an unknown option, so the code below sees a valid
    // command line.
    parser.process(app);

    QString error;
    const auto settings =
        standin::RelayServerSettings::fromSettingsFile(platform::MakerSettings::path(), &error);
    if (!settings) {
        std::fprintf(stderr, "relay-server: %s\n", qPrintable(error));
        return 1;
    }
    standin::StandInRelay relay(*settings);
    // Text that is not a number converts to 0, which asks for a free port.
    if (!relay.listenControlPorts(quint16(parser.value("control-port").toUInt()),
                                  quint16(parser.value("channel-port").toUInt()))) {
        std::fprintf(stderr, "relay-server: cannot bind the control and channel ports\n");
        return 1;
    }
    // The relay keeps ownership; this pointer is null when the port could not be opened.
    const standin::RelayedServer *unlisted =
        relay.openUnlistedRelay(quint16(parser.value("unlisted-port").toUInt()));
    if (!unlisted) {
        std::fprintf(stderr, "relay-server: cannot bind the unlisted relay port\n");
        return 1;
    }
    std::printf("relay-server: relay port %u, join port %u\n", unlisted->relayPort(),
                unlisted->joinPort());
    // Into a pipe or file stdout is buffered in blocks, and exec blocks, so without the flush a
    // waiting script would not see the ports.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
