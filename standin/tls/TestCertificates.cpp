/*
 * Builds a CA and a server certificate in memory with OpenSSL and puts them on disk as PEM.
 * generate() makes the CA key, lets the CA sign itself, then has it sign a certificate for a
 * second key; the writing methods only copy the resulting bytes out. An OpenSSL failure ends in an
 * exception from require(), whereas a file failure comes back as false.
 */
#include "standin/tls/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace vq::standin {

namespace {

// Turns an OpenSSL free function into a stateless deleter, so the handles below are released on
// return and also when require() throws.
template<auto release>
struct Releaser
{
    template<typename T>
    void operator()(T *object) const { release(object); }
};
using Key = std::unique_ptr<EVP_PKEY, Releaser<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Releaser<X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Releaser<X509_EXTENSION_free>>;
using Bio = std::unique_ptr<BIO, Releaser<BIO_free>>;

// In seconds. The hour in the past keeps a certificate valid for a client whose clock runs
// slightly behind; the end lies 7 * 24 * 3600 = 604800 seconds ahead.
constexpr long validBeforeNow = 3600;
constexpr long validAfterNow = 7 * 24 * 3600;

void require(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificates: ") + what);
}

Key newKey()
{
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    require(key != nullptr, "key generation");
    return key;
}

struct ExtensionValue
{
    int nid;
    const char *value;
};

// A certificate for key, named commonName, signed by the issuer (itself when none is given).
Certificate newCertificate(EVP_PKEY *key, const char *commonName, X509 *issuer,
                           EVP_PKEY *issuerKey, std::initializer_list<ExtensionValue> extensions)
{
    Certificate certificate(X509_new());
    require(certificate != nullptr, "certificate");
    X509 *self = certificate.get();
    uint64_t serial = 0;
    // Random serials tell apart the certificates of repeated runs, whose names are the same. The
    // shift below clears the top bit: 0xFFFFFFFFFFFFFFFF becomes 0x7FFFFFFFFFFFFFFF, which fits a
    // positive eight-byte integer.
    require(RAND_bytes(reinterpret_cast<unsigned char *>(&serial), sizeof serial) == 1, "serial");
    require(X509_set_version(self, X509_VERSION_3) == 1
                && ASN1_INTEGER_set_uint64(X509_get_serialNumber(self), serial >> 1) == 1
                && X509_gmtime_adj(X509_getm_notBefore(self), -validBeforeNow) != nullptr
                && X509_gmtime_adj(X509_getm_notAfter(self), validAfterNow) != nullptr
                && X509_set_pubkey(self, key) == 1,
            "certificate fields");
    X509_NAME *subject = X509_get_subject_name(self);
    require(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char *>(commonName), -1,
                                       -1, 0)
                == 1,
            "subject");
    // Without an issuer the certificate names itself, so its subject must be filled in before this
    // point.
    X509 *signer = issuer ? issuer : self;
    require(X509_set_issuer_name(self, X509_get_subject_name(signer)) == 1, "issuer");

    // Some extension values are computed from this context: "hash" reads the public key of self,
    // and "keyid:always" reads the signer's subject key identifier, so the CA has to carry one.
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, signer, self, nullptr, nullptr, 0);
    for (const ExtensionValue &extension : extensions) {
        const Extension made(X509V3_EXT_conf_nid(nullptr, &context, extension.nid,
                                                 extension.value));
        require(made && X509_add_ext(self, made.get(), -1) == 1, extension.value);
    }
    // The signature covers the fields and extensions, so it comes last. X509_sign returns the
    // signature's length, not 1.
    require(X509_sign(self, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return certificate;
}

template<typename Write>
QByteArray pem(Write write)
{
    const Bio bio(BIO_new(BIO_s_mem()));
    require(bio && write(bio.get()) == 1, "PEM output");
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The bytes belong to the BIO, so they are copied before it is freed.
    return QByteArray(data, static_cast<qsizetype>(size));
}

QByteArray pemOf(X509 *certificate)
{
    return pem([certificate](BIO *bio) { return PEM_write_bio_X509(bio, certificate); });
}

QByteArray pemOf(EVP_PKEY *key)
{
    return pem([key](BIO *bio) {
        return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

constexpr QFile::Permissions readable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

bool writeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file as it
    // was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
        && file.commit() && QFile::setPermissions(path, permissions);
}

} // namespace

TestCertificates TestCertificates::generate()
{
    // This key is not part of the result and is freed on return, so the CA can sign nothing more
    // afterwards.
    const Key caKey = newKey();
    const Certificate ca = newCertificate(caKey.get(), "Varnoquill Test CA", nullptr, nullptr,
                                          {{NID_basic_constraints, "critical,CA:TRUE"},
                                           {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                           {NID_subject_key_identifier, "hash"}});
    const Key serverKey = newKey();
    const Certificate server =
        newCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(),
                       {{NID_basic_constraints, "critical,CA:FALSE"},
                        {NID_key_usage, "critical,digitalSignature"},
                        {NID_ext_key_usage, "serverAuth"},
                        {NID_subject_alt_name, "IP:127.0.0.1"},
                        {NID_authority_key_identifier, "keyid:always"}});
    return {pemOf(ca.get()), pemOf(server.get()), pemOf(serverKey.get())};
}

bool TestCertificates::writeTo(const QString &folder) const
{
    const QDir dir(folder);
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Stops at the first failure, leaving files already written in place. mkpath also succeeds
    // when the folder exists.
    return dir.mkpath(QStringLiteral("."))
        && writeCaCertificateTo(dir.filePath(QLatin1String(caFileName)))
        && writeFile(dir.filePath(QLatin1String(certificateFileName)), serverCertificate, readable)
        && writeFile(dir.filePath(QLatin1String(keyFileName)), serverKey, ownerOnly);
}

bool TestCertificates::writeCaCertificateTo(const QString &filePath) const
{
    return writeFile(filePath, caCertificate, readable);
}

bool TestCertificates::appendCaCertificateTo(const QString &filePath) const
{
    // Appending keeps the certificates already there, since PEM allows several in a row. A second
    // call adds the same one again.
    QFile file(filePath);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(caCertificate) == caCertificate.size();
}

} // namespace vq::standin
