/*
 * Pins down the encrypted file format by building files, altering chosen bytes and checking the
 * plaintext or error kind that decrypt() gives. The layout is a version byte, an options byte, two
 * salts and an IV, then padded ciphertext and a digest over everything before it. encrypted()
 * supplies version 3 files, versionTwoTwin() turns one into version 2, and expectFailure() checks
 * that a refusal carries no plaintext. Input cut inside the header is a case of its own: with a
 * known version and the password option set, it counts as success with empty plaintext.
 */
#include "store/EncryptedData.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

using vq::store::DecryptResult;
using vq::store::EncryptedData;
using Kind = vq::store::EncryptedDataError::Kind;

namespace {

const QString password = QStringLiteral("abc123,defghijklmnopqrstuvwxyz0123456789");

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray encrypted(const QByteArray &plaintext, const QString &key = password)
{
    const std::optional<QByteArray> file = EncryptedData::encrypt(plaintext, key);
    EXPECT_TRUE(file.has_value());
    return file.value_or(QByteArray());
}

// The same file marked as version 2, its digest recomputed with the given password bytes.
QByteArray versionTwoTwin(const QByteArray &file, const QByteArray &passwordBytes)
{
    // Salts, IV and ciphertext stay as they are, so the twin can be read only if passwordBytes are
    // the bytes that the file's encryption key was derived from.
    QByteArray twin = file.left(file.size() - EncryptedData::hmacSize);
    twin[0] = EncryptedData::olderVersion;
    unsigned char hmacKey[EncryptedData::keySize];
    // The HMAC salt starts at offset 10: version and options take 2 bytes, the encryption salt the
    // next 8.
    PKCS5_PBKDF2_HMAC_SHA1(passwordBytes.constData(), int(passwordBytes.size()),
                           reinterpret_cast<const unsigned char *>(twin.constData() + 10),
                           EncryptedData::saltSize, EncryptedData::pbkdf2Iterations,
                           EncryptedData::keySize, hmacKey);
    QByteArray digest(EncryptedData::hmacSize, Qt::Uninitialized);
    // The digest covers the version byte, so it has to be computed after that byte is changed.
    HMAC(EVP_sha256(), hmacKey, EncryptedData::keySize,
         reinterpret_cast<const unsigned char *>(twin.constData()), size_t(twin.size()),
         reinterpret_cast<unsigned char *>(digest.data()), nullptr);
    return twin + digest;
}

void expectFailure(const DecryptResult &result, Kind kind)
{
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->kind, kind);
    EXPECT_TRUE(result.plaintext.isEmpty());
}

} // namespace

TEST(EncryptedData, RoundTripsAnyPlaintextWithPaddedSize)
{
    struct Case
    {
        QByteArray plaintext;
        QString password;
        int ciphertextSize;
    };
    // Padding adds 1 to 16 bytes to reach a multiple of 16: 0 and 2 bytes become 16, a full 16
    // becomes 32, 1000 becomes 1008, and the 18 bytes of the last text become 32.
    const Case cases[] = {
        {QByteArray(), password, 16},
        {QByteArray("{}"), password, 16},
        {QByteArray(16, 'x'), password, 32},
        {randomBytes(1000), password, 1008},
        {QByteArray("non-ASCII password"), QStringLiteral("pässwörd"), 32},
    };
    for (const Case &c : cases) {
        const QByteArray file = encrypted(c.plaintext, c.password);
        EXPECT_EQ(file.size(), EncryptedData::headerSize + c.ciphertextSize + EncryptedData::hmacSize);
        EXPECT_EQ(file[0], 3);
        EXPECT_EQ(file[1], 1);
        const DecryptResult result = EncryptedData::decrypt(file, c.password);
        ASSERT_TRUE(result.ok()) << result.error->description.toStdString();
        EXPECT_EQ(result.plaintext, c.plaintext);
    }
}

TEST(EncryptedData, EveryWriteDrawsFreshSaltsAndIv)
{
    const QByteArray first = encrypted("same");
    const QByteArray second = encrypted("same");
    EXPECT_EQ(first.left(2), second.left(2));
    // With 8-byte salts the offsets are 2, 10, 18 and 26: both salts, then the two halves of the
    // IV.
    for (int offset = 2; offset < EncryptedData::headerSize; offset += EncryptedData::saltSize)
        EXPECT_NE(first.mid(offset, EncryptedData::saltSize), second.mid(offset, EncryptedData::saltSize))
            << "offset " << offset;
    EXPECT_NE(first.mid(EncryptedData::headerSize), second.mid(EncryptedData::headerSize));
}

TEST(EncryptedData, UnknownVersionIsAnUnknownHeader)
{
    const QByteArray file = encrypted("data");
    for (const char version : {'\x00', '\x01', '\x04', '\xff'}) {
        QByteArray foreign = file;
        foreign[0] = version;
        const DecryptResult result = EncryptedData::decrypt(foreign, password);
        expectFailure(result, Kind::UnknownHeader);
        EXPECT_EQ(result.error->code, 2);
        EXPECT_EQ(result.error->description, QStringLiteral("Unknown header"));
    }
    // Two bytes are shorter than a header, yte version 1 is still refused: the version is checked
    // before the length, which alone would give an empty success.
    expectFailure(EncryptedData::decrypt(QByteArray("\x01\x01", 2), password), Kind::UnknownHeader);
}

TEST(EncryptedData, VersionTwoTakesAsManyPasswordBytesAsUtf16Units)
{
    struct Case
    {
        QString writtenWith; // the version 3 password whose UTF-8 the twin's keys use
        QString readWith;
        bool readable;
    };
    // In the last row the twin's keys use all 10 UTF-8 bytes while a version 2 read takes only 8,
    // so the keys differ.
    const Case cases[] = {
        {password, password, true},
        // "pässwörd" has 8 UTF-16 units; its first 8 UTF-8 bytes spell "pässwö".
        {QStringLiteral("pässwö"), QStringLiteral("pässwörd"), true},
        {QStringLiteral("pässwörd"), QStringLiteral("pässwörd"), false},
    };
    for (const Case &c : cases) {
        const QByteArray twin = versionTwoTwin(encrypted("twin", c.writtenWith), c.writtenWith.toUtf8());
        const DecryptResult result = EncryptedData::decrypt(twin, c.readWith);
        EXPECT_EQ(result.ok(), c.readable) << c.writtenWith.toStdString();
        EXPECT_EQ(result.plaintext, c.readable ? QByteArray("twin") : QByteArray());
    }
}

TEST(EncryptedData, AnyChangedByteAfterTheVersionFailsWithoutPlaintext)
{
    const QByteArray file = encrypted("twenty bytes of text");
    // Offset 0 is left out because it picks the format: 3 with its lowest bit flipped is 2,
    // another known version.
    for (int offset = 1; offset < file.size(); ++offset) {
        for (const char flip : {char(0x01), char(0x80)}) {
            QByteArray damaged = file;
            damaged[offset] = char(damaged[offset] ^ flip);
            const DecryptResult result = EncryptedData::decrypt(damaged, password);
            ASSERT_FALSE(result.ok()) << "offset " << offset;
            EXPECT_TRUE(result.plaintext.isEmpty());
            // Damage to the digest leaves keys and ciphertext intact, so the kind is certain.
            // Elsewhere it can differ: options 1 flipped to 0 gives a cipher error.
            if (offset >= file.size() - EncryptedData::hmacSize) {
                EXPECT_EQ(result.error->kind, Kind::HmacMismatch) << "offset " << offset;
            }
        }
    }
}

TEST(EncryptedData, WrongPasswordFails)
{
    const DecryptResult result = EncryptedData::decrypt(encrypted("secret"), QStringLiteral("other"));
    ASSERT_FALSE(result.ok());
    // The version is readable without the password, so a wrong password must not look like an
    // unknown header.
    EXPECT_NE(result.error->kind, Kind::UnknownHeader);
    EXPECT_TRUE(result.plaintext.isEmpty());
}

TEST(EncryptedData, InputEndingBeforeTheHeaderGivesEmptyPlaintextWithoutError)
{
    const QByteArray file = encrypted("data");
    QByteArray versionTwo = file;
    versionTwo[0] = 2;
    QByteArray keyless = file;
    keyless[1] = 0;
    for (int size = 0; size < EncryptedData::headerSize; ++size) {
        for (const QByteArray &source : {file, versionTwo}) {
            const DecryptResult result = EncryptedData::decrypt(source.left(size), password);
            EXPECT_TRUE(result.ok()) << "size " << size;
            EXPECT_TRUE(result.plaintext.isEmpty());
        }
        const DecryptResult keylessResult = EncryptedData::decrypt(keyless.left(size), password);
        // A header without salts is complete earlier, so from that size on the cleared password
        // option leads to a refusal instead of an empty success.
        if (size < EncryptedData::keylessHeaderSize)
            EXPECT_TRUE(keylessResult.ok()) << "size " << size;
        else
            expectFailure(keylessResult, Kind::Cipher);
    }
}

TEST(EncryptedData, FileWithoutWholeCiphertextFails)
{
    // "data" fills one 16-byte block. Dropping the file's last byte shifts the 32 bytes taken as
    // digest by one, which leaves 15 bytes of ciphertext, less than a block.
    const QByteArray file = encrypted("data");
    const QByteArray header = file.left(EncryptedData::headerSize);
    const QByteArray hmac = file.right(EncryptedData::hmacSize);
    // 66 bytes: header and digest, no ciphertext; then a ciphertext cut short of one block.
    for (const QByteArray &broken : {header + hmac, header + file.mid(EncryptedData::headerSize, 8) + hmac,
                                     file.left(file.size() - 1)}) {
        expectFailure(EncryptedData::decrypt(broken, password), Kind::Cipher);
    }
}
