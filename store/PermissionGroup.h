#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vq::store {

// A permission group: its lower-case name and the enabled command and option names, each list
// in the stored name-list form (" help  version ", or "" when empty).
struct PermissionGroup
{
    QString name;
    QString perms;
    QString options;
    // The group as it was read. A later version of the app or another tool may have written keys
    // this one does not know, or no text under "name": they are written back as they were.
    QJsonObject readJson = {};

    static PermissionGroup fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // Groups are equal when they are written alike.
    friend bool operator==(const PermissionGroup &a, const PermissionGroup &b)
    {
        return a.toJson() == b.toJson();
    }
};

// The name-list form: every name with one blank before and one after, so that neighbours stand
// two blanks apart. Names are compared exactly.
QStringList splitNameList(const QString &list);
QString joinNameList(const QStringList &names);

// Keeps the known names of the list in order, appends the forced ones and drops repeats.
QString normaliseNameList(const QString &list, const QStringList &knownNames,
                          const QStringList &forcedNames);

} // namespace vq::store
