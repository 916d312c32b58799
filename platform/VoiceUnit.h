#pragma once

#include <cstdint>
#include <span>

namespace vq::platform {

// What the voice unit calls on its audio thread while it runs. Neither call may wait on the
// main thread or touch its Qt objects.
class VoiceUnitCallbacks
{
public:
    virtual ~VoiceUnitCallbacks() = default;
    // The microphone's latest samples, after voice processing.
    virtual void voiceInputCallback(std::span<const std::int16_t> microphone) = 0;
    // Fill the output with what the device plays next.
    virtual void voiceRenderCallback(std::span<std::int16_t> output) = 0;
};

// The voice-processing input and output unit: 16 kHz mono signed 16-bit samples both ways, the
// microphone passed through echo cancellation (against what the unit plays), noise suppression
// and gain control, both callbacks on an audio thread of its own, at most
// maximumFramesPerSlice samples a callback. Every call may come from any thread; before
// create() every call but create() does nothing, and audio failures leave it silent.
class VoiceUnit
{
public:
    static constexpr int sampleRate = 16000;
    static constexpr int maximumFramesPerSlice = 372;
    static constexpr int ioBufferMilliseconds = 65;

    virtual ~VoiceUnit() = default;

    virtual void create(VoiceUnitCallbacks &callbacks) = 0;
    // The microphone takes part from the next start on.
    virtual void setMicrophoneEnabled(bool enabled) = 0;
    virtual void start() = 0;
    // Once it returns, no callback runs until the next start.
    virtual void stop() = 0;
};

} // namespace vq::platform
