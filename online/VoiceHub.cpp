/*
 * Carries voice between the owner and the players across three threads. Main-thread calls queue
 * jobs that stop, set up and start the voice unit one after another on a single-threaded pool. The
 * audio thread stores the microphone's frames, mixes one waiting frame per voice-on player, fills
 * the output and posts the pass to the main thread, which sends the results. The microphone frame
 * and the owner's volume cross threads under their own mutexes, the on/off flags as atomics.
 */
#include "online/VoiceHub.h"

#include "online/RelayPlayers.h"
#include "online/VoiceSamples.h"
#include "platform/MainThread.h"

#include <QMutexLocker>

namespace vq::online {

VoiceHub::VoiceHub(VoiceHubHost &host, RelayPlayers &relay,
                   std::unique_ptr<platform::VoiceUnit> unit, QObject *parent)
    : QObject(parent), m_host(host), m_relay(relay), m_voiceUnit(std::move(unit))
{
    // One thread turns the pool into a queue: a stop queued after a start also runs after it.
    m_audioConfigurationQueue.setMaxThreadCount(1);
    m_audioConfigurationQueue.setThreadPriority(QThread::LowPriority);
}

VoiceHub::~VoiceHub()
{
    // Queued jobs use this object and its unit, so they must finish before either goes.
    waitForAudioJobs();
    m_voiceUnit->stop();
}

void VoiceHub::waitForAudioJobs()
{
    m_audioConfigurationQueue.waitForDone();
}

// --- The owner's voice and the session ---

void VoiceHub::initializeAudio()
{
    queueJob([this] {
        if (m_audioInitialized)
            return;
        m_voiceUnit->create(*this);
        m_audioInitialized = true;
    });
}

void VoiceHub::startVoiceChatAudio(const QString &, bool microphoneInput)
{
    queueJob([this, microphoneInput] { startJob(microphoneInput); });
}

void VoiceHub::stopVoiceChatAudio(const QString &)
{
    // A caller that read ownerVoiceGeneration() before this stop finds another number afterwards.
    ++m_ownerVoiceGeneration;
    queueJob([this] { stopJob(); });
}

void VoiceHub::startJob(bool microphoneInput)
{
    // The unit stands still while the flag and the old microphone frame change. The flag also
    // gates playback, so the owner hears the mix even without microphone input.
    m_voiceUnit->stop();
    restartKeepAlivePlayer();
    setLastMicFrame({});
    m_ownerMicOn = true;
    m_voiceUnit->setMicrophoneEnabled(microphoneInput);
    m_voiceUnit->start();
}

void VoiceHub::stopJob()
{
    stopOwnerVoice();
    restartKeepAlivePlayer();
    // Started again although the owner's voice is off: the render callback has to keep running for
    // the players to hear each other.
    m_voiceUnit->start();
}

void VoiceHub::stopOwnerVoice()
{
    m_voiceUnit->stop();
    m_ownerMicOn = false;
    setLastMicFrame({});
    m_voiceUnit->setMicrophoneEnabled(false);
}

void VoiceHub::queueJob(std::function<void()> job)
{
    m_audioConfigurationQueue.start(std::move(job));
}

void VoiceHub::restartKeepAlivePlayer()
{
    // Jobs run on the pool's thread, but the host is to be called on the main thread.
    QMetaObject::invokeMethod(this, [this] { m_host.restartKeepAlivePlayer(); },
                              Qt::QueuedConnection);
}

void VoiceHub::setOwnerVoiceVolume(std::uint8_t volume)
{
    const QMutexLocker lock(&m_ownerVolumeLock);
    m_ownerVoiceVolume = volume;
}

std::uint8_t VoiceHub::ownerVoiceVolume() const
{
    const QMutexLocker lock(&m_ownerVolumeLock);
    return m_ownerVoiceVolume;
}

void VoiceHub::vc_start(bool microphoneOn)
{
    if (m_voiceStarted || !m_host.serverStarted())
        return;
    m_voiceStarted = true;
    setOwnerVoiceVolume(unchangedVoiceVolume);
    // No stop of the owner's voice: a switch-on the owner is being asked about still comes.
    microphoneOn ? startVoiceChatAudio(QStringLiteral("Client"), true)
                 : queueJob([this] { stopJob(); });
}

void VoiceHub::vc_stop()
{
    ++m_ownerVoiceGeneration;
    m_voiceStarted = false;
    // Cleared here as well as in the job, so that the change need not wait for the queue.
    m_ownerMicOn = false;
    // Queued behind a switch-on that may still be waiting, so that it cannot turn voice on again.
    queueJob([this] { stopOwnerVoice(); });
}

void VoiceHub::serverStarting()
{
    // Left set, this would make the next vc_start return at once.
    m_voiceStarted = false;
    m_ownerMicOn = false;
}

// --- Frames from the players ---

void VoiceHub::receiveVoiceFrame(const QString &pID, const QByteArray &payload)
{
    if (payload.isEmpty())
        return;
    const auto player = m_relay.getPlayerBySRVpID(pID);
    if (!player || !player->voiceOn)
        return;
    // Byte 0 is the frame's index and the rest its samples, the same layout that voiceTransmitMix
    // sends.
    player->voice.receive(std::uint8_t(payload[0]), payload.mid(1));
}

// --- The audio thread ---

void VoiceHub::voiceInputCallback(std::span<const std::int16_t> microphone)
{
    setLastMicFrame(QByteArray(reinterpret_cast<const char *>(microphone.data()),
                               qsizetype(microphone.size_bytes())));
}

void VoiceHub::voiceRenderCallback(std::span<std::int16_t> output)
{
    const qsizetype micLength = lastMicFrame().size();
    VoiceRenderPass pass =
        mixPlayers(m_relay.srvPlayers(), qsizetype(output.size_bytes()), micLength);
    // Filled before voiceTransmitMix adds the microphone, so the owner's own voice is not in the
    // output.
    renderOutput(pass, output, m_ownerMicOn, ownerVoiceVolume());
    QMetaObject::invokeMethod(
        this, [this, pass = std::move(pass)]() mutable { voiceTransmitMix(std::move(pass)); },
        Qt::QueuedConnection);
}

QByteArray VoiceHub::lastMicFrame() const
{
    const QMutexLocker lock(&m_micFrameLock);
    return m_lastMicFrame;
}

void VoiceHub::setLastMicFrame(QByteArray frame)
{
    const QMutexLocker lock(&m_micFrameLock);
    m_lastMicFrame = std::move(frame);
}

// --- The main thread ---

void VoiceHub::voiceTransmitMix(VoiceRenderPass pass)
{
    // The flag is read again because it may have changed since the render; the frame added is the
    // latest one, not necessarily the one measured then.
    if (m_ownerMicOn && pass.micLength > 0)
        mixMicrophone(pass, lastMicFrame());
    for (const auto &[key, ownFrame] : pass.consumedFrames) {
        // The pass carries keys, since a player can leave between the render and this call.
        const auto player = m_relay.srvPlayers().find(key);
        if (!player)
            continue;
        const QByteArray samples = frameForPlayer(pass, ownFrame, player->voice.volume());
        const auto index = char(player->voice.nextTransmitIndex());
        m_relay.sendtoSRV(player->pID(), index + samples, RelayPacketType::VoiceFrame);
    }
}

} // namespace vq::online
