#include "standin/hosted-program/CorePacker.h"

#include "host/FileDigest.h"
#include "host/HostedProgramContract.h"
#include "store/EncryptedData.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

namespace vq::standin {

namespace {

// The start code lets the program run only with the launch value it was packed with.
QByteArray startCode(const QByteArray &launchValue)
{
    const QByteArray expected =
        QCryptographicHash::hash(launchValue, QCryptographicHash::Sha256).toHex();
    return "$GLOBALS['vesk_start_code_ready'] = hash('sha256', $GLOBALS['pp']) === '" + expected
           + "';";
}

QByteArray settingsFile(double worldGenerationSeconds)
{
    return "# Settings of the sample hosted program\n"
           "world-generation-seconds: "
           + QByteArray::number(worldGenerationSeconds) + "\n";
}

bool writeFile(const QString &path, const QByteArray &content)
{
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
    if (!archive.open(QIODevice::ReadOnly))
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
    return CoreDigests{host::fileSha256Hex(path(host::contract::programArchiveFile)),
                       host::fileSha256Hex(path(host::contract::programSettingsFile))};
}

} // namespace vq::standin
