#pragma once

namespace vq::platform {

// The answer to a microphone permission request.
enum class MicrophoneAccess {
    Refused,
    Granted,
    // Granted without asking: the machine had no audio input to record. Voice runs on a silent
    // microphone; an input that appears later was never allowed and stays closed.
    NoInput,
};

} // namespace vq::platform
