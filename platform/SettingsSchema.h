#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace vq::platform {

// One row of a settings screen. Toggle and text rows keep their value in the settings store
// under their key; custom rows are made by the app.
struct SettingsRow
{
    enum class Kind { Toggle, Text, Custom };

    Kind kind = Kind::Custom;
    QString key;
    QString title;
    QString placeholder; // text rows
};

// One section: a header (key and title), its rows and a footer. A choice section is a group
// of exclusive choices whose own key is the setting: one row per choice.
struct SettingsSection
{
    struct Choice
    {
        QString title;
        QVariant value;
    };

    QString key;
    QString title;
    QString footer;
    QList<SettingsRow> rows;
    QList<Choice> choices; // only in a choice section

    bool isChoiceGroup() const { return !choices.isEmpty(); }
};

// The property list a settings screen is built from, read from JSON:
//   {"sections": [{"key": "...", "title": "...", "footer": "...",
//                  "rows": [{"type": "toggle" | "text" | "custom", "key": "...", "title": "...",
//                            "placeholder": "..."}]},
//                 {"key": "setting", "title": "...", "type": "choice",
//                  "choices": [{"title": "...", "value": 0}]}]}
struct SettingsSchema
{
    QList<SettingsSection> sections;

    // The schema, or nothing with `error` saying what is wrong.
    static std::optional<SettingsSchema> fromJson(const QByteArray &json, QString *error);
    static std::optional<SettingsSchema> fromFile(const QString &path, QString *error);
};

} // namespace vq::platform
