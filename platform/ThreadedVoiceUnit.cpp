/*
 * Runs voice input and output on a dedicated thread. The public calls are forwarded to an engine
 * living there and block until it has handled them, so its fields need no lock. While started, a
 * timer pumps every 5 ms: captured samples are cut into slices, processed and passed to the input
 * callback, then the output is filled from the render callback. Calls made before create() are
 * dropped.
 */
#include "platform/ThreadedVoiceUnit.h"

#include "platform/VoiceDevice.h"
#include "platform/VoiceProcessing.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QTimer>

#include <vector>

namespace vq::platform {

namespace {

constexpr int bytesPerSample = 2;
constexpr std::chrono::milliseconds tick{5};

} // namespace

class ThreadedVoiceUnit::Engine : public QObject
{
public:
    // The timer is made a child of the engine so that moveToThread takes it along; a QTimer must
    // be started and stopped in its own thread.
    Engine(VoiceUnitCallbacks &callbacks, std::unique_ptr<VoiceDevice> device)
        : m_callbacks(callbacks), m_device(std::move(device)), m_silentDevice(makeSilentVoiceDevice()),
          m_timer(this)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tick);
        connect(&m_timer, &QTimer::timeout, this, &Engine::pump);
    }

    // Read only when start() opens a device, so a change made while running waits for a stop and a
    // new start.
    void setMicrophoneEnabled(bool enabled) { m_microphone = enabled; }

    // Without a usable output (a headless host, or one that refuses the format) the passes
    // still run, paced by a clock of the unit's own: players keep hearing each other.
    void start()
    {
        if (m_timer.isActive())
            return;
        m_active = m_device.get();
        if (!m_active->open(m_microphone)) {
            m_active = m_silentDevice.get();
            m_active->open(m_microphone);
        }
        m_processing.setEchoDelay(m_active->echoDelayMilliseconds());
        // Samples left from the previous run must not be joined to the new recording.
        m_captured.clear();
        m_timer.start();
    }

    void stop()
    {
        // The timer stops first, because pump() uses m_active without checking it for null.
        m_timer.stop();
        if (m_active)
            m_active->close();
        m_active = nullptr;
    }

private:
    void pump()
    {
        capture();
        render();
    }

    void capture()
    {
        const QByteArray bytes = m_active->readCaptured();
        const auto *samples = reinterpret_cast<const std::int16_t *>(bytes.constData());
        m_captured.insert(m_captured.end(), samples, samples + bytes.size() / bytesPerSample);
        std::size_t at = 0;
        // Only whole slices go out: 700 samples make two slices of 320, and the remaining 60 move
        // to the front to be completed by a later pass.
        for (; at + sliceSamples <= m_captured.size(); at += sliceSamples) {
            const std::span<std::int16_t> slice(m_captured.data() + at, sliceSamples);
            m_processing.processCaptured(slice);
            m_callbacks.voiceInputCallback(slice);
        }
        m_captured.erase(m_captured.begin(), m_captured.begin() + std::ptrdiff_t(at));
    }

    void render()
    {
        constexpr qsizetype sliceBytes = sliceSamples * bytesPerSample;
        // A slice is written only when all its 640 bytes fit, so no partial slice has to be
        // carried over.
        while (m_active->writableBytes() >= sliceBytes) {
            QByteArray slice(sliceBytes, '\0');
            const std::span<std::int16_t> samples(reinterpret_cast<std::int16_t *>(slice.data()),
                                                  sliceSamples);
            m_callbacks.voiceRenderCallback(samples);
            // Comes after the callback has filled the slice, so the processing sees the samples
            // being played and not the initial zeros.
            m_processing.analyzePlayed(samples);
            m_active->write(slice);
        }
    }

    VoiceUnitCallbacks &m_callbacks;
    std::unique_ptr<VoiceDevice> m_device;
    std::unique_ptr<VoiceDevice> m_silentDevice;
    VoiceDevice *m_active = nullptr; // the one opened by the last start
    VoiceProcessing m_processing;
    QTimer m_timer;
    std::vector<std::int16_t> m_captured;
    bool m_microphone = false;
};

ThreadedVoiceUnit::ThreadedVoiceUnit(DeviceFactory makeDevice)
    : m_makeDevice(makeDevice ? std::move(makeDevice) : DeviceFactory(&makeSystemVoiceDevice))
{
    m_audioThread.setObjectName(QStringLiteral("voice audio"));
}

ThreadedVoiceUnit::~ThreadedVoiceUnit()
{
    // Must precede quit(): the call needs the thread's event loop, and it closes the device on the
    // thread that opened it.
    stop();
    m_audioThread.quit();
    m_audioThread.wait();
    delete m_engine; // its thread has ended: nothing of it runs any more
}

void ThreadedVoiceUnit::create(VoiceUnitCallbacks &callbacks)
{
    if (m_engine)
        return;
    m_engine = new Engine(callbacks, m_makeDevice());
    m_engine->moveToThread(&m_audioThread);
    m_audioThread.start(QThread::TimeCriticalPriority);
}

void ThreadedVoiceUnit::setMicrophoneEnabled(bool enabled)
{
    onAudioThread([enabled](Engine &engine) { engine.setMicrophoneEnabled(enabled); });
}

void ThreadedVoiceUnit::start()
{
    onAudioThread([](Engine &engine) { engine.start(); });
}

void ThreadedVoiceUnit::stop()
{
    onAudioThread([](Engine &engine) { engine.stop(); });
}

void ThreadedVoiceUnit::onAudioThread(std::function<void(Engine &)> fn)
{
    if (!m_engine)
        return;
    // Holding fn by reference works because the call blocks until fn has run. Calling this from
    // the audio thread, such as inside a voice callback, would deadlock.
    QMetaObject::invokeMethod(m_engine, [this, &fn] { fn(*m_engine); },
                              Qt::BlockingQueuedConnection);
}

} // namespace vq::platform
