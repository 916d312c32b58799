/*
 * Applies the shared configuration name rules to permission group names and words the two texts of
 * a group's row.
 */
#include "config/PermissionGroupNames.h"

#include "config/ConfigurationNames.h"
#include "store/PermissionGroup.h"

namespace vq::config::permissionGroupNames {

bool acceptsEdit(const platform::TextChange &change)
{
    return configurationNames::editUsesOnly(allowedCharacters, change);
}

bool enablesOk(const QString &name)
{
    return configurationNames::enablesOk(name);
}

QString title(const QString &name)
{
    // Splitting keeps empty parts, so doubled blanks survive the join, and at(0) must not touch
    // those parts. "my  GROUP" becomes "My  Group".
    QStringList words = name.toLower().split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word[0] = word.at(0).toUpper();
    }
    return words.join(QLatin1Char(' '));
}

QString commandCountText(const QString &perms)
{
    const qsizetype count = store::splitNameList(perms).size();
    return count == 1 ? QStringLiteral("1 command allowed.")
                      : QStringLiteral("%1 commands allowed.").arg(count);
}

} // namespace vq::config::permissionGroupNames
