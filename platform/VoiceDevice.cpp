/*
 * Gives the voice unit three sound devices: the system's through Qt Multimedia, a silent one, and
 * a fake for tests. The two without hardware work from a SamplePace clock and two running counts,
 * input samples handed out and output samples taken, which a successful open() sets back to zero
 * with the clock. writableBytes() tells how much to pass to write(), which does not check the room
 * itself. The fake keeps what the test reads back in Shared, under its lock.
 */
#include "platform/VoiceDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace vq::platform {

namespace {

constexpr int samplesPerSecond = 16000;
constexpr int bytesPerSample = 2;
// 16000 * 2 * 65 / 1000 = 2080 bytes, which is 1040 samples or 65 ms.
constexpr qsizetype outputBufferBytes = samplesPerSecond * bytesPerSample * 65 / 1000;

QAudioFormat voiceFormat()
{
    QAudioFormat format;
    format.setSampleRate(samplesPerSecond);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Uses the sink and source in push mode: start() hands back a QIODevice to write to or read from,
// and a null one means the stream did not start.
class SystemVoiceDevice : public VoiceDevice
{
public:
    bool open(bool withInput) override
    {
        // Opening again first lets go of the streams of the last opening.
        close();
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        if (output.isNull() || !output.isFormatSupported(voiceFormat()))
            return false;
        m_sink = std::make_unique<QAudioSink>(output, voiceFormat());
        m_sink->setBufferSize(outputBufferBytes);
        m_output = m_sink->start();
        if (!m_output) {
            close();
            return false;
        }
        // A missing or unsuitable microphone does not fail the opening: m_input stays null and
        // readCaptured() gives nothing.
        if (withInput)
            openInput();
        return true;
    }

    void close() override
    {
        if (m_source)
            m_source->stop();
        if (m_sink)
            m_sink->stop();
        // Both devices belong to the streams destroyed next, so the pointers must not outlive
        // them.
        m_input = m_output = nullptr;
        m_source.reset();
        m_sink.reset();
    }

    QByteArray readCaptured() override { return m_input ? m_input->readAll() : QByteArray(); }

    qsizetype writableBytes() override { return m_sink ? m_sink->bytesFree() : 0; }

    void write(const QByteArray &samples) override
    {
        if (m_output)
            m_output->write(samples);
    }

    int echoDelayMilliseconds() const override
    {
        // Takes the sink's own buffer size, which may differ from the size asked for; 2080 bytes
        // give 2080 * 1000 / 32000 = 65 ms.
        const qsizetype buffered = m_sink ? m_sink->bufferSize() : 0;
        return int(buffered * 1000 / (samplesPerSecond * bytesPerSample));
    }

private:
    // The inputs are listed only when the microphone is wanted.
    void openInput()
    {
        const QAudioDevice input = QMediaDevices::defaultAudioInput();
        if (input.isNull() || !input.isFormatSupported(voiceFormat()))
            return;
        m_source = std::make_unique<QAudioSource>(input, voiceFormat());
        m_input = m_source->start();
    }

    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_output = nullptr; // owned by the sink
    QIODevice *m_input = nullptr;  // owned by the source
};

class SilentVoiceDevice : public VoiceDevice
{
public:
    bool open(bool withInput) override
    {
        m_pace.restart();
        m_input = withInput;
        m_captured = 0;
        m_written = 0;
        m_open = true;
        return true;
    }

    void close() override { m_open = false; }

    QByteArray readCaptured() override
    {
        if (!m_open || !m_input)
            return {};
        const std::int64_t until = m_pace.elapsedSamples();
        // What the clock has passed since the last call: 20 ms after opening, a first call gives
        // 320 samples, or 640 zero bytes.
        const std::int64_t count = std::max<std::int64_t>(0, until - m_captured);
        m_captured += count;
        return QByteArray(qsizetype(count) * bytesPerSample, '\0');
    }

    qsizetype writableBytes() override { return m_open ? m_pace.outputRoomBytes(m_written) : 0; }

    void write(const QByteArray &samples) override
    {
        // After the output has run dry, the count first catches up with the clock, so the gap is
        // not taken for room. With 1000 written and 1600 elapsed, writing 320 samples gives 1920.
        if (m_open)
            m_written = std::max(m_written, m_pace.elapsedSamples()) + samples.size() / bytesPerSample;
    }

    int echoDelayMilliseconds() const override { return 0; }

private:
    SamplePace m_pace;
    std::int64_t m_captured = 0;
    std::int64_t m_written = 0;
    bool m_input = false;
    bool m_open = false;
};

} // namespace

std::unique_ptr<VoiceDevice> makeSystemVoiceDevice()
{
    return std::make_unique<SystemVoiceDevice>();
}

std::unique_ptr<VoiceDevice> makeSilentVoiceDevice()
{
    return std::make_unique<SilentVoiceDevice>();
}

std::int64_t SamplePace::elapsedSamples() const
{
    const auto elapsed = std::chrono::steady_clock::now() - m_startedAt;
    // Multiplying before dividing keeps parts of a second: 65000 microseconds give 1040 samples.
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * samplesPerSecond
           / 1000000;
}

qsizetype SamplePace::outputRoomBytes(std::int64_t written) const
{
    // With 1920 written and 1600 elapsed, 320 samples wait and 1040 - 320 = 720 fit, or 1440
    // bytes. A negative difference means the buffer ran dry and counts as empty.
    const std::int64_t buffered = written - elapsedSamples();
    const std::int64_t room = outputBufferBytes / bytesPerSample - std::max<std::int64_t>(0, buffered);
    return qsizetype(std::max<std::int64_t>(0, room)) * bytesPerSample;
}

// --- The fake ---

QByteArray FakeVoiceDevice::Shared::played() const
{
    const QMutexLocker locker(&lock);
    return m_played;
}

int FakeVoiceDevice::Shared::openCount() const
{
    const QMutexLocker locker(&lock);
    return m_openCount;
}

bool FakeVoiceDevice::Shared::inputOpen() const
{
    const QMutexLocker locker(&lock);
    return m_inputOpen;
}

FakeVoiceDevice::FakeVoiceDevice(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

bool FakeVoiceDevice::open(bool withInput)
{
    const QMutexLocker locker(&m_shared->lock);
    // Counted before the failure check, so failed attempts show in openCount() too.
    ++m_shared->m_openCount;
    if (m_shared->openFails)
        return false;
    m_shared->m_inputOpen = withInput;
    m_pace.restart();
    m_captured = 0;
    m_written = 0;
    // Echo positions start at zero with the new clock, while m_played keeps growing across
    // openings.
    m_echoLine.clear();
    m_open = true;
    return true;
}

void FakeVoiceDevice::close()
{
    const QMutexLocker locker(&m_shared->lock);
    m_shared->m_inputOpen = false;
    m_open = false;
}

QByteArray FakeVoiceDevice::readCaptured()
{
    const QMutexLocker locker(&m_shared->lock);
    if (!m_open || !m_shared->m_inputOpen)
        return {};
    const std::int64_t until = m_pace.elapsedSamples();
    QByteArray captured(qsizetype(std::max<std::int64_t>(0, until - m_captured)) * bytesPerSample,
                        '\0');
    auto *out = reinterpret_cast<std::int16_t *>(captured.data());
    for (; m_captured < until; ++m_captured, ++out) {
        // The test's source runs with the lock held, so it must not call played(), openCount() or
        // inputOpen(): the mutex is not recursive.
        int sample = m_shared->source ? m_shared->source(m_captured) : 0;
        // With a delay of 160, input sample 400 carries the echo of output sample 240. Positions
        // before the start or past what was written add nothing.
        const std::int64_t echoFrom = m_captured - m_shared->echoDelaySamples;
        if (echoFrom >= 0 && echoFrom < std::int64_t(m_echoLine.size()))
            sample += int(std::lround(m_echoLine[std::size_t(echoFrom)] * m_shared->echoGain));
        *out = std::int16_t(std::clamp(sample, -32768, 32767));
    }
    return captured;
}

qsizetype FakeVoiceDevice::writableBytes()
{
    return m_open ? m_pace.outputRoomBytes(m_written) : 0;
}

void FakeVoiceDevice::write(const QByteArray &samples)
{
    if (!m_open)
        return;
    const QMutexLocker locker(&m_shared->lock);
    m_shared->m_played += samples;
    const auto *in = reinterpret_cast<const std::int16_t *>(samples.constData());
    const qsizetype count = samples.size() / bytesPerSample;
    // The echo of a sample comes when it is played: at the end of what is buffered before it.
    const std::int64_t playedAt = std::max(m_written, m_pace.elapsedSamples());
    // The index in m_echoLine is the output position, so time without output is filled with zeros.
    // Its size equals m_written before each write and playedAt is no smaller, so the resize never
    // cuts samples off.
    m_echoLine.resize(std::size_t(playedAt), 0);
    m_echoLine.insert(m_echoLine.end(), in, in + count);
    m_written = playedAt + count;
}

int FakeVoiceDevice::echoDelayMilliseconds() const
{
    // The delay behind a full buffer: 65 ms plus, for 160 samples of echo delay, 10 ms.
    return int(outputBufferBytes / bytesPerSample * 1000 / samplesPerSecond)
           + m_shared->echoDelaySamples * 1000 / samplesPerSecond;
}

} // namespace vq::platform
