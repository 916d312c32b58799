/*
 * Produces the files a server run reads from the documents folder. A JSON configuration is turned
 * into "key=value" lines, closed by a fixed block, and goes to disk through a writer that first
 * compares the content with what is there and otherwise replaces the file as a whole. The settings
 * file takes another path: it is copied anew at every call, without comparison.
 */
#include "host/RunFiles.h"

#include "host/HostedProgramContract.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>

namespace vq::host::RunFiles {

namespace {

// Switches whose value is written as on or off rather than as stored.
constexpr std::array onOffKeys = {"allow-flight", "spawn-animals", "spawn-mobs", "pvp"};

// The port repeats contract::gamePort as text, so the two must be changed together.
constexpr char fixedLines[] = "server-port=19131\n"
                              "white-list=off\n"
                              "enable-query=on\n"
                              "enable-rcon=off\n"
                              "announce-player-achievements=on\n"
                              "force-gamemode=on\n"
                              "hardcore=off\n"
                              "generator-settings=\n"
                              "auto-save=on\n"
                              "server-usage=off\n"
                              "debug.level=0\n";

bool isOnOffKey(const QString &key)
{
    return std::any_of(onOffKeys.begin(), onOffKeys.end(),
                       [&key](const char *name) { return key == QLatin1String(name); });
}

QString onOff(const QJsonValue &value)
{
    // A stored 1 or true gives "on"; 0, 2 and the text "1" give "off".
    return equalsNumberOne(value) ? QStringLiteral("on") : QStringLiteral("off");
}

QString plainText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // Whole numbers are written without exponent or fraction, 20.0 as "20" and 2.5 as "2.5".
        // The bound keeps the cast within qint64.
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Null, arrays and objects leave the value empty, so the line reads "key=".
    default:
        return QString();
    }
}

bool holds(const QString &path, const QByteArray &content)
{
    // A missing or unreadable file counts as different, and the size check spares reading one that
    // cannot match.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == content.size()
           && file.readAll() == content;
}

// A file that holds the content already is left alone: each write waits for the disk, and the
// run files come out the same at most starts.
void writeAtomically(const QString &path, const QByteArray &content)
{
    if (holds(path, content))
        return;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that takes the target's place only on commit. After a
    // short write commit is skipped, and the old file stays.
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size())
        file.commit();
}

QString runFolder(const QString &documentsPath)
{
    const QString folder = documentsFile(documentsPath, contract::runFolder);
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString documentsFile(const QString &documentsPath, const char *relativePath)
{
    return documentsPath + QLatin1Char('/') + QLatin1String(relativePath);
}

bool equalsNumberOne(const QJsonValue &value)
{
    return (value.isDouble() && value.toDouble() == 1) || (value.isBool() && value.toBool());
}

QByteArray serverPropertiesText(const QJsonObject &configuration)
{
    QString text;
    for (auto it = configuration.begin(); it != configuration.end(); ++it) {
        const QString key = it.key();
        // Keys with a leading underscore stay in the configuration and out of the program's file.
        if (key.startsWith(QLatin1Char('_')))
            continue;
        // The stored number has no unit: 256 becomes "memory-limit=256M".
        if (key == QLatin1String("memory-limit"))
            text += key + QLatin1Char('=') + plainText(it.value()) + QStringLiteral("M\n");
        else if (isOnOffKey(key))
            text += key + QLatin1Char('=') + onOff(it.value()) + QLatin1Char('\n');
        else
            text += key + QLatin1Char('=') + plainText(it.value()) + QLatin1Char('\n');
    }
    return text.toUtf8() + fixedLines;
}

void writeServerProperties(const QString &documentsPath, const QJsonObject &configuration)
{
    // Called for creating the folder: QSaveFile does not make missing folders, and the write would
    // fail on a first start.
    runFolder(documentsPath);
    writeAtomically(documentsFile(documentsPath, contract::serverPropertiesFile),
                    serverPropertiesText(configuration));
}

QString writePhpIni(const QString &documentsPath)
{
    const QString path = documentsFile(documentsPath, contract::phpIniFile);
    writeAtomically(path, "opcache.enable=0\npcre.jit=0\n");
    return path;
}

QString copyFreshSettingsFile(const QString &documentsPath)
{
    const QString copy =
        runFolder(documentsPath) + QLatin1Char('/') + QLatin1String(contract::programSettingsFile);
    // QFile::copy refuses to overwrite, so without this removal the edited file in RUN would stay.
    QFile::remove(copy);
    QFile::copy(documentsFile(documentsPath, contract::programSettingsFile), copy);
    return copy;
}

} // namespace vq::host::RunFiles
