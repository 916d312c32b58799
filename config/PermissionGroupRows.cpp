/*
 * Translates between rows of the group list and the ids under which the store keeps the groups.
 * Nothing is cached: each call reads the store again, so a row number holds good until a group is
 * added or removed. Changes go back to the store as whole groups.
 */
#include "config/PermissionGroupRows.h"

#include "store/ConfigStore.h"

namespace vq::config {

PermissionGroupRows::PermissionGroupRows(store::ConfigStore &store) : m_store(store) {}

qsizetype PermissionGroupRows::count() const
{
    return m_store.permissionsConfigArray().size();
}

QString PermissionGroupRows::idAt(qsizetype row) const
{
    return m_store.permissionsConfigArray().value(row);
}

store::PermissionGroup PermissionGroupRows::groupAt(qsizetype row) const
{
    // A row outside the list gives an empty id, for which the lookup falls back to an empty group.
    return m_store.permissionsConfig().value(idAt(row));
}

qsizetype PermissionGroupRows::indexOf(const QString &name) const
{
    const QString stored = name.toLower();
    const QStringList &ids = m_store.permissionsConfigArray();
    for (qsizetype row = 0; row < ids.size(); ++row) {
        if (m_store.permissionsConfig().value(ids.at(row)).name == stored)
            return row;
    }
    return -1;
}

QString PermissionGroupRows::add(store::PermissionGroup group, qint64 unixSeconds)
{
    qint64 second = unixSeconds;
    // With ids 100 and 101 taken, a group added at second 100 gets id 102.
    while (m_store.permissionsConfig().contains(QString::number(second)))
        ++second;
    const QString id = QString::number(second);
    group.name = group.name.toLower();
    m_store.setPermissionGroup(id, group);
    return id;
}

void PermissionGroupRows::rename(qsizetype row, const QString &name)
{
    // This is a copy, so the new name takes effect when the group is stored again under its old
    // id.
    store::PermissionGroup group = groupAt(row);
    group.name = name.toLower();
    m_store.setPermissionGroup(idAt(row), group);
}

QString PermissionGroupRows::clone(qsizetype row, const QString &name, qint64 unixSeconds)
{
    store::PermissionGroup copy = groupAt(row);
    copy.name = name;
    // The name is lower-cased in add, like that of a new group.
    return add(copy, unixSeconds);
}

void PermissionGroupRows::remove(qsizetype row)
{
    m_store.removePermissionGroup(idAt(row));
}

} // namespace vq::config
