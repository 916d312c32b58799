// The stand-in account server for the local run. Its keys come from the maker's settings file
// (VARNOQUILL_SETTINGS), never from the command line.
#include "standin/account-service/AccountService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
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
    parser.setApplicationDescription(QStringLiteral("Stand-in account server"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption certificate(QStringLiteral("certificate"),
                                         QStringLiteral("Server certificate (PEM)."),
                                         QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Server key (PEM)."),
                                 QStringLiteral("file"));
    const QCommandLineOption coreFolder(QStringLiteral("core-folder"),
                                        QStringLiteral("Folder of the core files to hand out."),
                                        QStringLiteral("folder"));
    const QCommandLineOption coreVersion(QStringLiteral("core-version"),
                                         QStringLiteral("internal_version of those files."),
                                         QStringLiteral("version"));
    const QCommandLineOption coreMessage(QStringLiteral("core-message"),
                                         QStringLiteral("Content-Message of the update."),
                                         QStringLiteral("text"));
    parser.addOptions({port, certificate, key, coreFolder, coreVersion, coreMessage});
    parser.process(application);

    const QString settingsPath = qEnvironmentVariable("VARNOQUILL_SETTINGS");
    const auto keys = vq::standin::AccountServiceKeys::fromSettingsFile(settingsPath);
    if (!keys) {
        std::fprintf(stderr, "account service: no apiPathToken/apiSigningSalt in %s\n",
                     qPrintable(settingsPath));
        return 2;
    }
    vq::standin::AccountService service(*keys);
    if (parser.isSet(coreFolder))
        service.setCoreUpdate({parser.value(coreFolder), parser.value(coreVersion),
                               parser.value(coreMessage)});
    const quint16 listening =
        service.listenTls(QSslCertificate(readFile(parser.value(certificate))),
                          QSslKey(readFile(parser.value(key)), QSsl::Ec),
                          static_cast<quint16>(parser.value(port).toUInt()));
    if (listening == 0) {
        std::fprintf(stderr, "account service: cannot listen\n");
        return 1;
    }
    std::printf("account service listening on 127.0.0.1:%u\n", listening);
    std::fflush(stdout);
    return QCoreApplication::exec();
}
