#include "config/ConfigurationNames.h"

#include <algorithm>

namespace vq::config::configurationNames {

bool acceptsEdit(const platform::TextChange &change)
{
    if (change.position + change.removedLength > change.current.size())
        return false;
    return std::all_of(change.replacement.cbegin(), change.replacement.cend(),
                       [](QChar c) { return allowedCharacters.contains(c); });
}

bool enablesOk(const QString &name)
{
    return name.size() > 2;
}

} // namespace vq::config::configurationNames
