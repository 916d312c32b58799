// The stand-in VPN service as a program for the local run:
//   varnoquill-standin-vpn [--settings PATH]
// It serves the maker's settings' vpnServerHost ("127.0.0.1" or "127.0.0.1:port") with their
// vpnSharedSecret, prints the port it listens on, then takes commands on its standard input,
// one per line: refuse, accept, drop, blip, unreachable, reachable.
#include "platform/MakerSettings.h"
#include "platform/VpnTunnelProtocol.h"
#include "standin/vpn-service/VpnService.h"

#include <QCommandLineParser>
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

int failWith(const QString &message)
{
    QTextStream(stderr) << "varnoquill-standin-vpn: " << message << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in VPN service on loopback"));
    parser.addHelpOption();
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"), QStringLiteral("The maker's settings file."),
        QStringLiteral("path"), vq::platform::MakerSettings::path());
    parser.addOption(settingsOption);
    parser.process(app);

    QString error;
    const auto settings = vq::platform::MakerSettings::load(parser.value(settingsOption), &error);
    if (!settings)
        return failWith(error);
    const auto address = vq::platform::vpntunnel::parseServiceAddress(settings->vpnServerHost());
    if (!address)
        return failWith(QStringLiteral("vpnServerHost is not a host or host:port"));

    VpnService service(settings->vpnSharedSecret().toUtf8());
    service.setIdentity(settings->vpnServerHost());
    if (!service.listen(address->port))
        return failWith(QStringLiteral("cannot listen on port %1").arg(address->port));
    QTextStream(stdout) << "varnoquill-standin-vpn listening on 127.0.0.1:" << service.port()
                        << Qt::endl;

    QFile commands;
    if (!commands.open(STDIN_FILENO, QIODevice::ReadOnly))
        return failWith(QStringLiteral("cannot read commands"));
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
