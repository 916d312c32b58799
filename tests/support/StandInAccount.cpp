/*
 * Starts an account service over TLS on loopback and hands out clients set up to reach it. The
 * constructor gives the service its keys, generates certificates and keeps the port;
 * clientSettings() then combines the same keys, that port and the CA file, so that both sides
 * agree.
 */
#include "tests/support/StandInAccount.h"

#include "standin/tls/TestCertificates.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QTest>

namespace vq::test {

StandInAccount::StandInAccount()
    : m_service(std::make_unique<standin::AccountService>(
        standin::AccountServiceKeys{QString::fromLatin1(pathToken),
                                    QString::fromLatin1(signingSalt)}))
{
    const auto certificates = standin::TestCertificates::generate();
    // The folder is deleted with this object, so a client that still has to load the CA file must
    // not outlive it.
    certificates.writeTo(m_tlsFolder.path());
    m_port = m_service->listenTls(QSslCertificate(certificates.serverCertificate),
                                  QSslKey(certificates.serverKey, QSsl::Ec));
}

store::AccountApiSettings StandInAccount::clientSettings() const
{
    store::AccountApiSettings settings;
    settings.host = QStringLiteral("127.0.0.1:%1").arg(m_port);
    settings.keys = {QString::fromLatin1(pathToken), QString::fromLatin1(signingSalt)};
    settings.caCertificateFile =
        m_tlsFolder.filePath(QLatin1String(standin::TestCertificates::caFileName));
    return settings;
}

store::ApiClientIdentity StandInAccount::identity() const
{
    return {QStringLiteral("Owner's Phone"), QStringLiteral("com.vesk.varnoquill"),
            QStringLiteral("1.0")};
}

std::unique_ptr<store::AccountApiClient> StandInAccount::makeClient() const
{
    return std::make_unique<store::AccountApiClient>(clientSettings(), identity());
}

bool waitUntil(const std::function<bool()> &condition)
{
    // Gives false if the condition still doesn't hold after 20 seconds.
    return QTest::qWaitFor(condition, 20000);
}

} // namespace vq::test
