#pragma once

#include <QByteArray>
#include <QMutex>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vq::platform {

// The sound hardware under the voice unit, driven from the unit's audio thread (created,
// used and destroyed there): 16 kHz mono signed 16-bit little-endian both ways.
class VoiceDevice
{
public:
    virtual ~VoiceDevice() = default;

    // Opens the output, and the input when asked; false when the output cannot be opened.
    virtual bool open(bool withInput) = 0;
    virtual void close() = 0;
    // The samples the input captured since the last call.
    virtual QByteArray readCaptured() = 0;
    // How many bytes the output takes now without growing its buffer past about 65 ms.
    virtual qsizetype writableBytes() = 0;
    virtual void write(const QByteArray &samples) = 0;
    // The time from a sample written to the output to its sound in the input, as best known.
    virtual int echoDelayMilliseconds() const = 0;
};

// The machine's default audio input and output through Qt Multimedia.
std::unique_ptr<VoiceDevice> makeSystemVoiceDevice();

// No hardware at all: the output takes samples at the real pace and drops them, the input
// gives silence at the same pace. What the voice unit runs on when the machine's output
// cannot open, so that the passes between players go on.
std::unique_ptr<VoiceDevice> makeSilentVoiceDevice();

// The real pace of 16 kHz on a steady clock, counted from the last restart.
class SamplePace
{
public:
    void restart() { m_startedAt = std::chrono::steady_clock::now(); }
    std::int64_t elapsedSamples() const;
    // What an output buffer of about 65 ms that has taken `written` samples has room for now.
    qsizetype outputRoomBytes(std::int64_t written) const;

private:
    std::chrono::steady_clock::time_point m_startedAt;
};

// A device without hardware for tests: its output takes samples at the real pace of 16 kHz,
// measured on a steady clock, and keeps them; its input gives, at the same pace, what the
// test's source yields plus an echo of the output (the played samples scaled by a gain, a
// fixed delay later). The test side is safe to use from any thread.
class FakeVoiceDevice : public VoiceDevice
{
public:
    struct Shared
    {
        // Sample n of the input, before the echo is added; silence when empty.
        std::function<std::int16_t(std::int64_t n)> source;
        double echoGain = 0.0;
        int echoDelaySamples = 0;
        // As on a host without a usable output: every open fails (it is still counted).
        bool openFails = false;

        QByteArray played() const;
        int openCount() const;
        bool inputOpen() const;

    private:
        friend class FakeVoiceDevice;
        mutable QMutex lock;
        QByteArray m_played;
        int m_openCount = 0;
        bool m_inputOpen = false;
    };

    explicit FakeVoiceDevice(std::shared_ptr<Shared> shared);

    bool open(bool withInput) override;
    void close() override;
    QByteArray readCaptured() override;
    qsizetype writableBytes() override;
    void write(const QByteArray &samples) override;
    int echoDelayMilliseconds() const override;

private:
    std::shared_ptr<Shared> m_shared;
    SamplePace m_pace;
    std::int64_t m_captured = 0;    // input samples handed out
    std::int64_t m_written = 0;     // output samples taken
    std::vector<std::int16_t> m_echoLine; // every sample played, for the echo
    bool m_open = false;
};

} // namespace vq::platform
