/*
 * Works out how switching one command or option changes a group's name list. The list is a single
 * string in which each name carries its own blank on either side, and both the lookup and the
 * removal search for the name with those blanks. togglePermission changes the switched entry
 * first, then its group partners, and returns the new list with the partners' rows; nothing is
 * stored here.
 */
#include "config/PermissionToggle.h"

namespace vq::config {

namespace {

const QString groupField = QStringLiteral("group");
const QString forcedField = QStringLiteral("force_enabled");

// A name as a list holds it: one blank before, one after.
QString listed(const QString &name)
{
    return u' ' + name + u' ';
}

// An empty name never enters a list: it would leave a bare pair of blanks there.
QString switched(const QString &list, const QString &name, bool on)
{
    if (name.isEmpty())
        return list;
    // Turning on "give" and then "op" in an empty list yields " give  op "; removing " give "
    // leaves " op ". The blanks keep "op" from matching inside "deop".
    return on ? list + listed(name) : QString(list).remove(listed(name));
}

} // namespace

PermissionCatalogue PermissionCatalogue::commands(const QJsonArray &cmdsTextArray)
{
    return {cmdsTextArray, QStringLiteral("cmd")};
}

PermissionCatalogue PermissionCatalogue::options(const QJsonArray &optionsTextArray)
{
    return {optionsTextArray, QStringLiteral("option")};
}

std::optional<QJsonObject> PermissionCatalogue::entryAt(qsizetype row) const
{
    if (row < 0 || row >= items.size() || !items.at(row).isObject())
        return std::nullopt;
    return items.at(row).toObject();
}

bool PermissionCatalogue::isForced(const QJsonObject &entry) const
{
    // The presence of the field decides, whatever its value.
    return entry.contains(forcedField);
}

bool PermissionCatalogue::isEnabled(const QJsonObject &entry, const QString &list) const
{
    return isForced(entry)
           || list.contains(listed(entry.value(identifierField).toString().toLower()));
}

PermissionToggle togglePermission(const PermissionCatalogue &catalogue, qsizetype row, bool on,
                                  const QString &list)
{
    const std::optional<QJsonObject> entry = catalogue.entryAt(row);
    if (!entry)
        return {list, {}};
    const QString name = entry->value(catalogue.identifierField).toString().toLower();
    PermissionToggle toggle{switched(list, name, on), {}};
    if (!entry->contains(groupField))
        return toggle;
    // The switched name may be listed in its own group; it is skipped, regardless of case, so that
    // it is not switched twice.
    for (const QString &member : entry->value(groupField).toString().split(u',')) {
        if (member.toLower() == name)
            continue;
        for (qsizetype other = 0; other < catalogue.items.size(); ++other) {
            const std::optional<QJsonObject> partner = catalogue.entryAt(other);
            // Headings have no entry and give a null value here, which the text check skips.
            const QJsonValue identifier =
                partner ? partner->value(catalogue.identifierField) : QJsonValue();
            if (!identifier.isString() || identifier.toString() != member)
                continue;
            toggle.list = switched(toggle.list, member.toLower(), on);
            // The search goes on after a match, so each row with this identifier follows.
            toggle.followingRows.append(other);
        }
    }
    return toggle;
}

} // namespace vq::config
