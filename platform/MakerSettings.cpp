/*
 * Finds the settings file, reads it through QSettings and checks every listed key before handing
 * out a settings object. The key list in the header drives both the names checked here and the
 * accessors, so the two cannot drift apart.
 */
#include "platform/MakerSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vq::platform {

QString MakerSettings::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("maker.ini"));
}

QString MakerSettings::path()
{
    const QString chosen = qEnvironmentVariable(pathVariable);
    return chosen.isEmpty() ? defaultPath() : chosen;
}

QStringList MakerSettings::keys()
{
// Each key becomes a string literal with a trailing comma, which a braced list permits.
#define VQ_MAKER_SETTING_NAME(name) QStringLiteral(#name),
    return {VQ_MAKER_SETTING_KEYS(VQ_MAKER_SETTING_NAME)};
#undef VQ_MAKER_SETTING_NAME
}

std::optional<MakerSettings> MakerSettings::load(const QString &filePath, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<MakerSettings> {
        if (error)
            *error = QStringLiteral("Maker settings file %1: %2").arg(filePath, why);
        return std::nullopt;
    };
    // QSettings reports no error for a file that does not exist, so absence is checked first.
    const QFileInfo file(filePath);
    if (!file.isFile())
        return fail(QStringLiteral("not found"));
    if (!file.isReadable())
        return fail(QStringLiteral("not readable"));

    const QSettings ini(filePath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return fail(QStringLiteral("not a valid INI file"));

    MakerSettings settings;
    for (const QString &key : keys()) {
        const QVariant value = ini.value(key);
        // An unquoted comma makes QSettings read a list; the value is still the text as written.
        const QString text = value.typeId() == QMetaType::QStringList
                                 ? value.toStringList().join(QLatin1Char(','))
                                 : value.toString();
        if (text.trimmed().isEmpty())
            return fail(QStringLiteral("the key \"%1\" is missing or empty").arg(key));
        // The text is stored untrimmed; trimming only decides whether it counts as empty.
        settings.m_values.insert(key, text);
    }
    return settings;
}

MakerSettings MakerSettings::fromValues(QHash<QString, QString> values)
{
    // No key is checked here: the accessor of an absent one returns an empty string.
    MakerSettings settings;
    settings.m_values = std::move(values);
    return settings;
}

} // namespace vq::platform
