// The stand-in sign-in provider as a program for the local run:
//   varnoquill-standin-signin [--settings PATH]
// It serves the maker's settings' accountsServiceHost ("127.0.0.1" or "127.0.0.1:port", which
// the contacts and people hosts share) over HTTPS with a certificate of a test CA made fresh
// for this run, and adds that CA to the settings' apiCaCertificateFile, after the account
// service has written its own there. One account signs in; it sees two contacts.
#include "standin/settings/StandInProgram.h"
#include "standin/signin-service/SignInService.h"
#include "standin/tls/TestCertificates.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>
#include <QUrl>

namespace {

constexpr int httpsPort = 443;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    vq::standin::StandInProgram program(QStringLiteral("Stand-in sign-in and people services on loopback"));
    const auto settings = program.readSettings(application);
    if (!settings)
        return 1;
    const QUrl address(QStringLiteral("https://") + settings->accountsServiceHost());
    if (!address.isValid() || address.host().isEmpty())
        return program.failWith(QStringLiteral("accountsServiceHost is not a host or host:port"));

    const auto certificates = vq::standin::TestCertificates::generate();
    if (!certificates.appendCaCertificateTo(settings->apiCaCertificateFile()))
        return program.failWith(QStringLiteral("cannot add to %1").arg(settings->apiCaCertificateFile()));

    const QString owner = QStringLiteral("100000000000000000001");
    vq::standin::SignInService service(settings->signInClientID());
    service.addAccount({owner, QStringLiteral("Local Owner"), QStringLiteral("owner@localhost")});
    service.setVisibleContacts(owner, {{QStringLiteral("100000000000000000002"), QStringLiteral("Local Friend"), {}},
                                       {QStringLiteral("100000000000000000003"), QStringLiteral("Local Neighbour"), {}}});
    service.setEmailAddresses(QStringLiteral("100000000000000000003"), {QStringLiteral("neighbour@localhost")});
    const auto port = static_cast<quint16>(address.port(httpsPort));
    if (service.listenTls(QSslCertificate(certificates.serverCertificate),
                          QSslKey(certificates.serverKey, QSsl::Ec), port)
        == 0)
        return program.failWith(QStringLiteral("cannot listen on port %1").arg(port));
    QTextStream(stdout) << "varnoquill-standin-signin listening on 127.0.0.1:" << port << Qt::endl;
    return QCoreApplication::exec();
}
