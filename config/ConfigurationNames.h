#pragma once

#include "platform/Alert.h"

#include <QString>

namespace vq::config::configurationNames {

// Letters, digits, comma, dash, underscore and the blank.
inline const QString allowedCharacters =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ,-_1234567890 ");

// Whether an edit of a name field only types or pastes characters of `allowed` (a paste with one
// other character is refused whole) within the current text; deleting always may.
bool editUsesOnly(const QString &allowed, const platform::TextChange &change);

// Whether the owner's edit of a name field may happen: only characters of the name set may be
// typed or pasted (a paste with one other character is refused whole); deleting always may.
bool acceptsEdit(const platform::TextChange &change);

// OK of a name prompt is enabled from three characters on.
bool enablesOk(const QString &name);

} // namespace vq::config::configurationNames
