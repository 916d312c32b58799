#pragma once

#include <QByteArray>

#include <memory>

namespace vq::platform {

// Told when something else takes the audio output from the player and when it gives it back.
class AudioPlayerDelegate
{
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerBeginInterruption() = 0;
    virtual void audioPlayerEndInterruption() = 0;
};

// Plays one sound clip once per play(). Errors are not reported: a player without an audio
// output, or with a clip it cannot read, plays nothing. Main thread.
class AudioPlayer
{
public:
    virtual ~AudioPlayer() = default;
    virtual void setDelegate(AudioPlayerDelegate *delegate) = 0;
    virtual void prepareToPlay() = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void setVolume(float volume) = 0;
};

// A player over Qt Multimedia's default output for a canonical PCM WAVE file; the output being
// suspended by the system, or stopping with an error, is an interruption, and its becoming
// active again the interruption's end.
std::unique_ptr<AudioPlayer> makeAudioPlayer(const QByteArray &waveFile);

} // namespace vq::platform
