/*
 * Packs what a hosted run of the sample program needs into one folder. packCoreFiles copies the
 * program archive, encrypts the start code and the launch value with one password and writes the
 * settings as plain text, then hashes the two unencrypted files as they lie on disk. Those digests
 * go back to the caller and, when a version is given, into the encrypted core information, which
 * therefore has to come last. The first failed step ends the work with no value; files written
 * before it stay in the folder.
 */
#include "standin/hosted-program/CorePacker.h"

#include "host/FileDigest.h"
#include "host/HomeText.h"
#include "host/HostedProgramContract.h"
#include "store/EncryptedData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace vq::standin {

namespace {

// The start code lets the program run only with the launch value it was packed with.
QByteArray startCode(const QByteArray &launchValue)
{
    const QByteArray expected =
        QCryptographicHash::hash(launchValue, QCryptographicHash::Sha256).toHex();
    // PHP's hash() returns lowercase hexadecimal, as toHex() does, so the strict comparison can
    // match. Uppercase digits here would make the flag false even for the right launch value.
    return "$GLOBALS['vesk_start_code_ready'] = hash('sha256', $GLOBALS['pp']) === '" + expected
           + "';";
}

QByteArray settingsFile(double worldGenerationSeconds)
{
    // number() keeps six significant digits: 3 is written as "3" and 0.25 as "0.25", but 1234567
    // would become "1.23457e+06".
    return "# Settings of the sample hosted program\n"
           "world-generation-seconds: "
           + QByteArray::number(worldGenerationSeconds) + "\n";
}

// The core information of the sample program, as the store reads it from "2.bin": its command
// and option catalogues are the program's own.
std::optional<QByteArray> coreInfo(const QString &version, const CoreDigests &digests)
{
    QFile catalogueFile(QStringLiteral(VQ_SAMPLE_PROGRAM_CATALOGUE));
    if (!catalogueFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject catalogue = QJsonDocument::fromJson(catalogueFile.readAll()).object();
    const QJsonObject info = {
        {"list_version", "1"},
        {"internal_version", version},
        {"cmds", catalogue.value(QLatin1String("cmds"))},
        {"options", catalogue.value(QLatin1String("options"))},
        {"vesk_mp_name", "Varnoquill sample server"},
        {"homeTitle", "Varnoquill sample server"},
        {"homeString", host::encodeHomeHtml(QStringLiteral("<p>A stand-in for the maker's server program.</p>"))},
        {"SHA1", digests.program},
        {"yamlSHA1", digests.settings},
    };
    return QJsonDocument(info).toJson(QJsonDocument::Compact);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // QSaveFile replaces the target only in commit(), so a failed or short write leaves an earlier
    // file of that name whole.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
           && file.commit();
}

bool writeEncrypted(const QString &path, const QByteArray &plain, const QString &password)
{
    const std::optional<QByteArray> encrypted = store::EncryptedData::encrypt(plain, password);
    return encrypted && writeFile(path, *encrypted);
}

} // namespace

QString sampleProgramArchive()
{
    return QStringLiteral(VQ_SAMPLE_PROGRAM_ARCHIVE);
}

std::optional<CoreDigests> packCoreFiles(const QString &folder, const CorePackOptions &options)
{
    const auto path = [&folder](const char *name) {
        return folder + QLatin1Char('/') + QLatin1String(name);
    };
    QFile archive(sampleProgramArchive());
    if (!archive.open(QIODevice::ReadOnly) || !QDir().mkpath(folder))
        return std::nullopt;
    const bool written =
        writeFile(path(host::contract::programArchiveFile), archive.readAll())
        && writeEncrypted(path(host::contract::startCodeFile), startCode(options.launchValue),
                          options.dataFilePassword)
        && writeEncrypted(path(host::contract::launchValueFile), options.launchValue,
                          options.dataFilePassword)
        && writeFile(path(host::contract::programSettingsFile),
                     settingsFile(options.worldGenerationSeconds));
    if (!written)
        return std::nullopt;
    // The digests are read back from the files, so this must follow their commit.
    const CoreDigests digests{host::fileSha256Hex(path(host::contract::programArchiveFile)),
                              host::fileSha256Hex(path(host::contract::programSettingsFile))};
    // Without a version the core information is not touched: one already in the folder stays as it
    // is.
    if (!options.coreVersion)
        return digests;
    const std::optional<QByteArray> info = coreInfo(*options.coreVersion, digests);
    if (!info || !writeEncrypted(path(host::contract::coreInfoFile), *info, options.dataFilePassword))
        return std::nullopt;
    return digests;
}

} // namespace vq::standin
