#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

namespace vq::online {

// One player's jitter buffer: 256 slots indexed by the frame number the player gave each
// frame. It pre-fills to its depth before it plays, drops the oldest frames when a fast sender
// runs ahead, and deepens by one (up to 8) each time it runs dry. Not locked: its owner holds
// the lock.
class JitterRing
{
public:
    static constexpr int slotCount = 256;
    static constexpr int initialDepth = 2;
    static constexpr int maximumDepth = 8;

    // The receive step: the frame goes into slot `number`, replacing what was there.
    void store(std::uint8_t number, QByteArray frame);

    // The render step. Nothing while pre-filling; otherwise the frame at the play index, or
    // nothing when that slot is empty (the index moves on either way).
    std::optional<QByteArray> take();

    bool preFilling() const { return m_preFilling; }
    int depth() const { return m_depth; }
    std::uint8_t playIndex() const { return m_playIndex; }
    int frameCount() const { return m_frameCount; }
    bool holds(std::uint8_t number) const { return m_slots[number].has_value(); }

private:
    void emptySlotAtPlayIndexAndAdvance();

    std::array<std::optional<QByteArray>, slotCount> m_slots;
    int m_frameCount = 0;
    std::uint8_t m_playIndex = 0;
    int m_depth = initialDepth;
    bool m_preFilling = true;
};

} // namespace vq::online
