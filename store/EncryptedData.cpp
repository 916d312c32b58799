/*
 * Encrypts and decrypts whole files in memory with a password. A file is a version byte, an option
 * byte, two salts, an IV, the ciphertext and an HMAC-SHA-256 over all that precedes it. encrypt()
 * fills the header with fresh random values, derives one key per salt, encrypts and then computes
 * the digest. decrypt() takes salts and IV back from the header, derives the same keys, and hands
 * out the plaintext only after the digest has matched.
 */
#include "store/EncryptedData.h"

#include "platform/CipherJob.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>

namespace vq::store {

namespace {

using Bytes = const unsigned char *;

// A key that is wiped when it goes out of scope.
class SecretKey
{
public:
    SecretKey() = default;
    // OPENSSL_cleanse() rather than memset(), which a compiler may drop for memory that is about
    // to die.
    ~SecretKey() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }
    // Not copyable, so there is a single buffer to wipe.
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;

    unsigned char *data() { return m_bytes.data(); }
    const unsigned char *data() const { return m_bytes.data(); }

private:
    std::array<unsigned char, EncryptedData::keySize> m_bytes{};
};

// Version 2 files took as many UTF-8 bytes as the password has UTF-16 code units.
QByteArray passwordBytes(const QString &password, char version)
{
    // The versions differ only for passwords beyond ASCII: "é" is two UTF-8 bytes but one code
    // unit, so version 2 took just its first byte. Without the cut, such files would get different
    // keys and could not be read.
    QByteArray bytes = password.toUtf8();
    if (version == EncryptedData::olderVersion)
        bytes.truncate(password.size());
    return bytes;
}

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Runs AES-256-CBC with PKCS#7 padding over a whole buffer in one direction.
struct CipherRun
{
    QByteArray output;
    bool ok = false;
};

CipherRun runCipher(bool encrypting, const SecretKey &key, const char *iv, const char *input,
                    int inputSize)
{
    CipherRun run;
    const CipherContext context(EVP_CIPHER_CTX_new());
    if (!context
        || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(),
                             reinterpret_cast<Bytes>(iv), encrypting ? 1 : 0)
               != 1)
        return run;
    // Padding adds up to one block: 10 bytes become 16, and 16 become 32. The spare block makes
    // room for that, and the true size is set at the end.
    run.output.resize(inputSize + EVP_MAX_BLOCK_LENGTH);
    auto *out = reinterpret_cast<unsigned char *>(run.output.data());
    int updated = 0;
    int finished = 0;
    // The update writes whole blocks and the final call the last one. When decrypting, the final
    // call also checks the padding, so a wrong key mostly fails here.
    run.ok = EVP_CipherUpdate(context.get(), out, &updated, reinterpret_cast<Bytes>(input),
                              inputSize)
                 == 1
             && EVP_CipherFinal_ex(context.get(), out + updated, &finished) == 1;
    // A failed decryption may already have written plaintext, so the buffer is wiped before it is
    // emptied.
    if (!run.ok)
        OPENSSL_cleanse(run.output.data(), size_t(run.output.size()));
    run.output.resize(run.ok ? updated + finished : 0);
    return run;
}

QByteArray hmacSha256(const SecretKey &key, const char *data, int size)
{
    QByteArray digest(EncryptedData::hmacSize, Qt::Uninitialized);
    unsigned int digestSize = 0;
    // An empty array means failure, which callers can tell from a digest by its size.
    if (!HMAC(EVP_sha256(), key.data(), EncryptedData::keySize, reinterpret_cast<Bytes>(data),
              size, reinterpret_cast<unsigned char *>(digest.data()), &digestSize))
        return {};
    return digest;
}

// Compares every byte whatever the first difference; a length difference is a mismatch.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

EncryptedDataError lastCipherError()
{
    // Takes the oldest error in the queue and clears the rest, so that a later failure is not
    // explained by a stale one. A status of 0 means the library recorded nothing, and the general
    // text is used.
    const unsigned long status = ERR_get_error();
    ERR_clear_error();
    const char *reason = status ? ERR_reason_error_string(status) : nullptr;
    return EncryptedDataError::cipher(long(status), reason ? QString::fromLatin1(reason)
                                                           : QStringLiteral("cipher failure"));
}

DecryptResult failure(EncryptedDataError error)
{
    return {{}, std::move(error)};
}

// Why a key could not be derived; nothing when it was.
std::optional<EncryptedDataError> deriveKey(const QByteArray &passwordBytes, const char *salt,
                                            SecretKey &key)
{
    if (PKCS5_PBKDF2_HMAC_SHA1(passwordBytes.constData(), int(passwordBytes.size()),
                               reinterpret_cast<Bytes>(salt), EncryptedData::saltSize,
                               EncryptedData::pbkdf2Iterations, EncryptedData::keySize, key.data())
        == 1)
        return std::nullopt;
    // The cipher library's errors are kept per thread: read on the thread that failed.
    return lastCipherError();
}

// The two derivations take most of a file's time and need nothing of each other: the HMAC key
// is derived on the thread pool while this thread derives the encryption key.
std::optional<EncryptedDataError> deriveKeys(const QByteArray &passwordBytes,
                                             const char *encryptionSalt, const char *hmacSalt,
                                             SecretKey &encryptionKey, SecretKey &hmacKey)
{
    // The job refers to the caller's password bytes, salt and key. The result must be waited for
    // before this function returns, so no early return may come between here and result().
    QFuture<std::optional<EncryptedDataError>> hmacKeyDerivation =
        platform::runCipherJob([&passwordBytes, hmacSalt, &hmacKey] {
            return deriveKey(passwordBytes, hmacSalt, hmacKey);
        });
    const std::optional<EncryptedDataError> encryptionKeyError =
        deriveKey(passwordBytes, encryptionSalt, encryptionKey);
    // Waiting runs the derivation here when the pool has not started it yet.
    const std::optional<EncryptedDataError> hmacKeyError = hmacKeyDerivation.result();
    // If both derivations failed, the encryption key's error is the one reported.
    return encryptionKeyError ? encryptionKeyError : hmacKeyError;
}

} // namespace

EncryptedDataError EncryptedDataError::hmacMismatch()
{
    return {Kind::HmacMismatch, hmacMismatchCode, QStringLiteral("HMAC Mismatch")};
}

EncryptedDataError EncryptedDataError::unknownHeader()
{
    return {Kind::UnknownHeader, unknownHeaderCode, QStringLiteral("Unknown header")};
}

EncryptedDataError EncryptedDataError::cipher(long status, const QString &reason)
{
    return {Kind::Cipher, status, reason};
}

std::optional<QByteArray> EncryptedData::encrypt(const QByteArray &plaintext,
                                                 const QString &password)
{
    QByteArray header(headerSize, Qt::Uninitialized);
    header[0] = writtenVersion;
    header[1] = passwordBasedOption;
    // Both salts and the IV lie behind the two leading bytes and are filled in one call. Fresh
    // values make the same text encrypt differently at each save.
    auto *random = reinterpret_cast<unsigned char *>(header.data() + 2);
    if (RAND_bytes(random, headerSize - 2) != 1)
        return std::nullopt;
    const char *encryptionSalt = header.constData() + 2;
    const char *hmacSalt = encryptionSalt + saltSize;
    const char *iv = hmacSalt + saltSize;

    const QByteArray secret = passwordBytes(password, writtenVersion);
    SecretKey encryptionKey;
    SecretKey hmacKey;
    if (deriveKeys(secret, encryptionSalt, hmacSalt, encryptionKey, hmacKey))
        return std::nullopt;

    const CipherRun run = runCipher(true, encryptionKey, iv, plaintext.constData(),
                                    int(plaintext.size()));
    if (!run.ok)
        return std::nullopt;
    // The digest covers the header as well, so a changed version, salt or IV is noticed too.
    // decrypt() must feed it the same range.
    QByteArray file = header + run.output;
    const QByteArray hmac = hmacSha256(hmacKey, file.constData(), int(file.size()));
    if (hmac.isEmpty())
        return std::nullopt;
    return file + hmac;
}

DecryptResult EncryptedData::decrypt(const QByteArray &file, const QString &password)
{
    // Too short for the two leading bytes: the result is empty and carries no error.
    if (file.size() < 2)
        return {};
    const char version = file[0];
    if (version != writtenVersion && version != olderVersion)
        return failure(EncryptedDataError::unknownHeader());
    const bool passwordBased = (file[1] & passwordBasedOption) != 0;
    // The length is checked before any pointer to salts or IV is formed. It depends on the option
    // byte, since a file without the password flag has a shorter header.
    const int headerLength = passwordBased ? headerSize : keylessHeaderSize;
    if (file.size() < headerLength)
        return {};
    if (!passwordBased)
        return failure(EncryptedDataError::cipher(0, QStringLiteral("no key for this file")));

    const char *encryptionSalt = file.constData() + 2;
    const char *hmacSalt = encryptionSalt + saltSize;
    const char *iv = hmacSalt + saltSize;
    SecretKey encryptionKey;
    SecretKey hmacKey;
    {
        // The version read from the file decides whether the password bytes are cut.
        const QByteArray secret = passwordBytes(password, version);
        if (auto error = deriveKeys(secret, encryptionSalt, hmacSalt, encryptionKey, hmacKey))
            return failure(std::move(*error));
    }

    // The last 32 bytes after the header are the digest, however short the rest is.
    const int bodySize = int(file.size()) - headerLength;
    // A body of 48 bytes splits into 16 of ciphertext and 32 of digest. One of 20 bytes gives
    // max(0, 20 - 32) = 0, and decryption then fails because there is no block to take the padding
    // from.
    const int ciphertextSize = std::max(0, bodySize - hmacSize);
    CipherRun run = runCipher(false, encryptionKey, iv, file.constData() + headerLength,
                              ciphertextSize);
    if (!run.ok)
        return failure(lastCipherError());

    // A successful decryption needs at least one block, so exactly 32 stored bytes remain here. If
    // the HMAC itself fails, the expected value is empty and counts as a mismatch.
    const QByteArray expected = hmacSha256(hmacKey, file.constData(), headerLength + ciphertextSize);
    const QByteArray stored = file.mid(headerLength + ciphertextSize);
    if (!equalInConstantTime(expected, stored)) {
        // Plaintext that did not pass the check is wiped and not returned.
        OPENSSL_cleanse(run.output.data(), size_t(run.output.size()));
        return failure(EncryptedDataError::hmacMismatch());
    }
    return {std::move(run.output), std::nullopt};
}

} // namespace vq::store
