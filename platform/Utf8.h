#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vq::platform {

// The text of bytes that are UTF-8 throughout, or nothing: no replacement characters for bad
// or cut-off sequences, and a leading byte-order mark is kept, so the text gives back the very
// same bytes.
std::optional<QString> decodeStrictUtf8(QByteArrayView bytes);

} // namespace vq::platform
