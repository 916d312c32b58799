#pragma once

#include "store/PermissionGroup.h"

#include <QString>

namespace vq::store {
class ConfigStore;
}

namespace vq::config {

// The permission groups of the store in list order (the default group "0" first, the others in
// order of creation), and the changes the group list makes to them. Names are stored lower-cased
// and are unique regardless of case. Nothing here saves the store.
class PermissionGroupRows
{
public:
    explicit PermissionGroupRows(store::ConfigStore &store);

    qsizetype count() const;
    QString idAt(qsizetype row) const;
    // The group at that row; an empty group for a row outside the list.
    store::PermissionGroup groupAt(qsizetype row) const;
    // The first row whose group is named `name` lower-cased, or -1.
    qsizetype indexOf(const QString &name) const;

    // Stores a group under the id of `unixSeconds`, or of the next second no group holds, so
    // that two groups made within one second keep apart. Answers the id.
    QString add(store::PermissionGroup group, qint64 unixSeconds);
    // Gives the group at that row a new name; its id, and with it its row, stays.
    void rename(qsizetype row, const QString &name);
    // A copy of the group at that row, with its lists, under a new name and a new id.
    QString clone(qsizetype row, const QString &name, qint64 unixSeconds);
    void remove(qsizetype row);

private:
    store::ConfigStore &m_store;
};

} // namespace vq::config
