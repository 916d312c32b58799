// The stand-in VPN service as a program for the local run:
//   varnoquill-standin-vpn [--settings PATH]
// It serves the maker's settings' vpnServerHost ("127.0.0.1" or "127.0.0.1:port") with their
// vpnSharedSecret, prints the port it listens on, then takes commands on its standard input,
// one per line: refuse, accept, drop, blip, unreachable, reachable.
#include "platform/VpnTunnelProtocol.h"
#include "standin/settings/StandInProgram.h"
#include "standin/vpn-service/VpnService.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

using vq::standin::VpnService;

namespace {

void obey(VpnService &service, const QByteArray &command)
{
    if (command == "refuse")
        service.setRefusingSecret(true);
    else if (command == "accept")
        service.setRefusingSecret(false);
    else if (command == "drop")
        service.dropTunnels();
    else if (command == "blip")
        service.blip();
    else if (command == "unreachable")
        service.setReachable(false);
    else if (command == "reachable")
        service.setReachable(true);
    else
        QTextStream(stderr) << "varnoquill-standin-vpn: unknown command " << command << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vq::standin::StandInProgram program(QStringLiteral("Stand-in VPN service on loopback"));
    const auto settings = program.readSettings(app);
    if (!settings)
        return 1;
    const auto address = vq::platform::vpntunnel::parseServiceAddress(settings->vpnServerHost());
    if (!address)
        return program.failWith(QStringLiteral("vpnServerHost is not a host or host:port"));

    VpnService service(settings->vpnSharedSecret().toUtf8());
    service.setIdentity(settings->vpnServerHost());
    if (!service.listen(address->port))
        return program.failWith(QStringLiteral("cannot listen on port %1").arg(address->port));
    QTextStream(stdout) << "varnoquill-standin-vpn listening on 127.0.0.1:" << service.port()
                        << Qt::endl;

    QFile commands;
    if (!commands.open(STDIN_FILENO, QIODevice::ReadOnly))
        return program.failWith(QStringLiteral("cannot read commands"));
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        const QByteArray line = commands.readLine();
        if (line.isEmpty()) { // end of input: keep serving without commands
            notifier.setEnabled(false);
            return;
        }
        obey(service, line.trimmed());
    });
    return app.exec();
}
