/*
 * Copies the fields of a decoded JSON object into a CoreInfo and extracts the command and option
 * names from its catalogues. The four name methods share one helper and differ only in array, name
 * field and filter. They build their list anew at each call, so it follows the stored arrays.
 */
#include "store/CoreInfo.h"

namespace vq::store {

namespace {

enum class Which { All, Forced };

// Headings and entries without a text name take no part in permissions.
QStringList catalogueNames(const QJsonArray &catalogue, const QString &nameField, Which which)
{
    QStringList names;
    for (const QJsonValue &item : catalogue) {
        // A section heading is a text, for which toObject() gives an empty object; its name is
        // then empty and it is skipped.
        const QJsonObject entry = item.toObject();
        const QString name = entry.value(nameField).toString().toLower();
        if (name.isEmpty())
            continue;
        // The presence of the key decides, not its value.
        if (which == Which::All || entry.contains(QLatin1String("force_enabled")))
            names << name;
    }
    return names;
}

const QString commandField = QStringLiteral("cmd");
const QString optionField = QStringLiteral("option");

} // namespace

CoreInfo CoreInfo::fromJson(const QJsonObject &object)
{
    const auto text = [&](const char *key) { return object.value(QLatin1String(key)).toString(); };
    CoreInfo info;
    info.list_version = text("list_version");
    // "0" stands for a missing key only; a key whose value is not a text gives an empty version.
    info.internal_version = object.contains(QLatin1String("internal_version"))
                                ? text("internal_version")
                                : QStringLiteral("0");
    info.cmdsTextArray = object.value(QLatin1String("cmds")).toArray();
    info.optionsTextArray = object.value(QLatin1String("options")).toArray();
    info.vesk_mp_name = text("vesk_mp_name");
    info.homeTitle = text("homeTitle");
    info.homeString = text("homeString");
    info.vqSSH = text("SHA1");
    info.yamlSSH = text("yamlSHA1");
    return info;
}

QStringList CoreInfo::commandNames() const
{
    return catalogueNames(cmdsTextArray, commandField, Which::All);
}

QStringList CoreInfo::forcedCommandNames() const
{
    return catalogueNames(cmdsTextArray, commandField, Which::Forced);
}

QStringList CoreInfo::optionNames() const
{
    return catalogueNames(optionsTextArray, optionField, Which::All);
}

QStringList CoreInfo::forcedOptionNames() const
{
    return catalogueNames(optionsTextArray, optionField, Which::Forced);
}

} // namespace vq::store
