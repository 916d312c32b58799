/*
 * Feeds InternalCommands text lines such as +v or +fr and checks what comes out, with fakes
 * standing in for the host, the relay and the owner's voice. The fixture's run() passes a line in;
 * the effects land in FakeHost (script messages, stops, requests), FakeRelay (packets, dropped
 * keys) and FakeVoice (audio calls), or in the MCPlayer objects a test holds on to. Messages pile
 * up in the host until takeMessages() empties them, which keeps the steps of one test apart.
 * Repeated voice notices arrive later, so a test that counts them has to let the Qt event loop
 * run.
 */
#include "online/InternalCommands.h"
#include "online/MCPlayer.h"
#include "online/RelayPlayers.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

using namespace vq::online;
using namespace std::chrono_literals;

namespace {

// Holds real MCPlayer objects in a real PlayerTable, so lookups and state changes by the commands
// are genuine, while packets and drops are only recorded.
class FakeRelay : public RelayPlayers
{
public:
    struct Sent
    {
        std::optional<QString> pID;
        QByteArray data;
        RelayPacketType type;
    };

    // Files the player under the key made from pID, host and port 60000, so one pID added with two
    // hosts gives two entries. Without a nickname setIdentity() is not called, and messages then
    // name the player by pID. The returned pointer lets a test preset or inspect the voice state.
    std::shared_ptr<MCPlayer> add(const QString &pID, const std::optional<QString> &nickname,
                                  const QString &host = QStringLiteral("203.0.113.7"))
    {
        const QString key = playerKey(pID, host, 60000);
        auto player = std::make_shared<MCPlayer>(key, pID, host, 60000, false,
                                                 MainThreadOwned<vq::platform::UdpSocket>(
                                                     new vq::platform::UdpSocket));
        if (nickname)
            player->setIdentity(*nickname, QStringLiteral("ses-") + pID);
        table.insert(key, player);
        return player;
    }

    PlayerTable<MCPlayer> &srvPlayers() override { return table; }
    // Gives only the first match, so a quit that must clear a pID held under two hosts can't rely
    // on a single call.
    std::shared_ptr<MCPlayer> getPlayerBySRVpID(const QString &pID) const override
    {
        return table.findFirst([&pID](const MCPlayer &player) { return player.pID() == pID; });
    }
    void sendtoSRV(const std::optional<QString> &pID, const QByteArray &data,
                   RelayPacketType type) override
    {
        sent.push_back({pID, data, type});
    }
    // Records a key only if the table still held it, so dropping an unknown key or the same key
    // twice leaves no second trace.
    void dropPlayer(const QString &key) override
    {
        if (const auto player = table.take(key))
            dropped << key;
    }

    PlayerTable<MCPlayer> table;
    std::vector<Sent> sent;
    QStringList dropped;
};

// Carries the microphone state from one command to the next: start and stop flip micOn, and
// ownerMicOn() reports it back, which is how a second +v|ON finds the voice already on.
class FakeVoice : public OwnerVoice
{
public:
    bool ownerMicOn() const override { return micOn; }
    void initializeAudio() override { calls << "initializeAudio"; }
    void startVoiceChatAudio(const QString &reason, bool) override
    {
        calls << "start:" + reason;
        micOn = true;
    }
    void stopVoiceChatAudio(const QString &reason) override
    {
        calls << "stop:" + reason;
        micOn = false;
    }
    void setOwnerVoiceVolume(std::uint8_t volume) override { ownerVolume = volume; }
    quint64 ownerVoiceGeneration() const override { return 0; }

    bool micOn = false;
    // Stays empty until a volume is set, so a refused command can be told apart from a volume of
    // 0.
    std::optional<std::uint8_t> ownerVolume;
    QStringList calls;
};

class FakeHost : public InternalCommandHost
{
public:
    std::optional<QString> ownerUserId() override { return userId; }
    QString ownerNickname() override { return QStringLiteral("Owner"); }
    void sendScriptMessage(const QString &message) override { messages << message; }
    void sendStop() override { ++stops; }
    // Records the request first, then runs onReply before returning, so the resulting messages are
    // there as soon as run() is back. With no reply set, onReply is never called.
    void sendPlayerRequest(const QString &name, const QVariantMap &parameters,
                           ReplyHandler onReply) override
    {
        requests.push_back({name, parameters});
        if (reply)
            onReply(*reply);
    }
    // Answers before returning, with whatever access the test has put in microphone, and counts
    // the calls so a test can prove that no needless prompt was made.
    void requestMicrophonePermission(
        std::function<void(vq::platform::MicrophoneAccess)> answer) override
    {
        ++permissionRequests;
        answer(microphone);
    }

    std::optional<QString> userId = QStringLiteral("owner-id");
    QStringList messages;
    int stops = 0;
    std::vector<std::pair<QString, QVariantMap>> requests;
    std::optional<QString> reply; // no completion when absent
    vq::platform::MicrophoneAccess microphone = vq::platform::MicrophoneAccess::Granted;
    int permissionRequests = 0;
};

class InternalCommandsTest : public ::testing::Test
{
protected:
    void run(const QString &line) { commands.runInternalCommand(line); }
    // Hands over the messages gathered so far and leaves the list empty, so each expectation
    // covers only what happened since the previous call.
    QStringList takeMessages() { return std::exchange(host.messages, {}); }
    QList<RelayPacketType> sentTypes() const
    {
        QList<RelayPacketType> types;
        for (const auto &sent : relay.sent)
            types << sent.type;
        return types;
    }
    // Runs events that are already queued, for command effects that are posted rather than done
    // within run().
    void settle() { QCoreApplication::processEvents(); }

    FakeHost host;
    FakeRelay relay;
    FakeVoice voice;
    // Must stay below the three fakes: members are built in declaration order and destroyed in
    // reverse, so the references passed here are valid for as long as commands exists. The
    // millisecond timings keep the follow-up notices far inside the five-second waits.
    InternalCommands commands{host, relay, voice, VoiceNoticeTimings{10ms, 20ms}};
};

} // namespace

TEST(InternalCommand, SplitsAtEveryBarAndKnowsEachKindsFieldCount)
{
    const auto command = InternalCommand::parse("+quit|p1|Nick|\n");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->kind, "+quit");
    EXPECT_EQ(command->fields, QStringList({"p1", "Nick", "\n"}));
    // field() counts from 1 after the kind, so field(2) is fields[1].
    EXPECT_EQ(command->field(2), "Nick");

    struct Case
    {
        const char *line;
        bool accepted;
    };
    // A closing bar yields one more, empty part. Each rejected line of a known kind is two parts
    // short of its accepted partner: "+quit|p1|N|" splits into four parts, "+quit|p1" into two.
    // The last three show that an unknown kind, a kind in the wrong case and a kind meant for
    // outgoing messages are refused however many fields they have.
    const Case cases[] = {
        {"+lname|W (Flat)|", true}, {"+lname", false},
        {"+quit|p1|N|", true},      {"+quit|p1", false},
        {"+fr|1|s|N|T|", true},     {"+fr|1|s|N", false},
        {"+fa|1|s|N|O|9|", true},   {"+fa|1|s|N|O", false},
        {"+v|ON|p|N|va|YES|", true}, {"+v|ON|p|N|va", false},
        {"+va|A|p|N|", true},       {"+va|A|p", false},
        {"+vd|D|p|N|R|", true},     {"+vd|D|p|N", false},
        {"+vl|N|", true},           {"+vl", false},
        {"+vv|7|p|N|", true},       {"+vv|7|p", false},
        {"+unknown|a|b|c|", false}, {"+V|ON|p|N|va|YES|", false},
        {"+sendMessageP|N|hi|", false},
    };
    for (const auto &[line, accepted] : cases)
        EXPECT_EQ(InternalCommand::parse(line).has_value(), accepted) << line;
}

TEST_F(InternalCommandsTest, AWorldWithoutATypeStopsTheServer)
{
    // What counts is at least one character after the opening bracket. "Lobby (" has none and
    // stops the server, while "Lobby (x" passes even without a closing bracket.
    const std::pair<const char *, int> cases[] = {
        {"+lname|Lobby (Flat)|", 0}, {"+lname|Lobby|", 1}, {"+lname|Lobby (|", 1},
        {"+lname|Lobby (x|", 0},     {"+lname||", 1},
    };
    for (const auto &[line, stops] : cases) {
        // Reset per case, so the count shows what this one line did.
        host.stops = 0;
        run(line);
        EXPECT_EQ(host.stops, stops) << line;
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(InternalCommandsTest, AQuitRemovesBothKeysOfThePlayerAndTellsEachVoicePlayerOnce)
{
    // The same pID from two hosts makes two table entries, and the quit has to find both.
    relay.add("p1", "Quitter");
    relay.add("p1", "Quitter", "198.51.100.2");
    relay.add("p2", "Alice")->voiceOn = true;
    relay.add("p3", "Bob");
    // Has no nickname, so the notice below is addressed to p4.
    relay.add("p4", std::nullopt)->voiceOn = true;
    voice.micOn = true;

    run("+quit|p1|Quitter|\n");

    // Five entries minus these two leave three. The keys come in the order the players were added.
    EXPECT_EQ(relay.dropped, QStringList({playerKey("p1", "203.0.113.7", 60000),
                                          playerKey("p1", "198.51.100.2", 60000)}));
    EXPECT_EQ(relay.table.size(), 3u);
    // Two entries were removed, yet each listener gets one notice. Bob gets none because his voice
    // is off; the owner is included because the microphone is on.
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessagePY|Alice|Quitter quit so stopped Voice Chatting.|",
                                           "+sendMessagePY|p4|Quitter quit so stopped Voice Chatting.|",
                                           "+sendMessagePY|Owner|Quitter quit so stopped Voice Chatting.|"}));
    // Another player's quit must leave the owner's own audio running.
    EXPECT_TRUE(voice.calls.isEmpty());
}

TEST_F(InternalCommandsTest, TheOwnersQuitStopsTheOwnersVoice)
{
    relay.add("p2", "Alice")->voiceOn = true;
    voice.micOn = true;
    // This pID equals host.userId, which makes it the owner's quit although the owner has no entry
    // in the relay table.
    run("+quit|owner-id|Owner|");
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessagePY|Alice|Owner quit so stopped Voice Chatting.|"}));
    EXPECT_EQ(voice.calls, QStringList({"stop:Server Owner"}));
}

TEST_F(InternalCommandsTest, FriendRequestsGoWithThePlayersOwnSessionAndAnswerByStatus)
{
    // The status picks the answer, and only "ok" also writes to the other player. A status that
    // isn't a string, a missing status and a reply that isn't JSON all end in silence.
    const std::pair<const char *, QStringList> cases[] = {
        {R"({"status":"self"})", {"+sendErrorP|Nick|Error : You can't add yourself as a friend!|"}},
        {R"({"status":"blocked"})", {"+sendErrorP|Nick|Error : Sorry Tom has blocked you from sending them friend requests!|"}},
        {R"({"status":"alreadyFriend"})", {"+sendErrorP|Nick|Error : Sorry Tom is already your friend!|"}},
        {R"({"status":"existingRequest"})", {"+sendErrorP|Nick|Error : Sorry you have already sent a request to Tom.|"}},
        {R"({"status":""})", {"+sendErrorP|Nick|Error : Sorry Tom is no longer signed into Google.|"}},
        {R"({"status":"ok"})", {"+sendMessageP|Nick|Friend request sent to Tom!|",
                                "+sendMessagePY|Tom|Nick has sent you a Friend request. To accept type: /fa Nick|"}},
        {R"({"status":7})", {}},
        {R"({"other":"ok"})", {}},
        {"not json", {}},
    };
    for (const auto &[reply, answers] : cases) {
        host.reply = QString::fromUtf8(reply);
        // No player was added to the relay, so the request and both names can come only from the
        // line itself. The trailing newline is a surplus field and changes nothing.
        run("+fr|42|S42|Nick|Tom|\n");
        EXPECT_EQ(takeMessages(), answers) << reply;
    }
    ASSERT_FALSE(host.requests.empty());
    EXPECT_EQ(host.requests.back().first, "add_friend");
    // The id and session are those of the asking player; the friend is passed by name, under "s".
    EXPECT_EQ(host.requests.back().second,
              QVariantMap({{"playerId", "42"}, {"ses", "S42"}, {"s", "Tom"}, {"silent", "YES"}}));

    host.reply.reset(); // a failed request has no completion
    run("+fr|42|S42|Nick|Tom|");
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(InternalCommandsTest, FriendAcceptancesAnswerByTheReplyText)
{
    // Unlike the +fr reply, this one is compared as plain text, not read as JSON.
    const std::pair<const char *, QStringList> cases[] = {
        {"blocked", {"+sendErrorP|Nick|Error : Sorry Tom has blocked you from sending them friend requests!|"}},
        {"expired", {"+sendErrorP|Nick|Error : Sorry Tom hasn't sent you a friend request. To send them one type: /fr Tom|"}},
        {"ok", {"+sendMessageP|Nick|Tom is now your friend!|", "+sendMessagePY|Tom|Nick has accepted your friend request!|"}},
    };
    for (const auto &[reply, answers] : cases) {
        host.reply = QString::fromUtf8(reply);
        run("+fa|42|S42|Nick|Tom|77|");
        EXPECT_EQ(takeMessages(), answers) << reply;
    }
    EXPECT_EQ(host.requests.back().first, "accept_fr");
    // The friend goes out as the id from the line's last field, 77; the name Tom serves only the
    // messages.
    EXPECT_EQ(host.requests.back().second,
              QVariantMap({{"playerId", "42"}, {"ses", "S42"}, {"friendId", "77"}, {"silent", "YES"}}));
}

TEST_F(InternalCommandsTest, APlayersVoiceGoesFromOffThroughRequestedToOnAndOff)
{
    const auto alice = relay.add("p1", "Alice");
    const auto bob = relay.add("p2", "Bob");
    // Bob's voice is on so that he receives the announcements about Alice.
    bob->voiceOn = true;
    bob->voiceStatus = "On";

    // The last field says whether the player may skip the request. With NO, Alice only becomes
    // "Requested", and holders of the permission named in the line (va) are asked.
    run("+v|ON|p1|Alice|va|NO|");
    EXPECT_EQ(alice->voiceStatus, "Requested");
    EXPECT_TRUE(alice->voiceRequested);
    EXPECT_EQ(takeMessages(), QStringList({
        "+sendMessageUserWithPerm|va|Alice is requesting Voice Chat. Type /va Alice to accept, Use /vd Alice to decline, or /vl to see all Voice Chat status. (Ignore this request to prevent further requests from Alice).|",
        "+sendMessageP|Alice|A Voice Chat request has been sent. Wait for a user with permission (va) to accept.|"}));

    run("+v|ON|p1|Alice|va|NO|");
    EXPECT_EQ(takeMessages(), QStringList({"+sendErrorP|Alice|ERROR : You have already requested Voice Chat. Wait for a user with permission (va) to accept.|"}));

    // A frame that arrives before the acceptance. The ring must be gone once voice is switched on,
    // so old sound can't play into the new session.
    alice->voice.receive(0, QByteArray(4, 'x'));
    run("+va|Mod|p1|Alice|");
    EXPECT_TRUE(alice->voiceOn);
    EXPECT_FALSE(alice->voiceRequested);
    EXPECT_EQ(alice->voiceStatus, "On");
    EXPECT_FALSE(alice->voice.hasRing());
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessageP|Alice|Your Voice Chat is now ON.|",
                                           "+sendMessageP|Mod|Alice is now Voice Chatting.|",
                                           "+sendMessagePY|Bob|Alice is now Voice Chatting.|"}));
    // Only the first of three notices goes out within run(); the wait below lets the timers send
    // the other two.
    EXPECT_EQ(sentTypes(), QList<RelayPacketType>({RelayPacketType::VoiceOn}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return relay.sent.size() == 3; }, 5000));
    EXPECT_EQ(sentTypes(), QList<RelayPacketType>(3, RelayPacketType::VoiceOn));
    for (const auto &sent : relay.sent) {
        EXPECT_EQ(sent.pID, "p1");
        // The notice carries a single zero byte as its data.
        EXPECT_EQ(sent.data, QByteArray(1, '\0'));
    }
    // Needed for the count further down: with three old packets left in, the first VoiceOff would
    // make four and the wait for exactly three would time out.
    relay.sent.clear();

    run("+v|ON|p1|Alice|va|NO|");
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessageP|Alice|Your Voice Chat is already ON.|"}));

    run("+v|OFF|p1|Alice|va|NO|");
    EXPECT_FALSE(alice->voiceOn);
    EXPECT_EQ(alice->voiceStatus, "Off");
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessageP|Alice|Your Voice Chat is now OFF.|",
                                           "+sendMessagePY|Bob|Alice stopped Voice Chatting.|"}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return relay.sent.size() == 3; }, 5000));
    EXPECT_EQ(sentTypes(), QList<RelayPacketType>(3, RelayPacketType::VoiceOff));

    run("+v|OFF|p1|Alice|va|NO|");
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessageP|Alice|Your Voice Chat is already OFF.|"}));
    // An unknown switch word and an unknown player are both dropped without any answer, not even
    // an error.
    run("+v|MAYBE|p1|Alice|va|YES|");
    run("+v|ON|nobody|X|va|YES|");
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(InternalCommandsTest, APlayerWhoMaySkipTheRequestIsOnAtOnceAndMayCancelARequest)
{
    const auto alice = relay.add("p1", "Alice");
    relay.add("p2", "Bob")->voiceOn = true;
    // With YES the voice goes straight to "On" and nobody is asked, so the permission holders get
    // no message.
    run("+v|ON|p1|Alice|va|YES|");
    EXPECT_EQ(alice->voiceStatus, "On");
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessageP|Alice|Your Voice Chat is now ON.|",
                                           "+sendMessagePY|Bob|Alice is now Voice Chatting.|"}));
    EXPECT_EQ(sentTypes(), QList<RelayPacketType>({RelayPacketType::VoiceOn}));

    const auto carol = relay.add("p3", "Carol");
    // An empty last field counts as not allowed to skip, so Carol is left waiting with a request.
    run("+v|ON|p3|Carol|va||");
    takeMessages();
    // Turning off while only requested cancels the request. The permission holders hear of it, but
    // Bob doesn't, since Carol was never on.
    run("+v|OFF|p3|Carol|va||");
    EXPECT_EQ(carol->voiceStatus, "Off");
    EXPECT_FALSE(carol->voiceRequested);
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessageP|Carol|Your Voice Chat request has been cancelled.|",
                                           "+sendMessageUserWithPerm|va|Carol cancelled their Voice Chat request.|"}));
}

TEST_F(InternalCommandsTest, DeclinesNameTheDeclinerOrTheServerAdminAndSendNoNotice)
{
    const auto alice = relay.add("p1", "Alice");
    const auto bob = relay.add("p2", "Bob");
    bob->voiceOn = true;

    // Set directly instead of through +v, so no VoiceOn packet is recorded and the empty
    // relay.sent below speaks for the decline alone.
    alice->voiceOn = true;
    run("+vd||p1|Alice||");
    EXPECT_FALSE(alice->voiceOn);
    EXPECT_EQ(alice->voiceStatus, "Off");
    // An empty decliner is worded as "the server admin" in the player's message, while the message
    // back to the decliner keeps the empty name.
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessagePY|Alice|Your Voice Chat was turned off by the server admin.|",
                                           "+sendMessageP||Alice stopped Voice Chatting.|",
                                           "+sendMessagePY|Bob|Alice stopped Voice Chatting.|"}));
    EXPECT_TRUE(relay.sent.empty());

    alice->voiceOn = true;
    run("+vd|Mod|p1|Alice|too loud|");
    EXPECT_EQ(takeMessages().first(), "+sendMessagePY|Alice|Your Voice Chat was turned off by Mod, Reason: too loud|");

    // With voice off and a request open, the same command declines the request: holders of vd are
    // told, and the voice listeners are not.
    alice->voiceRequested = true;
    alice->voiceStatus = "Requested";
    run("+vd|Mod|p1|Alice||");
    EXPECT_FALSE(alice->voiceRequested);
    EXPECT_EQ(alice->voiceStatus, "Off");
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessagePY|Alice|Your Voice Chat was declined by Mod.|",
                                           "+sendMessageUserWithPerm|vd|Voice Chat request from Alice has been declined. NOTE: Alice may request Voice Chat again, ignore the request to prevent further requests.|"}));
    // Only the flag is set and voiceStatus still reads "Off", which shows that the flag selects
    // the decline.
    alice->voiceRequested = true;
    run("+vd||p1|Alice|spam|");
    EXPECT_EQ(takeMessages().first(), "+sendMessagePY|Alice|Your Voice Chat was declined by the server admin, Reason: spam|");

    // Neither on nor requested any more, so the decliner gets an error. A pID that isn't in the
    // table, as further down, gets no answer at all.
    run("+vd|Mod|p1|Alice||");
    EXPECT_EQ(takeMessages(), QStringList({"+sendErrorP|Mod|Error : Alice has not requested Voice Chat, nor is Voice Chatting. Type /vl to see all player's Voice Chat status.|"}));
    run("+va|Mod|p1|Alice|");
    EXPECT_EQ(takeMessages(), QStringList({"+sendErrorP|Mod|Error : Alice has not requested Voice Chat. Type /vl to see all player's Voice Chat status.|"}));
    run("+vd|Mod|nobody|X||");
    run("+va|Mod|nobody|X|");
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_TRUE(relay.sent.empty());
}

TEST_F(InternalCommandsTest, TheVoiceListNamesEachPlayerInLowerCaseByStatus)
{
    run("+vl|Nick|");
    // Three empty groups, each closed by its own bar.
    EXPECT_EQ(takeMessages(), QStringList({"+vlresponse|Nick||||"}));

    // Sets only voiceStatus, since the list groups by that text: "On", then "Requested", then
    // everyone else.
    relay.add("p1", "Alice")->voiceStatus = "On";
    relay.add("p2", "BOB")->voiceStatus = "Requested";
    relay.add("p3", "Carol");
    relay.add("p4", "Dan")->voiceStatus = "On";
    relay.add("P5", std::nullopt);
    run("+vl|Nick|");
    // Each name is wrapped in a space on both sides, hence the two spaces between neighbours.
    // Players keep the order they were added in, and p5 is a pID in place of a missing nickname.
    EXPECT_EQ(takeMessages(), QStringList({"+vlresponse|Nick| alice  dan | bob | carol  p5 |"}));
}

TEST_F(InternalCommandsTest, VolumesStoreTheLowBitsAndAnswerTheIntegerAsRead)
{
    const auto alice = relay.add("p1", "Alice");
    run("+vv|10|p1|Alice|");
    EXPECT_EQ(takeMessages(), QStringList({"+sendErrorP|Alice|Error : You can only set the voice volume when your Voice Chat is ON.|"}));
    // An unknown player gets the same error, addressed with the name from the line.
    run("+vv|10|nobody|X|");
    EXPECT_EQ(takeMessages(), QStringList({"+sendErrorP|X|Error : You can only set the voice volume when your Voice Chat is ON.|"}));

    alice->voiceOn = true;
    // Stored and answered values part ways beyond 8 bits: 300 is 256 + 44, so 44 is stored while
    // the answer says 300. Reading stops at the first character that isn't part of a number, so "
    // 12abc" gives 12 and "loud" gives 0.
    const std::tuple<const char *, std::int8_t, const char *> cases[] = {
        {"6", 6, "6"}, {"7", 7, "7"}, {"8", 8, "8"}, {"0", 0, "0"}, {"10", 10, "10"},
        {"300", 44, "300"}, {"-1", -1, "-1"}, {" 12abc", 12, "12"}, {"loud", 0, "0"},
    };
    for (const auto &[text, stored, answered] : cases) {
        run(QStringLiteral("+vv|%1|p1|Alice|").arg(text));
        EXPECT_EQ(alice->voice.volume(), stored) << text;
        EXPECT_EQ(takeMessages(), QStringList({QStringLiteral("+sendMessageP|Alice|Voice Volume set to %1|").arg(answered)}));
    }

    run("+vv|300|owner-id|Owner|");
    EXPECT_EQ(takeMessages(), QStringList({"+sendErrorP|Owner|Error : You can only set the voice volume when your Voice Chat is ON.|"}));
    EXPECT_FALSE(voice.ownerVolume);
    voice.micOn = true;
    // The owner's volume goes to OwnerVoice instead of a player, cut to 8 bits in the same way,
    // and only while the microphone is on.
    run("+vv|300|owner-id|Owner|");
    EXPECT_EQ(voice.ownerVolume, 44);
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessageP|Owner|Voice Volume set to 300|"}));
}

TEST_F(InternalCommandsTest, TheOwnerSwitchesVoiceAfterTheMicrophonePermission)
{
    relay.add("p1", "Alice")->voiceOn = true;

    host.microphone = vq::platform::MicrophoneAccess::Refused;
    run("+v|ON|owner-id|Owner|va|YES|");
    settle();
    EXPECT_EQ(takeMessages(), QStringList({"+sendErrorP|Owner|Error : Vesk Varnoquill requires access to your device's Microphone for Voice Chat. Go to your device settings (Settings -> Privacy -> Microphone) and enable the Microphone option for Vesk Varnoquill.|"}));
    // A refusal must end the command before the audio is even initialized.
    EXPECT_TRUE(voice.calls.isEmpty());

    host.microphone = vq::platform::MicrophoneAccess::Granted;
    run("+v|ON|owner-id|Owner|va|YES|");
    settle();
    // The order matters here: audio is initialized before voice chat starts.
    EXPECT_EQ(voice.calls, QStringList({"initializeAudio", "start:Server Owner"}));
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessageP|Owner|Your Voice Chat is now ON.|",
                                           "+sendMessagePY|Alice|Owner is now Voice Chatting.|"}));
    // The owner is not a relay player, so no VoiceOn packet is sent.
    EXPECT_TRUE(relay.sent.empty());

    run("+v|ON|owner-id|Owner|va|YES|");
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessageP|Owner|Your Voice Chat is already ON.|"}));
    // One prompt for the refused try and one for the granted try; the "already ON" answer comes
    // without a third.
    EXPECT_EQ(host.permissionRequests, 2);

    run("+v|OFF|owner-id|Owner|va|YES|");
    EXPECT_EQ(voice.calls.last(), "stop:Server Owner");
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessageP|Owner|Your Voice Chat is now OFF.|",
                                           "+sendMessagePY|Alice|Owner stopped Voice Chatting.|"}));
    run("+v|OFF|owner-id|Owner|va|YES|");
    EXPECT_EQ(takeMessages(), QStringList({"+sendMessageP|Owner|Your Voice Chat is already OFF.|"}));

    host.userId.reset(); // signed out: no command is the owner's
    // The id is now looked up like any other player's, finds no entry and is ignored.
    run("+v|ON|owner-id|Owner|va|YES|");
    EXPECT_TRUE(takeMessages().isEmpty());
}
