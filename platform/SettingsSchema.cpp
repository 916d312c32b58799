/*
 * Turns the JSON description of a settings screen into a SettingsSchema. fromFile reads the bytes
 * and hands them to fromJson, which passes each entry of "sections" to readSection, and that
 * passes each row to readRow. The first bad section or row stops the read and its reason travels
 * back up through `why`, so a caller gets a whole schema or none.
 */
#include "platform/SettingsSchema.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vq::platform {

namespace {

// The spellings accepted in a row's "type". "choice" is absent because it is the type of a
// section, so a row that uses it is refused.
const QHash<QString, SettingsRow::Kind> rowKinds = {
    {QStringLiteral("toggle"), SettingsRow::Kind::Toggle},
    {QStringLiteral("text"), SettingsRow::Kind::Text},
    {QStringLiteral("custom"), SettingsRow::Kind::Custom},
};

std::optional<SettingsRow> readRow(const QJsonObject &object, QString *why)
{
    // A missing or non-text "type" reads as an empty string, which is not in the table and fails
    // like an unknown one.
    const auto kind = rowKinds.constFind(object.value(QStringLiteral("type")).toString());
    const QString key = object.value(QStringLiteral("key")).toString();
    if (kind == rowKinds.cend() || key.isEmpty()) {
        *why = QStringLiteral("a row needs a known type and a key");
        return std::nullopt;
    }
    return SettingsRow{*kind, key, object.value(QStringLiteral("title")).toString(),
                       object.value(QStringLiteral("placeholder")).toString()};
}

// Title and footer may be missing and then stay empty. Outside a choice section the key may be
// empty too, and a missing "rows" gives a section without rows.
std::optional<SettingsSection> readSection(const QJsonObject &object, QString *why)
{
    SettingsSection section;
    section.key = object.value(QStringLiteral("key")).toString();
    section.title = object.value(QStringLiteral("title")).toString();
    section.footer = object.value(QStringLiteral("footer")).toString();
    if (object.value(QStringLiteral("type")).toString() == QLatin1String("choice")) {
        for (const QJsonValue &choice : object.value(QStringLiteral("choices")).toArray()) {
            const QJsonObject entry = choice.toObject();
            // An entry without "value" gets an invalid QVariant, which the screen's sameValue
            // matches with nothing.
            section.choices.append({entry.value(QStringLiteral("title")).toString(),
                                    entry.value(QStringLiteral("value")).toVariant()});
        }
        // An empty choice list has to be refused here, since isChoiceGroup tells the two sorts of
        // section apart by the choices alone.
        if (section.key.isEmpty() || section.choices.isEmpty()) {
            *why = QStringLiteral("a choice section needs a key and choices");
            return std::nullopt;
        }
        return section;
    }
    for (const QJsonValue &row : object.value(QStringLiteral("rows")).toArray()) {
        std::optional<SettingsRow> read = readRow(row.toObject(), why);
        if (!read)
            return std::nullopt;
        section.rows.append(*read);
    }
    return section;
}

} // namespace

std::optional<SettingsSchema> SettingsSchema::fromJson(const QByteArray &json, QString *error)
{
    // `error` may be null; `why` in the helpers may not, so fromJson gives them a string of its
    // own.
    const auto fail = [error](const QString &why) -> std::optional<SettingsSchema> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject())
        return fail(QStringLiteral("not a JSON object: %1").arg(parseError.errorString()));

    SettingsSchema schema;
    for (const QJsonValue &section : document.object().value(QStringLiteral("sections")).toArray()) {
        QString why;
        std::optional<SettingsSection> read = readSection(section.toObject(), &why);
        if (!read)
            return fail(why);
        schema.sections.append(*read);
    }
    return schema;
}

std::optional<SettingsSchema> SettingsSchema::fromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The path is added only when opening fails; an error in the content comes from fromJson
        // without it.
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return fromJson(file.readAll(), error);
}

} // namespace vq::platform
