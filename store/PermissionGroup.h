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

    static PermissionGroup fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    friend bool operator==(const PermissionGroup &, const PermissionGroup &) = default;
};

// The name-list form: every name with one blank before and one after, so that neighbours stand
// two blanks apart. Names are compared exactly.
QStringList splitNameList(const QString &list);
QString joinNameList(const QStringList &names);

// Keeps the known names of the list in order, appends the forced ones and drops repeats.
QString normaliseNameList(const QString &list, const QStringList &knownNames,
                          const QStringList &forcedNames);

} // namespace vq::store
