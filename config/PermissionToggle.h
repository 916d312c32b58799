#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace vq::config {

// One catalogue of the core information as the group editor switches it: its items (entries
// and heading texts) and the entry field that names an entry ("cmd" or "option").
struct PermissionCatalogue
{
    QJsonArray items;
    QString identifierField;

    static PermissionCatalogue commands(const QJsonArray &cmdsTextArray);
    static PermissionCatalogue options(const QJsonArray &optionsTextArray);

    // The entry at that row, or nothing for a heading or a row outside the catalogue.
    std::optional<QJsonObject> entryAt(qsizetype row) const;
    // Whether the group's name list enables the entry: a forced entry always is.
    bool isForced(const QJsonObject &entry) const;
    bool isEnabled(const QJsonObject &entry, const QString &list) const;
};

// What a switch of the group editor changes: the group's new name list and the rows of the
// catalogue whose switches follow the switched one.
struct PermissionToggle
{
    QString list;
    QList<qsizetype> followingRows;
};

// Turns the entry at `row` on or off in `list`: on appends its lower-cased name, off removes
// every copy of it. The members of its "group" follow it: each member is matched against the
// catalogue's identifiers exactly (a member written with a blank matches nothing) and is
// appended once per matching entry, or all its copies removed. Nothing else is tidied.
PermissionToggle togglePermission(const PermissionCatalogue &catalogue, qsizetype row, bool on,
                                  const QString &list);

} // namespace vq::config
