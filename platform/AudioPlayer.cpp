/*
 * Turns a WAVE clip held in memory into a player. makeAudioPlayer checks the header with
 * waveFormat, then cuts it off and hands the bare samples to a QAudioSink, which pulls them
 * through a QBuffer. An unreadable clip or a missing output device gives a player whose methods do
 * nothing, so callers need no null check. The sink reports back through stateChanged, which uses
 * m_stopping and m_interrupted to decide what the delegate hears.
 */
#include "platform/AudioPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtEndian>

#include <optional>

namespace vq::platform {

namespace {

// 12 bytes of RIFF header, 24 of a 16-byte "fmt " chunk with its own header, and 8 of "data" chunk
// header.
constexpr qsizetype canonicalHeaderSize = 44;

std::optional<QAudioFormat> waveFormat(const QByteArray &file)
{
    // The size test comes first, so the fixed offsets read below stay inside the file. A file with
    // another chunk before "data" fails at offset 36 and is refused.
    if (file.size() < canonicalHeaderSize || !file.startsWith("RIFF") || file.mid(8, 8) != "WAVEfmt "
        || file.mid(36, 4) != "data")
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(file.constData());
    if (qFromLittleEndian<quint16>(bytes + 20) != 1 || qFromLittleEndian<quint16>(bytes + 34) != 16)
        return std::nullopt;
    QAudioFormat format;
    format.setChannelCount(qFromLittleEndian<quint16>(bytes + 22));
    format.setSampleRate(int(qFromLittleEndian<quint32>(bytes + 24)));
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

class QtAudioPlayer : public QObject, public AudioPlayer
{
public:
    QtAudioPlayer(const QAudioFormat &format, const QByteArray &samples)
        : m_samples(samples), m_sink(QMediaDevices::defaultAudioOutput(), format)
    {
        m_buffer.setData(m_samples);
        connect(&m_sink, &QAudioSink::stateChanged, this, &QtAudioPlayer::stateChanged);
    }

    void setDelegate(AudioPlayerDelegate *delegate) override { m_delegate = delegate; }
    void prepareToPlay() override { m_buffer.close(); }
    void play() override
    {
        // An open buffer cannot be opened again; reopening also rewinds it, so each play() starts
        // at the first sample.
        m_buffer.close();
        m_buffer.open(QIODevice::ReadOnly);
        m_stopping = false;
        m_sink.start(&m_buffer);
    }
    void stop() override
    {
        m_stopping = true;
        m_sink.stop();
    }
    void setVolume(float volume) override { m_sink.setVolume(volume); }

private:
    void stateChanged(QAudio::State state)
    {
        // Reaching the clip's end leaves the sink idle, which matches neither branch.
        // m_interrupted pairs the calls: a suspension followed by an error stop is one begin, not
        // two.
        const bool interrupted = !m_stopping
                                 && (state == QAudio::SuspendedState
                                     || (state == QAudio::StoppedState
                                         && m_sink.error() != QAudio::NoError));
        if (interrupted && !m_interrupted) {
            m_interrupted = true;
            if (m_delegate)
                m_delegate->audioPlayerBeginInterruption();
        } else if (state == QAudio::ActiveState && m_interrupted) {
            m_interrupted = false;
            if (m_delegate)
                m_delegate->audioPlayerEndInterruption();
        }
    }

    QByteArray m_samples;
    // Declared before the sink, so it is destroyed after the sink that reads from it.
    QBuffer m_buffer;
    QAudioSink m_sink;
    AudioPlayerDelegate *m_delegate = nullptr;
    bool m_stopping = false;
    bool m_interrupted = false;
};

class SilentAudioPlayer : public AudioPlayer
{
public:
    void setDelegate(AudioPlayerDelegate *) override {}
    void prepareToPlay() override {}
    void play() override {}
    void stop() override {}
    void setVolume(float) override {}
};

} // namespace

std::unique_ptr<AudioPlayer> makeAudioPlayer(const QByteArray &waveFile)
{
    const auto format = waveFormat(waveFile);
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (!format || output.isNull())
        return std::make_unique<SilentAudioPlayer>();
    return std::make_unique<QtAudioPlayer>(*format, waveFile.mid(canonicalHeaderSize));
}

} // namespace vq::platform
