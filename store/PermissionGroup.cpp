/*
 * Turns permission groups into JSON and back, and name lists from padded text into a QStringList
 * and back; normaliseNameList goes through the other two list functions, so its result has the
 * stored form.
 */
#include "store/PermissionGroup.h"

namespace vq::store {

namespace {

const QString nameKey = QStringLiteral("name");
const QString permsKey = QStringLiteral("perms");
const QString optionsKey = QStringLiteral("options");
const QString separator = QStringLiteral("  ");

QString trimBlanksAndTabs(const QString &text)
{
    const auto isBlankOrTab = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrTab(text[begin]))
        ++begin;
    while (end > begin && isBlankOrTab(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

PermissionGroup PermissionGroup::fromJson(const QJsonObject &object)
{
    return {object.value(nameKey).toString(), object.value(permsKey).toString(),
            object.value(optionsKey).toString(), object};
}

QJsonObject PermissionGroup::toJson() const
{
    QJsonObject json = readJson;
    // An empty name stands for a "name" that was missing or not a text: it stays as it was.
    if (!name.isEmpty() || json.value(nameKey).isString())
        json.insert(nameKey, name);
    // Both lists are written even if the read object lacked them, so a group without "perms"
    // equals one with an empty text there.
    json.insert(permsKey, perms);
    json.insert(optionsKey, options);
    return json;
}

QStringList splitNameList(const QString &list)
{
    // Trimming first keeps the outer blanks from clinging to the end names; an empty list still
    // splits into one empty name, which the next line drops.
    QStringList names = trimBlanksAndTabs(list).split(separator);
    names.removeAll(QString());
    return names;
}

QString joinNameList(const QStringList &names)
{
    return names.isEmpty() ? QString() : u' ' + names.join(separator) + u' ';
}

QString normaliseNameList(const QString &list, const QStringList &knownNames,
                          const QStringList &forcedNames)
{
    QStringList names;
    for (const QString &name : splitNameList(list)) {
        if (knownNames.contains(name))
            names << name;
    }
    // Added after the filter, so they stay even when knownNames lacks them; a forced name already
    // listed keeps its earlier place.
    names << forcedNames;
    names.removeDuplicates();
    return joinNameList(names);
}

} // namespace vq::store
