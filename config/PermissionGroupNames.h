#pragma once

#include "platform/Alert.h"

#include <QString>

namespace vq::config::permissionGroupNames {

// Letters, digits and the underscore.
inline const QString allowedCharacters =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_1234567890");

// Whether the owner's edit of a group name field may happen: only characters of the name set
// may be typed or pasted (a paste with one other character is refused whole); deleting always may.
bool acceptsEdit(const platform::TextChange &change);

// OK of a group name prompt is enabled from three characters on.
bool enablesOk(const QString &name);

// The stored name as the list shows it: every blank-separated word begins upper-case, the rest
// is lower-case.
QString title(const QString &name);

// "1 command allowed." or "n commands allowed." for the names of a command list.
QString commandCountText(const QString &perms);

} // namespace vq::config::permissionGroupNames
