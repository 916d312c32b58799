// The stand-in push service as a program for the local run:
//   varnoquill-standin-push [--settings PATH] --provider-key KEY
// It serves the maker's settings' pushServiceHost over a TLS WebSocket with a certificate of a
// test CA made fresh for this run, whose certificate it adds to the settings' apiCaCertificateFile.
#include "standin/push-service/PushService.h"
#include "standin/settings/StandInProgram.h"
#include "standin/tls/TestCertificates.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>
#include <QUrl>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    vq::standin::StandInProgram program(QStringLiteral("Stand-in push service on loopback"));
    QCommandLineParser &parser = program.parser();
    const QCommandLineOption providerKey(QStringLiteral("provider-key"),
                                         QStringLiteral("The key providers connect with."),
                                         QStringLiteral("key"));
    parser.addOption(providerKey);
    const auto settings = program.readSettings(application);
    if (!settings)
        return 1;
    const QUrl address(QStringLiteral("wss://") + settings->pushServiceHost());
    if (!address.isValid() || address.host().isEmpty() || address.port() <= 0)
        return program.failWith(QStringLiteral("pushServiceHost is not a host:port"));
    if (parser.value(providerKey).isEmpty())
        return program.failWith(QStringLiteral("--provider-key is required"));

    const auto certificates = vq::standin::TestCertificates::generate();
    if (!certificates.appendCaCertificateTo(settings->apiCaCertificateFile()))
        return program.failWith(QStringLiteral("cannot write %1").arg(settings->apiCaCertificateFile()));

    vq::standin::PushService service(parser.value(providerKey));
    if (service.listenTls(QSslCertificate(certificates.serverCertificate),
                          QSslKey(certificates.serverKey, QSsl::Ec), static_cast<quint16>(address.port()))
        == 0)
        return program.failWith(QStringLiteral("cannot listen on port %1").arg(address.port()));
    QTextStream(stdout) << "varnoquill-standin-push listening on 127.0.0.1:" << address.port() << Qt::endl;
    return QCoreApplication::exec();
}
