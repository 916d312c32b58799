/*
 * Converts a world choice to and from JSON, builds the rows a world picker offers, and finds the
 * row of a stored choice among them. A row and a choice are equal when both name and action match,
 * so the same world name can stand in the list as an original and as a copy source. The folder
 * name helpers pass their work on to worlds::worldFolders.
 */
#include "config/LevelChoice.h"

#include "worlds/WorldFolders.h"

#include <QCollator>

#include <algorithm>

namespace vq::config {

namespace {

const QString nameKey = QStringLiteral("name");
const QString actionKey = QStringLiteral("action");

// Sorts its own copy, so the caller's list keeps its order. Case is ignored: "apple" comes before
// "Banana", where a plain comparison would put capitals first.
QStringList sortedForPicker(QStringList names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), collator);
    return names;
}

void appendAll(QList<LevelChoice> &entries, const QStringList &names, const QString &action)
{
    for (const QString &name : sortedForPicker(names))
        entries.append({name, action});
}

} // namespace

std::optional<LevelChoice> LevelChoice::fromJson(const QJsonValue &value)
{
    // A value that is not an object turns into an empty one here, so the text checks below refuse
    // it as well.
    const QJsonObject object = value.toObject();
    if (!object.value(nameKey).isString() || !object.value(actionKey).isString())
        return std::nullopt;
    return LevelChoice{object.value(nameKey).toString(), object.value(actionKey).toString()};
}

QJsonObject LevelChoice::toJson() const
{
    return {{nameKey, name}, {actionKey, action}};
}

QList<LevelChoice> worldPickerEntries(const QString &documentsPath, bool newWorlds)
{
    const QStringList created = worlds::worldFolders::createdWorlds(documentsPath);
    QList<LevelChoice> entries;
    if (!newWorlds) {
        appendAll(entries, created, LevelChoice::existing);
        return entries;
    }
    entries.append({QStringLiteral("Default"), LevelChoice::newDefault});
    entries.append({QStringLiteral("Flat"), LevelChoice::newFlat});
    // Without a list of downloaded worlds the picker simply has no such rows.
    appendAll(entries, worlds::worldFolders::downloadedWorlds(documentsPath).value_or(QStringList()),
              LevelChoice::copyOfDownloaded);
    appendAll(entries, created, LevelChoice::copyOfCreated);
    return entries;
}

int indexOfChoice(const QList<LevelChoice> &entries, const std::optional<LevelChoice> &current)
{
    if (!current)
        return 0;
    // Zero is also the answer for an empty list, so it does not prove that a row exists.
    const qsizetype index = entries.lastIndexOf(*current);
    return index < 0 ? 0 : int(index);
}

QString getWorldType(const QString &folderName)
{
    return worlds::worldFolders::shownWorldType(folderName);
}

QString getNameFromTWordName(const QString &folderName)
{
    return worlds::worldFolders::downloadedWorldDisplayName(folderName).value_or(folderName);
}

} // namespace vq::config
