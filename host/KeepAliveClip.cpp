/*
 * Builds a complete WAVE file in memory: a 44-byte header, then the samples of a constant table.
 * Lengths and samples alike go through one helper that writes little-endian bytes, so the clip is
 * the same on a machine of either byte order.
 */
#include "host/KeepAliveClip.h"

#include <QtEndian>

#include <array>
#include <cstdint>

namespace vq::host {

namespace {

constexpr std::array<std::int16_t, 80> clipSamples = {
    -1, 1,  0,  1,  -2, 3,  -5, 6,  -3, -1, 3,  -2, 1,  -1, 0,  0,  2,  -3, 3,  -4,
    5,  -5, 4,  -3, 3,  -2, 0,  2,  -4, 5,  -5, 6,  -6, 5,  -4, 2,  0,  -1, 3,  -6,
    7,  -7, 5,  -1, -2, 3,  -3, 2,  0,  -2, 3,  -3, 3,  -3, 2,  -1, -1, 4,  -5, 5,
    -4, 2,  0,  0,  1,  -2, 2,  -2, 2,  -1, -1, 2,  -2, 1,  0,  -1, 1,  0,  -2, 3,
};

template <typename T>
void appendLittleEndian(QByteArray &bytes, T value)
{
    char buffer[sizeof(T)];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, sizeof(T));
}

} // namespace

QByteArray keepAliveClip()
{
    constexpr quint32 sampleRate = 8000;
    constexpr quint16 blockAlign = 2;
    // 80 samples of 2 bytes make 160; both size fields below follow from this value.
    constexpr quint32 dataSize = clipSamples.size() * blockAlign;
    QByteArray clip;
    clip.append("RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 36 + 160 = 196, and 8 more give the
    // clip's 204.
    appendLittleEndian<quint32>(clip, 36 + dataSize);
    clip.append("WAVEfmt ");
    appendLittleEndian<quint32>(clip, 16);
    appendLittleEndian<quint16>(clip, 1); // linear PCM
    appendLittleEndian<quint16>(clip, 1); // mono
    appendLittleEndian<quint32>(clip, sampleRate);
    appendLittleEndian<quint32>(clip, sampleRate * blockAlign);
    appendLittleEndian<quint16>(clip, blockAlign);
    appendLittleEndian<quint16>(clip, 16);
    clip.append("data");
    appendLittleEndian<quint32>(clip, dataSize);
    for (const std::int16_t sample : clipSamples)
        appendLittleEndian<qint16>(clip, sample);
    return clip;
}

} // namespace vq::host
