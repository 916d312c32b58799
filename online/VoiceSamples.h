#pragma once

#include <QByteArray>

#include <cstdint>
#include <span>

namespace vq::online {

// Voice audio everywhere: 16 kHz mono signed 16-bit little-endian samples.
inline constexpr int voiceSampleRate = 16000;
inline constexpr int voiceBytesPerSample = 2;

// 7 leaves a level unchanged; above it multiplies by (v - 7), below divides by (7 - v), with
// the difference taken in wrapping signed 8-bit arithmetic and the result kept to 16 bits
// without saturation. 6 and 8 leave the level unchanged too.
inline constexpr std::uint8_t unchangedVoiceVolume = 7;
std::int16_t scaleVoiceSample(std::int16_t sample, std::uint8_t volume);
void scaleVoiceSamples(std::span<std::int16_t> samples, std::uint8_t volume);

// Half of each, truncated toward zero, so the sum always fits: mix[k] = in[k]/2 + mix[k]/2,
// over the shorter of the two.
void mixHalves(std::span<std::int16_t> mix, std::span<const std::int16_t> in);

// The samples of a frame's bytes (little-endian, as the machine is).
std::span<const std::int16_t> samplesOf(const QByteArray &frame);
std::span<std::int16_t> samplesOf(QByteArray &frame);

} // namespace vq::online
