#pragma once

#include "online/HostingRegistration.h"
#include "online/InternalCommands.h"
#include "online/RelaySession.h"
#include "online/VoiceMix.h"
#include "platform/VoiceUnit.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <memory>

namespace vq::online {

class RelayPlayers;

// What the voice hub asks of the central controller. Main thread.
class VoiceHubHost
{
public:
    virtual ~VoiceHubHost() = default;
    // The server is in state 3 ("Server Started!").
    virtual bool serverStarted() = 0;
    // The silent keep-alive player stops and plays again at volume 0.
    virtual void restartKeepAlivePlayer() = 0;
};

// The device as the hub of voice chat between the owner and the voice-on remote players: each
// player's frames go into its jitter ring; each render pass of the voice unit mixes one frame
// of each, plays the mix when the owner's voice is on, and sends every player whose frame it
// took the mix less its own voice, with the owner's microphone added.
class VoiceHub : public QObject,
                 public OwnerVoice,
                 public HostingVoice,
                 public VoiceFrameReceiver,
                 private platform::VoiceUnitCallbacks
{
    Q_OBJECT
public:
    VoiceHub(VoiceHubHost &host, RelayPlayers &relay, std::unique_ptr<platform::VoiceUnit> unit,
             QObject *parent = nullptr);
    ~VoiceHub() override;

    // OwnerVoice: the set-up and the start and stop jobs run one at a time, in order, on the
    // audio configuration queue.
    bool ownerMicOn() const override { return m_ownerMicOn; }
    void initializeAudio() override;
    void startVoiceChatAudio(const QString &reason, bool microphoneInput) override;
    void stopVoiceChatAudio(const QString &reason) override;
    void setOwnerVoiceVolume(std::uint8_t volume) override;
    quint64 ownerVoiceGeneration() const override { return m_ownerVoiceGeneration; }

    // HostingVoice. vc_stop turns the owner's voice off and stops the unit whatever the
    // session's state: the owner may have switched voice on while no session ran.
    void vc_start(bool microphoneOn) override;
    void vc_stop() override;
    // Server state 1 (starting): a session of an earlier run is over, the unit untouched.
    void serverStarting();

    // VoiceFrameReceiver: the voice receive step.
    void receiveVoiceFrame(const QString &pID, const QByteArray &payload) override;

    bool voiceStarted() const { return m_voiceStarted; }
    std::uint8_t ownerVoiceVolume() const;
    // Waits for the queued audio configuration jobs; for tests and shutdown.
    void waitForAudioJobs();

private:
    // The audio thread.
    void voiceInputCallback(std::span<const std::int16_t> microphone) override;
    void voiceRenderCallback(std::span<std::int16_t> output) override;
    // The main thread: sends the frames of one render pass.
    void voiceTransmitMix(VoiceRenderPass pass);

    void startJob(bool microphoneInput);
    void stopJob();
    // The unit stands still with the owner's voice and microphone off.
    void stopOwnerVoice();
    void queueJob(std::function<void()> job);
    void restartKeepAlivePlayer();
    QByteArray lastMicFrame() const;
    void setLastMicFrame(QByteArray frame);

    VoiceHubHost &m_host;
    RelayPlayers &m_relay;
    const std::unique_ptr<platform::VoiceUnit> m_voiceUnit;
    QThreadPool m_audioConfigurationQueue;
    bool m_audioInitialized = false; // on the configuration queue only
    std::atomic<bool> m_voiceStarted = false;
    std::atomic<bool> m_ownerMicOn = false;
    quint64 m_ownerVoiceGeneration = 0; // on the main thread only
    mutable QMutex m_ownerVolumeLock;
    std::uint8_t m_ownerVoiceVolume = 7;
    mutable QMutex m_micFrameLock;
    QByteArray m_lastMicFrame; // empty: none
};

} // namespace vq::online
