/*
 * Hands received voice frames to the audio thread through a ring that receive creates on demand
 * and forgetRing drops, with level and numbering kept beside it.
 */
#include "online/PlayerVoice.h"

#include "online/VoiceSamples.h"

#include <QMutexLocker>

namespace vq::online {

void PlayerVoice::receive(std::uint8_t number, QByteArray frame)
{
    const QMutexLocker lock(&m_ringLock);
    if (!m_ring) {
        setVolume(std::int8_t(unchangedVoiceVolume));
        // nextTransmitIndex increments before returning, so the next frame sent carries 1; after
        // 255 comes 0.
        m_transmitIndex = 0;
        m_ring = std::make_unique<JitterRing>();
    }
    m_ring->store(number, std::move(frame));
}

std::optional<QByteArray> PlayerVoice::takeForRender()
{
    const QMutexLocker lock(&m_ringLock);
    if (!m_ring)
        return std::nullopt;
    return m_ring->take();
}

void PlayerVoice::forgetRing()
{
    const QMutexLocker lock(&m_ringLock);
    m_ring.reset();
}

bool PlayerVoice::hasRing() const
{
    const QMutexLocker lock(&m_ringLock);
    return m_ring != nullptr;
}

void PlayerVoice::takeOver(PlayerVoice &leaving)
{
    // The two ring locks are held in turn, never together, so the order of the players cannot
    // cause a deadlock. A leaving player without a ring leaves this one without one too.
    std::unique_ptr<JitterRing> ring;
    {
        const QMutexLocker lock(&leaving.m_ringLock);
        ring = std::move(leaving.m_ring);
    }
    {
        const QMutexLocker lock(&m_ringLock);
        m_ring = std::move(ring);
    }
    setVolume(leaving.volume());
    m_transmitIndex = leaving.m_transmitIndex;
}

std::int8_t PlayerVoice::volume() const
{
    const QMutexLocker lock(&m_volumeLock);
    return m_volume;
}

void PlayerVoice::setVolume(std::int8_t volume)
{
    const QMutexLocker lock(&m_volumeLock);
    m_volume = volume;
}

} // namespace vq::online
