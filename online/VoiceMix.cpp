/*
 * Does the sample arithmetic of one render pass. mixPlayers builds the pass on the audio thread;
 * renderOutput plays from it, and later mixMicrophone may add the owner before frameForPlayer
 * derives each recipient's frame. The buffer keeps the full output size, and mixLength never
 * exceeds it, which keeps the indexing in the later steps within bounds.
 */
#include "online/VoiceMix.h"

#include "online/MCPlayer.h"
#include "online/VoiceSamples.h"

#include <algorithm>

namespace vq::online {

namespace {

// Drops a trailing odd byte: 5 bytes become 4, or two samples.
qsizetype wholeSamples(qsizetype bytes)
{
    return bytes - bytes % voiceBytesPerSample;
}

} // namespace

VoiceRenderPass mixPlayers(const PlayerTable<MCPlayer> &players, qsizetype outputSize,
                           qsizetype micLength)
{
    VoiceRenderPass pass;
    pass.micLength = micLength;
    pass.outputSize = outputSize;
    pass.mixBuffer = QByteArray(outputSize, '\0');
    pass.mixLength = wholeSamples(outputSize);
    players.forEach([&pass](const QString &key, MCPlayer &player) {
        if (!player.voiceOn)
            return;
        auto frame = player.voice.takeForRender();
        if (!frame)
            return;
        pass.mixLength = wholeSamples(std::min(pass.outputSize, frame->size()));
        // Each step halves what is already there: samples of 1000 and then 2000 take the mix from
        // 0 to 500 to 1250.
        mixHalves(samplesOf(pass.mixBuffer).first(pass.mixLength / voiceBytesPerSample),
                  samplesOf(std::as_const(*frame)));
        pass.consumedFrames.emplace_back(key, std::move(*frame));
    });
    return pass;
}

void renderOutput(const VoiceRenderPass &pass, std::span<std::int16_t> output, bool ownerMicOn,
                  std::uint8_t ownerVolume)
{
    // Clears the whole buffer first, so whatever the copy below does not reach is silence.
    std::ranges::fill(output, 0);
    if (!ownerMicOn)
        return;
    const auto mix = samplesOf(pass.mixBuffer);
    const auto count = std::min({output.size(), mix.size(),
                                 std::size_t(pass.mixLength / voiceBytesPerSample)});
    std::copy_n(mix.begin(), count, output.begin());
    scaleVoiceSamples(output.first(count), ownerVolume);
}

QByteArray frameForPlayer(const VoiceRenderPass &pass, const QByteArray &ownFrame,
                          std::int8_t volume)
{
    QByteArray frame(pass.mixLength, '\0');
    const auto mix = samplesOf(pass.mixBuffer);
    const auto own = samplesOf(ownFrame);
    auto out = samplesOf(frame);
    for (std::size_t j = 0; j < out.size(); ++j) {
        const int ownHalf = j < own.size() ? own[j] / 2 : 0;
        // With a mix of 1250 and an own sample of 2000 this gives 2 * (1250 - 1000) = 500. The
        // result keeps its low 16 bits without clamping.
        out[j] = std::int16_t(std::uint16_t(2 * (mix[j] - ownHalf)));
    }
    scaleVoiceSamples(out, std::uint8_t(volume));
    return frame;
}

void mixMicrophone(VoiceRenderPass &pass, const QByteArray &microphone)
{
    // Leaves mixLength alone, so a longer microphone frame does not lengthen what the players are
    // sent.
    const qsizetype length = wholeSamples(std::min(pass.outputSize, microphone.size()));
    mixHalves(samplesOf(pass.mixBuffer).first(length / voiceBytesPerSample), samplesOf(microphone));
}

} // namespace vq::online
