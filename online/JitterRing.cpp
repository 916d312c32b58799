/*
 * Slots are indexed by the 8-bit frame number, so numbers wrap from 255 to 0; store fills them and
 * take empties them, sharing one play index and count.
 */
#include "online/JitterRing.h"

#include <utility>

namespace vq::online {

void JitterRing::store(std::uint8_t number, QByteArray frame)
{
    auto &slot = m_slots[number];
    if (!slot)
        ++m_frameCount;
    slot = std::move(frame);

    if (m_preFilling) {
        if (m_frameCount == m_depth) {
            // Starts at the oldest of the last m_depth numbers: frame 5 at depth 2 gives 4, and
            // frame 0 gives 255.
            m_playIndex = std::uint8_t(number + 1 - m_depth);
            m_preFilling = false;
        }
        return;
    }
    if (m_frameCount > m_depth) {
        // The sender runs ahead of the pace the ring is played at: keep half the depth.
        const int drops = m_frameCount - m_depth / 2;
        // Counts slots, empty ones included: 3 frames at depth 2 advance two slots.
        for (int i = 0; i < drops; ++i)
            emptySlotAtPlayIndexAndAdvance();
    }
}

std::optional<QByteArray> JitterRing::take()
{
    if (m_preFilling)
        return std::nullopt;
    auto &slot = m_slots[m_playIndex];
    if (!slot) {
        ++m_playIndex;
        // Only an empty ring refills; a lone gap just skips.
        if (m_frameCount == 0) {
            if (m_depth < maximumDepth)
                ++m_depth;
            m_preFilling = true;
        }
        return std::nullopt;
    }
    std::optional<QByteArray> frame = std::exchange(slot, std::nullopt);
    --m_frameCount;
    ++m_playIndex;
    return frame;
}

void JitterRing::emptySlotAtPlayIndexAndAdvance()
{
    if (std::exchange(m_slots[m_playIndex], std::nullopt))
        --m_frameCount;
    ++m_playIndex;
}

} // namespace vq::online
