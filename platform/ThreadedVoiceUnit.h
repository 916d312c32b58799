#pragma once

#include "platform/VoiceUnit.h"

#include <QThread>

#include <functional>
#include <memory>

namespace vq::platform {

class VoiceDevice;

// The voice unit on an audio thread of its own: a timer there moves the device's captured
// samples through voice processing to the input callback, and fills the device's output from
// the render callback, one slice at a time, telling voice processing what is played. When the
// device cannot open, a silent device at the real pace stands in for it until the next start.
class ThreadedVoiceUnit : public VoiceUnit
{
public:
    using DeviceFactory = std::function<std::unique_ptr<VoiceDevice>()>;

    // Samples a callback handles: 20 ms, two blocks of voice processing, within the 372 allowed.
    static constexpr int sliceSamples = 320;

    // The device is opened and driven on the audio thread; by default the machine's own input
    // and output.
    explicit ThreadedVoiceUnit(DeviceFactory makeDevice = {});
    ~ThreadedVoiceUnit() override;

    void create(VoiceUnitCallbacks &callbacks) override;
    void setMicrophoneEnabled(bool enabled) override;
    void start() override;
    void stop() override;

private:
    class Engine;
    // Runs fn on the audio thread and waits for it; nothing before create().
    void onAudioThread(std::function<void(Engine &)> fn);

    DeviceFactory m_makeDevice;
    QThread m_audioThread;
    Engine *m_engine = nullptr; // lives on the audio thread; deleted once it has ended
};

} // namespace vq::platform
