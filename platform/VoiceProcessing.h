#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace vq::platform {

// WebRTC's audio processing on 16 kHz mono 16-bit audio in 10 ms blocks: echo cancellation of
// what was played out of what the microphone hears, noise suppression and adaptive gain
// control. One thread at a time (the audio thread).
class VoiceProcessing
{
public:
    static constexpr int blockSamples = 160; // 10 ms at 16 kHz

    VoiceProcessing();
    ~VoiceProcessing();
    VoiceProcessing(const VoiceProcessing &) = delete;
    VoiceProcessing &operator=(const VoiceProcessing &) = delete;

    // What the device plays, before it plays it; whole blocks only.
    void analyzePlayed(std::span<const std::int16_t> samples);
    // The microphone's samples, processed in place; whole blocks only.
    void processCaptured(std::span<std::int16_t> samples);
    // The time from a block's analysis as played to its echo in the captured samples.
    void setEchoDelay(int milliseconds) { m_echoDelayMilliseconds = milliseconds; }

private:
    struct Module;
    std::unique_ptr<Module> m_module;
    int m_echoDelayMilliseconds = 0;
};

} // namespace vq::platform
