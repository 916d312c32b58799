/*
 * Holds the arithmetic on 16-bit voice samples: volume scaling, mixing by halves, and views of a
 * byte array as samples. The views copy nothing, so the array must outlive them.
 */
#include "online/VoiceSamples.h"

#include <algorithm>
#include <bit>

namespace vq::online {

static_assert(std::endian::native == std::endian::little,
              "voice frames are little-endian samples read in place");

std::int16_t scaleVoiceSample(std::int16_t sample, std::uint8_t volume)
{
    // Volume 10 gives 3 and multiplies, 4 gives -3 and divides by 3; 200 wraps from 193 to -63 and
    // divides by 63.
    const auto difference = std::int8_t(std::uint8_t(volume - unchangedVoiceVolume));
    if (difference > 0)
        return std::int16_t(std::uint16_t(int(sample) * difference));
    // Negated as an int, because 128, the opposite of -128, does not fit in 8 bits.
    if (difference < 0)
        return std::int16_t(int(sample) / -int(difference));
    return sample;
}

void scaleVoiceSamples(std::span<std::int16_t> samples, std::uint8_t volume)
{
    if (volume == unchangedVoiceVolume)
        return;
    for (auto &sample : samples)
        sample = scaleVoiceSample(sample, volume);
}

void mixHalves(std::span<std::int16_t> mix, std::span<const std::int16_t> in)
{
    // Samples of the mix beyond the shorter span keep their level; they are not halved.
    const auto count = std::min(mix.size(), in.size());
    for (std::size_t k = 0; k < count; ++k)
        mix[k] = std::int16_t(in[k] / 2 + mix[k] / 2);
}

std::span<const std::int16_t> samplesOf(const QByteArray &frame)
{
    return {reinterpret_cast<const std::int16_t *>(frame.constData()),
            std::size_t(frame.size() / voiceBytesPerSample)};
}

std::span<std::int16_t> samplesOf(QByteArray &frame)
{
    // data() detaches a shared array first, so writes through the span do not reach other copies.
    return {reinterpret_cast<std::int16_t *>(frame.data()),
            std::size_t(frame.size() / voiceBytesPerSample)};
}

} // namespace vq::online
