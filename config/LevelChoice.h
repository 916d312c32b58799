#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace vq::config {

// A configuration's world choice ("_level"): an existing created world ("none") or a new world
// made at the editor's Done: empty ("new_default", "new_flat"), or a copy of a downloaded
// ("new_copyt") or a created ("new_copye") world.
struct LevelChoice
{
    static inline const QString existing = QStringLiteral("none");
    static inline const QString newDefault = QStringLiteral("new_default");
    static inline const QString newFlat = QStringLiteral("new_flat");
    static inline const QString copyOfDownloaded = QStringLiteral("new_copyt");
    static inline const QString copyOfCreated = QStringLiteral("new_copye");

    QString name;
    QString action;

    bool isNewWorld() const { return action != existing; }

    // Nothing for a value that is not an object with both texts.
    static std::optional<LevelChoice> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const LevelChoice &, const LevelChoice &) = default;
};

// The world picker's entries: for new worlds Default, Flat, then each downloaded world and each
// created world to copy; else each created world. Each list is sorted case-insensitively.
QList<LevelChoice> worldPickerEntries(const QString &documentsPath, bool newWorlds);

// The index of the last entry equal to `current`, or 0.
int indexOfChoice(const QList<LevelChoice> &entries, const std::optional<LevelChoice> &current);

// The type part of a created world's folder name ("My World (Default)" gives "Default"); a
// name without a type is its own type.
QString getWorldType(const QString &folderName);
// A downloaded world's name without its catalogue number ("12 - Castle" gives "Castle").
QString getNameFromTWordName(const QString &folderName);

} // namespace vq::config
