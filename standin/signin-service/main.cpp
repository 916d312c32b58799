// The stand-in sign-in provider for the local run: one account to sign in with and two visible
// contacts. Its client id comes from the maker's settings file (VARNOQUILL_SETTINGS).
#include "standin/signin-service/SignInService.h"

#include <QCommandLineParser>
#include <QFile>
#include <QCoreApplication>
#include <QSettings>
#include <QSslCertificate>
#include <QSslKey>

#include <cstdio>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in sign-in and people services"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption certificate(QStringLiteral("certificate"),
                                         QStringLiteral("Server certificate (PEM)."),
                                         QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Server key (PEM)."),
                                 QStringLiteral("file"));
    parser.addOptions({port, certificate, key});
    parser.process(application);

    const QString settingsPath = qEnvironmentVariable("VARNOQUILL_SETTINGS");
    const QString clientId =
        QSettings(settingsPath, QSettings::IniFormat).value(QStringLiteral("signInClientID")).toString();
    if (clientId.isEmpty()) {
        std::fprintf(stderr, "sign-in service: no signInClientID in %s\n", qPrintable(settingsPath));
        return 2;
    }
    vq::standin::SignInService service(clientId);
    service.addAccount({QStringLiteral("100000000000000000001"), QStringLiteral("Local Owner"),
                        QStringLiteral("owner@localhost")});
    service.setVisibleContacts(QStringLiteral("100000000000000000001"),
                               {{QStringLiteral("100000000000000000002"), QStringLiteral("Local Friend"), {}},
                                {QStringLiteral("100000000000000000003"), QStringLiteral("Local Neighbour"), {}}});
    service.setEmailAddresses(QStringLiteral("100000000000000000003"), {QStringLiteral("neighbour@localhost")});
    const quint16 listening =
        service.listenTls(QSslCertificate(readFile(parser.value(certificate))),
                          QSslKey(readFile(parser.value(key)), QSsl::Ec),
                          static_cast<quint16>(parser.value(port).toUInt()));
    if (listening == 0) {
        std::fprintf(stderr, "sign-in service: cannot listen\n");
        return 1;
    }
    std::printf("sign-in service listening on 127.0.0.1:%u\n", listening);
    std::fflush(stdout);
    return QCoreApplication::exec();
}
