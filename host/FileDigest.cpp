/*
 * Hashes a file's content block by block with OpenSSL's digest functions and compares the result
 * with an expected text.
 */
#include "host/FileDigest.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace vq::host {

QString fileSha256Hex(const QString &path)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                         &EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            // Blocks of 1 << 16 = 65536 bytes keep a large file out of memory.
            const QByteArray block = file.read(1 << 16);
            if (block.isEmpty())
                break;
            EVP_DigestUpdate(context.get(), block.constData(), static_cast<size_t>(block.size()));
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), static_cast<qsizetype>(length))
            .toHex()
            .toUpper());
}

bool verifySSH(const QString &path, const QString &expectedDigest)
{
    // The comparison is case-sensitive and the computed digest is uppercase, so the same digest
    // written in lowercase does not match.
    return !expectedDigest.isEmpty() && fileSha256Hex(path) == expectedDigest;
}

} // namespace vq::host
