#include "standin/hosted-program/CorePacker.h"

#include "host/FileDigest.h"
#include "host/HostedProgramContract.h"
#include "store/EncryptedData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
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
    return "$GLOBALS['vesk_start_code_ready'] = hash('sha256', $GLOBALS['pp']) === '" + expected
           + "';";
}

QByteArray settingsFile(double worldGenerationSeconds)
{
    return "# Settings of the sample hosted program\n"
           "world-generation-seconds: "
           + QByteArray::number(worldGenerationSeconds) + "\n";
}

QJsonObject command(const char *name, const char *shortDescription, const char *usage)
{
    return {{"cmd", name}, {"sdesc", shortDescription}, {"ldesc", shortDescription},
            {"usage", usage}};
}

// The core information of the sample program, as the store reads it from "2.bin".
QByteArray coreInfo(const QString &version, const CoreDigests &digests)
{
    const QJsonArray commands = {
        QStringLiteral("Server"),
        command("help", "Lists the commands.", "/help"),
        command("list", "Lists the players online.", "/list"),
        command("say", "Sends a message to every player.", "/say <text>"),
        command("ban", "Bans a player of the online network.", "/ban <player id> [reason]"),
        command("pardon", "Lifts a ban.", "/pardon <player id>"),
        command("stop", "Stops the server.", "/stop"),
    };
    const QJsonObject info = {
        {"list_version", "1"},
        {"internal_version", version},
        {"cmds", commands},
        {"options", QJsonArray()},
        {"vesk_mp_name", "Varnoquill sample server"},
        {"homeTitle", "Varnoquill sample server"},
        {"homeString", "A stand-in for the maker's server program."},
        {"SHA1", digests.program},
        {"yamlSHA1", digests.settings},
    };
    return QJsonDocument(info).toJson(QJsonDocument::Compact);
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
    const CoreDigests digests{host::fileSha256Hex(path(host::contract::programArchiveFile)),
                              host::fileSha256Hex(path(host::contract::programSettingsFile))};
    if (options.coreVersion
        && !writeEncrypted(path(host::contract::coreInfoFile),
                           coreInfo(*options.coreVersion, digests), options.dataFilePassword))
        return std::nullopt;
    return digests;
}

} // namespace vq::standin
