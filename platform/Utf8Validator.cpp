#include "platform/Utf8Validator.h"

#include <cstring>

namespace vq::platform {

namespace {

// Bytes below 0x80 stand alone; eight at a time are skipped while no sequence is open.
bool allAscii(const char *at)
{
    quint64 word;
    std::memcpy(&word, at, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

} // namespace

bool Utf8Validator::feed(QByteArrayView bytes)
{
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    while (m_valid && at < end) {
        if (m_pending == 0) {
            if (end - at >= 8 && allAscii(at)) {
                at += 8;
                continue;
            }
            const auto lead = static_cast<unsigned char>(*at++);
            if (lead >= 0x80 && !startSequence(lead))
                m_valid = false;
            continue;
        }
        const auto next = static_cast<unsigned char>(*at++);
        if (next < m_low || next > m_high) {
            m_valid = false;
            break;
        }
        --m_pending;
        m_low = 0x80;
        m_high = 0xBF;
    }
    return m_valid;
}

bool Utf8Validator::startSequence(unsigned char lead)
{
    // The ranges of the second byte that keep a sequence short, below the surrogates and at
    // most U+10FFFF; every later byte is 0x80 to 0xBF.
    struct Lead
    {
        unsigned char first, last;
        int continuations;
        unsigned char low, high;
    };
    static constexpr Lead leads[] = {
        {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
        {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
        {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
    };
    for (const Lead &range : leads) {
        if (lead >= range.first && lead <= range.last) {
            m_pending = range.continuations;
            m_low = range.low;
            m_high = range.high;
            return true;
        }
    }
    return false;
}

} // namespace vq::platform
