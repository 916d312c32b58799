#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vq::store {

// Why an encrypted file could not be read. The three kinds stay apart: a foreign file, a file
// whose keyed digest does not match, and a cipher that could not run (wrong password or damage).
struct EncryptedDataError
{
    enum class Kind { HmacMismatch, UnknownHeader, Cipher };

    static constexpr long hmacMismatchCode = 1;
    static constexpr long unknownHeaderCode = 2;

    Kind kind;
    long code;           // 1, 2, or the cipher library's status for Kind::Cipher
    QString description; // "HMAC Mismatch", "Unknown header", or the cipher library's reason

    static EncryptedDataError hmacMismatch();
    static EncryptedDataError unknownHeader();
    static EncryptedDataError cipher(long status, const QString &reason);
};

struct DecryptResult
{
    QByteArray plaintext; // always empty when error is set
    std::optional<EncryptedDataError> error;

    bool ok() const { return !error.has_value(); }
};

// The app's password-based, authenticated file format: version, options, two PBKDF2 salts and
// an IV, then AES-256-CBC ciphertext, then HMAC-SHA256 over everything before it.
struct EncryptedData
{
    static constexpr char writtenVersion = 3;
    static constexpr char olderVersion = 2;
    static constexpr char passwordBasedOption = 0x01;
    static constexpr int saltSize = 8;
    static constexpr int ivSize = 16;
    static constexpr int keySize = 32;
    static constexpr int hmacSize = 32;
    static constexpr int pbkdf2Iterations = 10000;
    static constexpr int keylessHeaderSize = 2 + ivSize;
    static constexpr int headerSize = keylessHeaderSize + 2 * saltSize;

    // Fresh salts and IV on every call. Empty only when the platform's random generator or
    // cipher fails.
    static std::optional<QByteArray> encrypt(const QByteArray &plaintext, const QString &password);

    // Input that ends before its header is complete yields an empty plaintext and no error;
    // callers treat an empty plaintext as unusable.
    static DecryptResult decrypt(const QByteArray &file, const QString &password);
};

} // namespace vq::store
