#pragma once

#include <QString>

namespace vq::platform {
struct TextChange;
}

namespace vq::app::nickname {

inline constexpr int maximumLength = 16;

// The nickname field's filter: only lowercase letters, digits and "_", at most 16 characters.
// A paste with any other character is refused whole; deleting is always allowed.
bool acceptsChange(const platform::TextChange &change);
// OK is enabled from three characters on.
bool isLongEnough(const QString &text);

} // namespace vq::app::nickname
