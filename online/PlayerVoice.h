#pragma once

#include "online/JitterRing.h"

#include <QByteArray>
#include <QMutex>

#include <cstdint>
#include <memory>
#include <optional>

namespace vq::online {

// A remote player's side of the voice hub: the jitter ring of the frames it sends, the level at
// which it hears the hub and the numbering of the frames sent to it. The ring is shared with
// the audio thread under its own lock; the level is read on the main thread only but written
// by the commands under a lock of its own, as the audio side may grow to read it.
class PlayerVoice
{
public:
    // The receive step: the first frame after the voice was switched on starts the ring afresh
    // (pre-filling, depth 2), the level at 7 and the numbering at 0.
    void receive(std::uint8_t number, QByteArray frame);
    // The render step on the audio thread: nothing while there is no ring or it pre-fills.
    std::optional<QByteArray> takeForRender();
    // The voice was switched on again: the next frame starts a new ring.
    void forgetRing();
    bool hasRing() const;

    std::int8_t volume() const;
    void setVolume(std::int8_t volume);
    // The number of the next frame sent to the player; main thread.
    std::uint8_t nextTransmitIndex() { return ++m_transmitIndex; }
    // Carries on the voice of another entry of the player that leaves: its ring, its level and
    // its numbering, so neither the player nor its game client hears a new start. Main thread.
    void takeOver(PlayerVoice &leaving);

private:
    mutable QMutex m_ringLock; // voiceRX_ArrayLock
    std::unique_ptr<JitterRing> m_ring;
    mutable QMutex m_volumeLock; // voiceVolumeLock
    std::int8_t m_volume = 7;
    std::uint8_t m_transmitIndex = 0;
};

} // namespace vq::online
