/*
 * Filters edits of name fields against a character set and sets the shortest name a prompt takes.
 */
#include "config/ConfigurationNames.h"

#include <algorithm>

namespace vq::config::configurationNames {

bool editUsesOnly(const QString &allowed, const platform::TextChange &change)
{
    if (change.position + change.removedLength > change.current.size())
        return false;
    // A deletion has an empty replacement, for which all_of is true, so it passes whatever the
    // character set.
    return std::all_of(change.replacement.cbegin(), change.replacement.cend(),
                       [&allowed](QChar c) { return allowed.contains(c); });
}

bool acceptsEdit(const platform::TextChange &change)
{
    return editUsesOnly(allowedCharacters, change);
}

bool enablesOk(const QString &name)
{
    return name.size() > 2;
}

} // namespace vq::config::configurationNames
