/*
 * Carries out the bar-separated command lines handed to runInternalCommand and answers with script
 * messages of the same form. parse checks the kind and the field count, a table picks the handler,
 * and the handlers act on relay players, the owner's voice or the account server, replying through
 * send. Friend requests and the microphone question finish later in callbacks, which check that
 * this object still exists. A player's voice state lives in voiceOn, voiceRequested and
 * voiceStatus, which must change together: voiceList reads only the status text, the other
 * handlers only the flags. The owner's voice is held apart, in OwnerVoice.
 */
#include "online/InternalCommands.h"

#include "online/MCPlayer.h"
#include "online/RelayPlayers.h"
#include "platform/MainThread.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <limits>

namespace vq::online {

namespace {

const QString serverOwner = QStringLiteral("Server Owner");

// How many fields after the kind each command reads.
std::optional<int> fieldCountOf(const QString &kind)
{
    // Each count is the highest field number its handler reads, so a handler may call field() up
    // to it without a check of its own. Raise the count when a handler starts to read a further
    // field. The kinds must match the handler table in runInternalCommand.
    static const QHash<QString, int> counts = {
        {QStringLiteral("+lname"), 1}, {QStringLiteral("+quit"), 2}, {QStringLiteral("+fr"), 4},
        {QStringLiteral("+fa"), 5},    {QStringLiteral("+v"), 5},    {QStringLiteral("+va"), 3},
        {QStringLiteral("+vd"), 4},    {QStringLiteral("+vl"), 1},   {QStringLiteral("+vv"), 3},
    };
    const auto found = counts.constFind(kind);
    return found == counts.cend() ? std::nullopt : std::optional<int>(*found);
}

// A decimal integer as a number-reading text accessor takes it: leading blanks, an optional
// sign, the digits up to the first other character; 0 when there are none, clamped at the ends.
qint64 leadingInteger(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace())
        ++at;
    bool negative = false;
    // One sign at most is taken: "-5" gives -5, while "--5" stops at the second sign and gives 0.
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    qint64 value = 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        const int digit = text[at].unicode() - u'0';
        // Tests before multiplying, so the result cannot pass the largest qint64. Once value is at
        // the limit the test stays true and further digits keep it there.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}

} // namespace

std::optional<InternalCommand> InternalCommand::parse(const QString &line)
{
    // Empty fields are kept, so positions stay fixed, and an empty line still yields one part,
    // which lets first() be called without a test.
    QStringList parts = line.split(u'|');
    const auto count = fieldCountOf(parts.first());
    // Missing fields reject the line, extra ones are let through: "+vv|50|p1|Ann" has the three it
    // needs, "+vv|50|p1" is dropped.
    if (!count || parts.size() - 1 < *count)
        return std::nullopt;
    // Braced initialisers run left to right, so the kind is taken off the list before the rest is
    // moved into the fields.
    InternalCommand command{parts.takeFirst(), std::move(parts)};
    return command;
}

InternalCommands::InternalCommands(InternalCommandHost &host, RelayPlayers &relay,
                                   OwnerVoice &voice, VoiceNoticeTimings timings, QObject *parent)
    : QObject(parent), m_host(host), m_relay(relay), m_voice(voice), m_timings(timings)
{
}

void InternalCommands::runInternalCommand(const QString &line)
{
    const auto command = InternalCommand::parse(line);
    if (!command)
        return;
    using Handler = void (InternalCommands::*)(const InternalCommand &);
    // Needs the same kinds as the table in fieldCountOf: value() returns a null member pointer for
    // a kind that is absent here, and calling through that is undefined. Lines that do not parse
    // have already been dropped silently.
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("+lname"), &InternalCommands::worldLoaded},
        {QStringLiteral("+quit"), &InternalCommands::playerQuit},
        {QStringLiteral("+fr"), &InternalCommands::friendRequest},
        {QStringLiteral("+fa"), &InternalCommands::friendAccept},
        {QStringLiteral("+v"), &InternalCommands::voiceSwitch},
        {QStringLiteral("+va"), &InternalCommands::voiceAccept},
        {QStringLiteral("+vd"), &InternalCommands::voiceDecline},
        {QStringLiteral("+vl"), &InternalCommands::voiceList},
        {QStringLiteral("+vv"), &InternalCommands::voiceVolume},
    };
    (this->*handlers.value(command->kind))(*command);
}

// --- World and players ---

void InternalCommands::worldLoaded(const InternalCommand &command)
{
    // A created world's folder name carries its type after " (" ("Lobby (Flat)"); the server
    // must not run on a world without one.
    if (command.field(1).section(QStringLiteral(" ("), 1).isEmpty())
        m_host.sendStop();
}

void InternalCommands::playerQuit(const InternalCommand &command)
{
    const QString &pID = command.field(1);
    const QString &nickname = command.field(2);
    const QString notice = QStringLiteral("%1 quit so stopped Voice Chatting.").arg(nickname);

    struct Entry
    {
        QString key;
        bool quitter;
        bool voiceOn;
        QString name;
    };
    // The players are copied out first, so dropPlayer does not change the collection while forEach
    // is walking it.
    QList<Entry> entries;
    m_relay.srvPlayers().forEach([&](const QString &key, const MCPlayer &player) {
        entries.append({key, player.pID() == pID, player.voiceOn, player.shownName()});
    });
    for (const Entry &entry : entries) {
        if (entry.quitter)
            m_relay.dropPlayer(entry.key);
        else if (entry.voiceOn)
            send(QStringLiteral("+sendMessagePY"), {entry.name, notice});
    }

    const bool owner = isOwner(pID);
    // The owner's voice state comes from m_voice and not from the player entries, so it has its
    // own test. An owner who quits gets no notice here; their voice is stopped instead.
    if (m_voice.ownerMicOn() && !owner)
        send(QStringLiteral("+sendMessagePY"), {m_host.ownerNickname(), notice});
    if (owner)
        m_voice.stopVoiceChatAudio(serverOwner);
}

// --- Friend requests on a player's behalf ---

void InternalCommands::friendRequest(const InternalCommand &command)
{
    const QVariantMap parameters = {{QStringLiteral("playerId"), command.field(1)},
                                    {QStringLiteral("ses"), command.field(2)},
                                    {QStringLiteral("s"), command.field(4)},
                                    {QStringLiteral("silent"), QStringLiteral("YES")}};
    const QString nickname = command.field(3);
    const QString target = command.field(4);
    m_host.sendPlayerRequest(
        QStringLiteral("add_friend"), parameters,
        [self = QPointer(this), nickname, target](const QString &data) {
            if (!self)
                return;
            // Text that is not JSON, or has no status, gives an undefined value here and so ends
            // without a message to anyone.
            const QJsonValue status = QJsonDocument::fromJson(data.toUtf8()).object().value(
                QStringLiteral("status"));
            if (!status.isString())
                return;
            const QString text = status.toString();
            const QString error = QStringLiteral("+sendErrorP");
            if (text == u"self")
                self->send(error, {nickname, QStringLiteral("Error : You can't add yourself as a friend!")});
            else if (text == u"blocked")
                self->send(error, {nickname, QStringLiteral("Error : Sorry %1 has blocked you from sending them friend requests!").arg(target)});
            else if (text == u"alreadyFriend")
                self->send(error, {nickname, QStringLiteral("Error : Sorry %1 is already your friend!").arg(target)});
            else if (text == u"existingRequest")
                self->send(error, {nickname, QStringLiteral("Error : Sorry you have already sent a request to %1.").arg(target)});
            else if (text.isEmpty())
                self->send(error, {nickname, QStringLiteral("Error : Sorry %1 is no longer signed into Google.").arg(target)});
            else {
                // Reached for every status not named above, so a new refusal from the account
                // server needs its own branch before this one.
                self->send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("Friend request sent to %1!").arg(target)});
                self->send(QStringLiteral("+sendMessagePY"), {target, QStringLiteral("%1 has sent you a Friend request. To accept type: /fa %1").arg(nickname)});
            }
        });
}

void InternalCommands::friendAccept(const InternalCommand &command)
{
    const QVariantMap parameters = {{QStringLiteral("playerId"), command.field(1)},
                                    {QStringLiteral("ses"), command.field(2)},
                                    {QStringLiteral("friendId"), command.field(5)},
                                    {QStringLiteral("silent"), QStringLiteral("YES")}};
    const QString nickname = command.field(3);
    const QString other = command.field(4);
    m_host.sendPlayerRequest(
        QStringLiteral("accept_fr"), parameters,
        [self = QPointer(this), nickname, other](const QString &data) {
            if (!self)
                return;
            const QString error = QStringLiteral("+sendErrorP");
            // This reply is compared as bare text, not read as JSON like the add_friend one.
            // Anything but these two words runs the last branch and counts as accepted.
            if (data == u"blocked")
                self->send(error, {nickname, QStringLiteral("Error : Sorry %1 has blocked you from sending them friend requests!").arg(other)});
            else if (data == u"expired")
                self->send(error, {nickname, QStringLiteral("Error : Sorry %1 hasn't sent you a friend request. To send them one type: /fr %1").arg(other)});
            else {
                self->send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("%1 is now your friend!").arg(other)});
                self->send(QStringLiteral("+sendMessagePY"), {other, QStringLiteral("%1 has accepted your friend request!").arg(nickname)});
            }
        });
}

// --- Voice chat switches ---

void InternalCommands::voiceSwitch(const InternalCommand &command)
{
    const QString &state = command.field(1);
    const bool on = state == u"ON";
    if (!on && state != u"OFF")
        return;
    const QString &pID = command.field(2);
    const QString &nickname = command.field(3);
    // The owner is sorted out before the player lookup, because that voice belongs to m_voice and
    // depends on the device's microphone permission instead of fields 4 and 5.
    if (isOwner(pID)) {
        on ? ownerVoiceOn(nickname) : ownerVoiceOff(nickname);
        return;
    }
    const auto player = m_relay.getPlayerBySRVpID(pID);
    if (!player)
        return;
    on ? playerVoiceOn(*player, command) : playerVoiceOff(*player, nickname);
}

void InternalCommands::ownerVoiceOn(const QString &nickname)
{
    if (m_voice.ownerMicOn()) {
        send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("Your Voice Chat is already ON.")});
        return;
    }
    // The answer may come on any thread; the switch-on goes on on the main thread, where the
    // set-up job is queued ahead of the start job. An answer given after the owner's voice was
    // stopped (the owner's game quit, hosting or the run ended) belongs to nobody any more.
    m_host.requestMicrophonePermission(
        [self = QPointer(this), nickname, generation = m_voice.ownerVoiceGeneration()](
            platform::MicrophoneAccess access) {
            // self is copied here and tested only inside the posted job; a test on the answering
            // thread could pass and the object still be gone when the job runs.
            platform::postToMain([self, nickname, generation, access] {
                if (self && self->m_voice.ownerVoiceGeneration() == generation)
                    self->finishOwnerVoiceOn(nickname, access);
            });
        });
}

void InternalCommands::finishOwnerVoiceOn(const QString &nickname,
                                          platform::MicrophoneAccess access)
{
    // Every access but Refused goes on, so a device without an input still gets voice switched on,
    // with the second argument of startVoiceChatAudio false.
    if (access == platform::MicrophoneAccess::Refused) {
        send(QStringLiteral("+sendErrorP"), {nickname, QStringLiteral("Error : Vesk Varnoquill requires access to your device's Microphone for Voice Chat. Go to your device settings (Settings -> Privacy -> Microphone) and enable the Microphone option for Vesk Varnoquill.")});
        return;
    }
    m_voice.initializeAudio();
    // An input that appeared after the check found none was never allowed: it stays closed.
    m_voice.startVoiceChatAudio(serverOwner, access == platform::MicrophoneAccess::Granted);
    send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("Your Voice Chat is now ON.")});
    tellVoicePlayers(QStringLiteral("%1 is now Voice Chatting.").arg(nickname));
}

void InternalCommands::ownerVoiceOff(const QString &nickname)
{
    if (!m_voice.ownerMicOn()) {
        send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("Your Voice Chat is already OFF.")});
        return;
    }
    m_voice.stopVoiceChatAudio(serverOwner);
    send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("Your Voice Chat is now OFF.")});
    tellVoicePlayers(QStringLiteral("%1 stopped Voice Chatting.").arg(nickname));
}

// Four cases, tested in this order: already on, allowed at once because field 5 is YES, already
// asked, and a first request. As YES is tested before voiceRequested, a player with an open
// request whose next command carries YES is switched on, and switchOn clears the request.
void InternalCommands::playerVoiceOn(MCPlayer &player, const InternalCommand &command)
{
    const QString &nickname = command.field(3);
    const QString &permission = command.field(4);
    if (player.voiceOn) {
        send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("Your Voice Chat is already ON.")});
    } else if (command.field(5) == u"YES") {
        switchOn(player);
        send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("Your Voice Chat is now ON.")});
        // The player has voiceOn set by now and would be told about themselves too, so their pID
        // is left out.
        tellVoicePlayers(QStringLiteral("%1 is now Voice Chatting.").arg(nickname), player.pID());
        sendVoiceNotice(player.pID(), RelayPacketType::VoiceOn);
    } else if (player.voiceRequested) {
        send(QStringLiteral("+sendErrorP"), {nickname, QStringLiteral("ERROR : You have already requested Voice Chat. Wait for a user with permission (%1) to accept.").arg(permission)});
    } else {
        // Stays set until switchOn, a decline or a cancellation clears it, which is what turns a
        // repeated request into the error above.
        player.voiceRequested = true;
        player.voiceStatus = QStringLiteral("Requested");
        send(QStringLiteral("+sendMessageUserWithPerm"), {QStringLiteral("va"), QStringLiteral("%1 is requesting Voice Chat. Type /va %1 to accept, Use /vd %1 to decline, or /vl to see all Voice Chat status. (Ignore this request to prevent further requests from %1).").arg(nickname)});
        send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("A Voice Chat request has been sent. Wait for a user with permission (%1) to accept.").arg(permission)});
    }
}

void InternalCommands::playerVoiceOff(MCPlayer &player, const QString &nickname)
{
    if (player.voiceOn) {
        // Cleared before tellVoicePlayers runs, which picks players by voiceOn, so this player is
        // skipped without naming the pID.
        player.voiceOn = false;
        player.voiceStatus = QStringLiteral("Off");
        send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("Your Voice Chat is now OFF.")});
        tellVoicePlayers(QStringLiteral("%1 stopped Voice Chatting.").arg(nickname));
        // No such notice goes out for a cancelled request below, as none was sent when the request
        // was made.
        sendVoiceNotice(player.pID(), RelayPacketType::VoiceOff);
    } else if (player.voiceRequested) {
        player.voiceRequested = false;
        player.voiceStatus = QStringLiteral("Off");
        send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("Your Voice Chat request has been cancelled.")});
        send(QStringLiteral("+sendMessageUserWithPerm"), {QStringLiteral("va"), QStringLiteral("%1 cancelled their Voice Chat request.").arg(nickname)});
    } else {
        send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("Your Voice Chat is already OFF.")});
    }
}

void InternalCommands::voiceAccept(const InternalCommand &command)
{
    const QString &accepter = command.field(1);
    const QString &nickname = command.field(3);
    const auto player = m_relay.getPlayerBySRVpID(command.field(2));
    if (!player)
        return;
    // A second accept for the same player ends here too, because switchOn clears voiceRequested.
    if (!player->voiceRequested) {
        send(QStringLiteral("+sendErrorP"), {accepter, QStringLiteral("Error : %1 has not requested Voice Chat. Type /vl to see all player's Voice Chat status.").arg(nickname)});
        return;
    }
    switchOn(*player);
    send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("Your Voice Chat is now ON.")});
    send(QStringLiteral("+sendMessageP"), {accepter, QStringLiteral("%1 is now Voice Chatting.").arg(nickname)});
    tellVoicePlayers(QStringLiteral("%1 is now Voice Chatting.").arg(nickname), player->pID());
    sendVoiceNotice(player->pID(), RelayPacketType::VoiceOn);
}

void InternalCommands::voiceDecline(const InternalCommand &command)
{
    const QString &decliner = command.field(1);
    const QString &nickname = command.field(3);
    const QString &reason = command.field(4);
    const QString declinerName = decliner.isEmpty() ? QStringLiteral("the server admin") : decliner;
    const auto player = m_relay.getPlayerBySRVpID(command.field(2));
    if (!player)
        return;
    // arg with several texts fills them in one pass, so a "%2" typed in a reason stays as typed.
    // For "declined", Ann and the reason "noise" it gives "Your Voice Chat was declined by Ann,
    // Reason: noise".
    const auto byWhom = [&](const QString &what) {
        return reason.isEmpty()
                   ? QStringLiteral("Your Voice Chat was %1 by %2.").arg(what, declinerName)
                   : QStringLiteral("Your Voice Chat was %1 by %2, Reason: %3").arg(what, declinerName, reason);
    };
    // The same command ends a running voice chat or turns down a request; the flags decide which,
    // and a player with neither set leads to the error.
    if (player->voiceOn) {
        player->voiceOn = false;
        player->voiceRequested = false;
        player->voiceStatus = QStringLiteral("Off");
        send(QStringLiteral("+sendMessagePY"), {nickname, byWhom(QStringLiteral("turned off"))});
        send(QStringLiteral("+sendMessageP"), {decliner, QStringLiteral("%1 stopped Voice Chatting.").arg(nickname)});
        tellVoicePlayers(QStringLiteral("%1 stopped Voice Chatting.").arg(nickname));
    } else if (player->voiceRequested) {
        player->voiceRequested = false;
        player->voiceOn = false;
        player->voiceStatus = QStringLiteral("Off");
        send(QStringLiteral("+sendMessagePY"), {nickname, byWhom(QStringLiteral("declined"))});
        send(QStringLiteral("+sendMessageUserWithPerm"), {QStringLiteral("vd"), QStringLiteral("Voice Chat request from %1 has been declined. NOTE: %1 may request Voice Chat again, ignore the request to prevent further requests.").arg(nickname)});
    } else {
        send(QStringLiteral("+sendErrorP"), {decliner, QStringLiteral("Error : %1 has not requested Voice Chat, nor is Voice Chatting. Type /vl to see all player's Voice Chat status.").arg(nickname)});
    }
}

void InternalCommands::voiceList(const InternalCommand &command)
{
    QString on, requested, off;
    m_relay.srvPlayers().forEach([&](const QString &, const MCPlayer &player) {
        // Sorted by the status text, which must match the words written by the other handlers; a
        // player with any other status is left out of all three lists.
        QString *list = player.voiceStatus == u"On"          ? &on
                        : player.voiceStatus == u"Requested" ? &requested
                        : player.voiceStatus == u"Off"       ? &off
                                                             : nullptr;
        // Each name is added with a blank on both sides, so an empty list with Ann gives " ann ",
        // and Bob after that gives " ann  bob ".
        if (list)
            *list = QStringLiteral("%1 %2 ").arg(*list, player.shownName().toLower());
    });
    send(QStringLiteral("+vlresponse"), {command.field(1), on, requested, off});
}

void InternalCommands::voiceVolume(const InternalCommand &command)
{
    // Text without a leading number does not fail: "abc" reads as 0 and "40x" as 40.
    const qint64 volume = leadingInteger(command.field(1));
    const QString &pID = command.field(2);
    const QString &nickname = command.field(3);
    // Keeps the lowest eight bits: 300 is 0x12C and becomes 0x2C, or 44, and -1 becomes 255.
    const auto lowBits = std::uint8_t(quint64(volume) & 0xff);
    bool set = false;
    if (isOwner(pID)) {
        if ((set = m_voice.ownerMicOn()))
            m_voice.setOwnerVoiceVolume(lowBits);
    } else if (const auto player = m_relay.getPlayerBySRVpID(pID); player && player->voiceOn) {
        player->voice.setVolume(std::int8_t(lowBits));
        set = true;
    }
    if (set)
        send(QStringLiteral("+sendMessageP"), {nickname, QStringLiteral("Voice Volume set to %1").arg(volume)});
    else
        send(QStringLiteral("+sendErrorP"), {nickname, QStringLiteral("Error : You can only set the voice volume when your Voice Chat is ON.")});
}

// --- Helpers ---

bool InternalCommands::isOwner(const QString &pID)
{
    // With nobody signed in there is no owner, so a pID is then looked up among the relay players.
    const auto userId = m_host.ownerUserId();
    return userId && pID == *userId;
}

void InternalCommands::switchOn(MCPlayer &player)
{
    player.voice.forgetRing();
    player.voiceOn = true;
    // playerVoiceOff clears only voiceOn when voice is on and relies on the request being cleared
    // here; otherwise a player who turned voice off would still seem to have a request open.
    player.voiceRequested = false;
    player.voiceStatus = QStringLiteral("On");
}

void InternalCommands::tellVoicePlayers(const QString &text, const std::optional<QString> &exceptPID)
{
    QStringList nicknames;
    m_relay.srvPlayers().forEach([&](const QString &, const MCPlayer &player) {
        // Without an exception exceptPID is empty, and a QString compares unequal to an empty
        // optional, so nobody is left out.
        if (player.voiceOn && player.pID() != exceptPID)
            nicknames << player.shownName();
    });
    for (const QString &name : nicknames)
        send(QStringLiteral("+sendMessagePY"), {name, text});
}

void InternalCommands::sendVoiceNotice(const QString &pID, RelayPacketType type)
{
    const QByteArray payload(1, '\0');
    // The lambda holds its own copies because two of its three runs come after this method has
    // returned.
    const auto notice = [this, pID, type, payload] { m_relay.sendtoSRV(pID, payload, type); };
    notice();
    // Both delays count from now, not from each other. Passing this as context drops the repeats
    // if the object is destroyed first.
    QTimer::singleShot(m_timings.firstRepeat, this, notice);
    QTimer::singleShot(m_timings.secondRepeat, this, notice);
}

void InternalCommands::send(const QString &kind, const QStringList &fields)
{
    // Every field ends with a bar, the last too: the kind "+sendMessagePY" with the fields "Ann"
    // and "Hi" gives "+sendMessagePY|Ann|Hi|".
    QString message = kind + u'|';
    for (const QString &field : fields)
        message += field + u'|';
    m_host.sendScriptMessage(message);
}

} // namespace vq::online
