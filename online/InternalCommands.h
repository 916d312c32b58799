#pragma once

#include "online/RelayPackets.h"
#include "platform/MicrophoneAccess.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace vq::online {

class MCPlayer;
class RelayPlayers;

// The owner's side of voice chat as the commands switch it.
class OwnerVoice
{
public:
    virtual ~OwnerVoice() = default;
    virtual bool ownerMicOn() const = 0;
    virtual void initializeAudio() = 0;
    // With `microphoneInput` the unit opens the microphone; without it the owner's voice runs
    // on silence.
    virtual void startVoiceChatAudio(const QString &reason, bool microphoneInput) = 0;
    virtual void stopVoiceChatAudio(const QString &reason) = 0;
    virtual void setOwnerVoiceVolume(std::uint8_t volume) = 0;
    // Raised by every stop of the owner's voice (the owner's switch-off or quit, hosting end, run
    // end), so that a switch-on asked for before a stop can tell that it is not wanted after it.
    virtual quint64 ownerVoiceGeneration() const = 0;
};

// What the internal commands ask of the central controller and the shared state. Main thread.
class InternalCommandHost
{
public:
    virtual ~InternalCommandHost() = default;

    // Called only for replies that carry data without error, on the main thread.
    using ReplyHandler = std::function<void(const QString &data)>;

    // The signed-in account's user id and nickname; no user id when no one is signed in.
    virtual std::optional<QString> ownerUserId() = 0;
    virtual QString ownerNickname() = 0;
    // One "+" message to the program on the command port, and "stop".
    virtual void sendScriptMessage(const QString &message) = 0;
    virtual void sendStop() = 0;
    // An account request sent with the parameters as given (a "ses" stands for the session).
    virtual void sendPlayerRequest(const QString &name, const QVariantMap &parameters,
                                   ReplyHandler onReply) = 0;
    // Asks for the microphone once, remembering the answer; the answer may come on any thread.
    virtual void requestMicrophonePermission(
        std::function<void(platform::MicrophoneAccess access)> answer) = 0;
};

// One "+" line of the program split at every "|": the kind, then the fields as given. Nothing
// for a line of an unknown kind or with fewer fields than its kind reads.
struct InternalCommand
{
    QString kind;
    QStringList fields; // after the kind; fields[0] is the first field

    static std::optional<InternalCommand> parse(const QString &line);
    const QString &field(int number) const { return fields[number - 1]; }
};

// The voice notices go three times: now and after each of these.
struct VoiceNoticeTimings
{
    std::chrono::milliseconds firstRepeat{250};
    std::chrono::milliseconds secondRepeat{500};
};

// Carries out the program's internal commands (runInternalCommand:): the world check, players
// that quit, friend requests on a player's behalf, and the voice chat switches, lists and
// volumes; each answered with script messages the program turns into chat lines.
class InternalCommands : public QObject
{
    Q_OBJECT
public:
    InternalCommands(InternalCommandHost &host, RelayPlayers &relay, OwnerVoice &voice,
                     VoiceNoticeTimings timings = {}, QObject *parent = nullptr);

    void runInternalCommand(const QString &line);

private:
    void worldLoaded(const InternalCommand &command);
    void playerQuit(const InternalCommand &command);
    void friendRequest(const InternalCommand &command);
    void friendAccept(const InternalCommand &command);
    void voiceSwitch(const InternalCommand &command);
    void ownerVoiceOn(const QString &nickname);
    void finishOwnerVoiceOn(const QString &nickname, platform::MicrophoneAccess access);
    void ownerVoiceOff(const QString &nickname);
    void playerVoiceOn(MCPlayer &player, const InternalCommand &command);
    void playerVoiceOff(MCPlayer &player, const QString &nickname);
    void voiceAccept(const InternalCommand &command);
    void voiceDecline(const InternalCommand &command);
    void voiceList(const InternalCommand &command);
    void voiceVolume(const InternalCommand &command);

    bool isOwner(const QString &pID);
    void switchOn(MCPlayer &player);
    // To every voice-on player (but those of `exceptPID`): "+sendMessagePY" with the text.
    void tellVoicePlayers(const QString &text, const std::optional<QString> &exceptPID = {});
    void sendVoiceNotice(const QString &pID, RelayPacketType type);
    void send(const QString &kind, const QStringList &fields);

    InternalCommandHost &m_host;
    RelayPlayers &m_relay;
    OwnerVoice &m_voice;
    VoiceNoticeTimings m_timings;
};

} // namespace vq::online
