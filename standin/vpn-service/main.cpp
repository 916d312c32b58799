// The stand-in VPN service as a program for the local run:
//   vq-vpn-service --secret-file PATH [--port N] [--identity HOST]
// It prints the port it listens on, then takes commands on its standard input, one per line:
// refuse, accept, drop, blip, unreachable, reachable.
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
        QTextStream(stderr) << "vq-vpn-service: unknown command " << command << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in VPN service on loopback"));
    parser.addHelpOption();
    const QCommandLineOption secretFile(QStringLiteral("secret-file"),
                                        QStringLiteral("File holding the shared secret."),
                                        QStringLiteral("path"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption identity(QStringLiteral("identity"),
                                      QStringLiteral("Remote identifier the app must name."),
                                      QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    parser.addOptions({secretFile, port, identity});
    parser.process(app);

    QFile secret(parser.value(secretFile));
    if (!parser.isSet(secretFile) || !secret.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "vq-vpn-service: cannot read the shared secret file\n";
        return 2;
    }
    VpnService service(secret.readAll().trimmed(), parser.value(identity));
    if (!service.listen(quint16(parser.value(port).toUInt()))) {
        QTextStream(stderr) << "vq-vpn-service: cannot listen on port " << parser.value(port)
                            << '\n';
        return 1;
    }
    QTextStream(stdout) << "vq-vpn-service listening on 127.0.0.1:" << service.port() << Qt::endl;

    QFile commands;
    commands.open(STDIN_FILENO, QIODevice::ReadOnly);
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
