#pragma once

#include <QByteArrayView>

namespace vq::platform {

// Checks bytes given piece by piece for well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF), without decoding them. Once a byte is wrong the answer stays wrong, so
// a caller can stop reading at the first one.
class Utf8Validator
{
public:
    // False from the first byte that cannot stand where it stands.
    bool feed(QByteArrayView bytes);
    bool isValidSoFar() const { return m_valid; }
    // True when everything fed is UTF-8 and no sequence is left cut off at the end.
    bool isComplete() const { return m_valid && m_pending == 0; }

private:
    bool startSequence(unsigned char lead);

    bool m_valid = true;
    int m_pending = 0;
    unsigned char m_low = 0x80;
    unsigned char m_high = 0xBF;
};

} // namespace vq::platform
