#pragma once

#include <QByteArray>
#include <QString>

namespace vq::standin {

// A throw-away certificate authority and a server certificate it signed for 127.0.0.1
// (subjectAltName IP:127.0.0.1), all in PEM. Made fresh for every run, never stored for good.
struct TestCertificates
{
    QByteArray caCertificate;
    QByteArray serverCertificate;
    QByteArray serverKey;

    static TestCertificates generate();

    // Writes ca.pem, server.pem and server.key (owner-only) into the folder.
    bool writeTo(const QString &folder) const;
    // Writes only the CA certificate, for clients to trust.
    bool writeCaCertificateTo(const QString &filePath) const;
    // Adds the CA to a file of trusted CAs that other stand-ins of the run share.
    bool appendCaCertificateTo(const QString &filePath) const;

    static constexpr const char *caFileName = "ca.pem";
    static constexpr const char *certificateFileName = "server.pem";
    static constexpr const char *keyFileName = "server.key";
};

} // namespace vq::standin
