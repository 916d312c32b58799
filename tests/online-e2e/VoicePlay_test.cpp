#include "online/VoiceHub.h"
#include "platform/AlertPresenter.h"
#include "platform/ThreadedVoiceUnit.h"
#include "platform/VoiceDevice.h"
#include "tests/online-e2e/RemotePlayFixture.h"

#include <QTimer>

#include <memory>

namespace vq::online::e2e {
namespace {

constexpr int frameSamples = 320;

class ServerStartedHost : public VoiceHubHost
{
public:
    bool serverStarted() override { return true; }
    void restartKeepAlivePlayer() override {}
};

QByteArray constantFrame(qint16 value)
{
    QByteArray frame(frameSamples * 2, Qt::Uninitialized);
    for (int n = 0; n < frameSamples; ++n) {
        frame[2 * n] = char(value & 0xff);
        frame[2 * n + 1] = char((value >> 8) & 0xff);
    }
    return frame;
}

// A remote player who keeps talking: one frame every 20 ms, every sample the same.
class Talker
{
public:
    Talker(standin::GameClient &client, qint16 level)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
                         [&client, frame = constantFrame(level), this] {
                             client.sendVoiceFrame(m_number++, frame);
                         });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
    std::uint8_t m_number = 0;
};

// The sample program, the relay and the account service, with the host's internal commands
// and its voice hub over a sound device without hardware.
class VoicePlayTest : public RemotePlayTest
{
protected:
    void SetUp() override
    {
        RemotePlayTest::SetUp();
        if (HasFatalFailure())
            return;
        hosting.setVoice(&voice);
        session.setVoiceFrameReceiver(&voice);
        // The output routing's part: the program's "+" lines are internal commands.
        QObject::connect(&launcher, &host::ServerLauncher::serverOutput, &commands,
                         [this](const QString &chunk) {
                             if (chunk.startsWith(QLatin1Char('+')))
                                 commands.runInternalCommand(chunk);
                         });
        hosting.worldStart();
        server = waitForListing();
        ASSERT_NE(server, nullptr);
    }

    void TearDown() override
    {
        voice.waitForAudioJobs();
        RemotePlayTest::TearDown();
    }

    // A player who joins through the relay; the owner's own game client joins as the server owner.
    std::unique_ptr<standin::GameClient> joinAs(const QString &playerId, const QString &nickname)
    {
        auto client = std::make_unique<standin::GameClient>(account.signIn(playerId, nickname),
                                                            "127.0.0.1", server->joinPort(), remoteHost);
        client->join();
        client->sendConnectionStart();
        const QString who = playerId == ownClientPlayerId(owner) ? QStringLiteral("Server owner")
                                                                 : QStringLiteral("Player");
        EXPECT_TRUE(waitForOutput(QStringLiteral("%1 %2 (%3) joined").arg(who, nickname, playerId)));
        EXPECT_TRUE(waitForReply(*client, 0x06, 0));
        return client;
    }

    // A player who joins through the relay, then plays on the direct path alone: the relayed
    // entry, which never starts its connection, is dropped.
    std::unique_ptr<standin::GameClient> joinDirectlyAs(const QString &playerId, const QString &nickname)
    {
        auto client = std::make_unique<standin::GameClient>(account.signIn(playerId, nickname),
                                                            "127.0.0.1", server->joinPort(), remoteHost);
        const QString removed = QStringLiteral("was removed by the host");
        const qsizetype removals = output.count(removed);
        client->join();
        EXPECT_TRUE(waitForOutput(QStringLiteral("Player %1 (%2) joined").arg(nickname, playerId)));
        client->askToGoDirect();
        EXPECT_TRUE(QTest::qWaitFor([&] { return client->isDirect(); }, waitMs));
        client->sendConnectionStart();
        EXPECT_TRUE(waitForReply(*client, 0x06, 0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return output.count(removed) > removals; }, waitMs));
        const auto entry = session.getPlayerBySRVpID(playerId);
        EXPECT_TRUE(entry && entry->UDPhole() && entry->srvClientNick() == nickname);
        return client;
    }

    static testing::AssertionResult waitToHear(const standin::GameClient &client, const QString &text)
    {
        if (QTest::qWaitFor([&] { return client.heard(text); }, waitMs))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "heard only:\n"
                                           << client.chatLines().join(u'\n').toStdString();
    }

    static qsizetype countOf(const standin::GameClient &client, RelayPacketType type)
    {
        return std::ranges::count(client.voice(), type, &standin::GameClient::Voice::type);
    }

    // A frame of the hub came, after the first `from` voice datagrams, whose every sample is `level`.
    static bool receivedFrameOf(const standin::GameClient &client, qint16 level, qsizetype from = 0)
    {
        return std::ranges::any_of(client.voice().sliced(from), [level](const standin::GameClient::Voice &voice) {
            return voice.type == RelayPacketType::VoiceFrame && voice.payload.size() > 1
                && voice.payload.sliced(1) == constantFrame(level);
        });
    }

    // Both talk until each hears the other anew: the first in the table at 1000 hears 1500,
    // the other at 2000 hears 500.
    static bool hearEachOther(standin::GameClient &first, standin::GameClient &other)
    {
        const qsizetype firstHeard = first.voice().size();
        const qsizetype otherHeard = other.voice().size();
        const Talker firstTalks(first, 1000);
        const Talker otherTalks(other, 2000);
        return QTest::qWaitFor([&] {
            return receivedFrameOf(first, 1500, firstHeard) && receivedFrameOf(other, 500, otherHeard);
        }, waitMs);
    }

    // The microphone's consent alert, once it is open; none when it does not open in time.
    static platform::Alert *consentAlert()
    {
        const QString consent = QStringLiteral("\"Vesk Varnoquill\" Would Like to Access the Microphone");
        QTest::qWaitFor([&] { return platform::AlertPresenter::instance().findAlert(consent); }, waitMs);
        return platform::AlertPresenter::instance().findAlert(consent);
    }

    // The owner switches voice on, allowing the microphone when asked, and the unit's start
    // job has run.
    void ownerSwitchesVoiceOn(bool asked)
    {
        controller.type(QStringLiteral("v on"));
        if (asked) {
            platform::Alert *consent = consentAlert();
            ASSERT_NE(consent, nullptr);
            consent->clickButton(1);
        }
        // The unit is set up on its own queue after the answer; "v off" before that finds it off.
        ASSERT_TRUE(QTest::qWaitFor([this] { return voice.ownerMicOn(); }, waitMs));
        voice.waitForAudioJobs();
    }

    // The owner switches voice on once, which sets the voice unit up, and off again: the hub
    // then serves the players alone and the device plays silence. A machine with an audio
    // input asks the owner for the microphone first.
    void ownerVoiceOnThenOff()
    {
        ownerSwitchesVoiceOn(controller.hasAudioInput);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitForOutput("To Owner: Your Voice Chat is now ON."));
        controller.type(QStringLiteral("v off"));
        ASSERT_TRUE(waitForOutput("To Owner: Your Voice Chat is now OFF."));
    }

    // The player joins the group that talks without asking and switches voice on.
    void talksWithoutAsking(standin::GameClient &player, const QString &nickname)
    {
        controller.type(QStringLiteral("sp %1 voice").arg(nickname));
        ASSERT_TRUE(waitForOutput(QStringLiteral("%1 now has the permission group voice").arg(nickname)));
        player.say(QStringLiteral("/v on"));
        ASSERT_TRUE(waitToHear(player, "Your Voice Chat is now ON."));
    }

    std::shared_ptr<platform::FakeVoiceDevice::Shared> device =
        std::make_shared<platform::FakeVoiceDevice::Shared>();
    ServerStartedHost voiceHost;
    VoiceHub voice{voiceHost, session, std::make_unique<platform::ThreadedVoiceUnit>([shared = device] {
                       return std::make_unique<platform::FakeVoiceDevice>(shared);
                   })};
    InternalCommands commands{controller, session, voice};
    standin::RelayedServer *server = nullptr;
};

TEST_F(VoicePlayTest, PlayersTalkThroughTheHubOnceVoiceIsRequestedAndAccepted)
{
    ownerVoiceOnThenOff();
    const auto alex = joinAs("p7", "Alex");
    const auto blair = joinAs("p8", "Blair");

    alex->say(QStringLiteral("/v on"));
    ASSERT_TRUE(waitToHear(*alex, "A Voice Chat request has been sent."));
    ASSERT_TRUE(waitToHear(*blair, "Alex is requesting Voice Chat. Type /va Alex to accept"));
    blair->say(QStringLiteral("/va Alex"));
    ASSERT_TRUE(waitToHear(*alex, "Your Voice Chat is now ON."));
    ASSERT_TRUE(waitToHear(*blair, "Alex is now Voice Chatting."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return countOf(*alex, RelayPacketType::VoiceOn) == 3; }, waitMs));

    talksWithoutAsking(*blair, QStringLiteral("Blair"));
    ASSERT_TRUE(waitToHear(*alex, "Blair is now Voice Chatting."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return countOf(*blair, RelayPacketType::VoiceOn) == 3; }, waitMs));

    {
        // Alex, first in the table, hears twice the mix less half of itself:
        // 2 × (1000 + 250 − 500); Blair hears 2 × (1000 + 250 − 1000), half of Alex.
        const Talker alexTalks(*alex, 1000);
        const Talker blairTalks(*blair, 2000);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return receivedFrameOf(*alex, 1500) && receivedFrameOf(*blair, 500); }, waitMs));
        const QByteArray played = device->played();
        EXPECT_FALSE(played.isEmpty());
        EXPECT_EQ(played.count('\0'), played.size()); // the owner's voice is off
    }

    // Quiet again, so that no answer is lost among the frames of a busy machine.
    alex->say(QStringLiteral("/vl"));
    ASSERT_TRUE(waitToHear(*alex, "Voice Chat on: [ alex  blair ], requested: [], off: []"));
}

TEST_F(VoicePlayTest, OnAHostWithoutSoundPlayersTalkThroughTheHubAlsoOnTheDirectPath)
{
    // Neither an input nor an output device, and no one grants the microphone by hand.
    device->openFails = true;
    controller.hasAudioInput = false;
    ownerVoiceOnThenOff();
    const auto alex = joinDirectlyAs("p7", "Alex");
    const auto blair = joinAs("p8", "Blair");
    talksWithoutAsking(*alex, QStringLiteral("Alex"));
    talksWithoutAsking(*blair, QStringLiteral("Blair"));

    ASSERT_TRUE(hearEachOther(*alex, *blair)); // as through the relay
    EXPECT_GE(device->openCount(), 1);
    EXPECT_TRUE(device->played().isEmpty());

    alex->say(QStringLiteral("/vl"));
    ASSERT_TRUE(waitToHear(*alex, "Voice Chat on: [ alex  blair ], requested: [], off: []"));
}

TEST_F(VoicePlayTest, APlayerThatQuitsAndJoinsAgainUnderAnotherNicknameIsAnnouncedAndHeardUnderIt)
{
    ownerVoiceOnThenOff();
    const auto blair = joinAs("p8", "Blair");
    talksWithoutAsking(*blair, QStringLiteral("Blair"));
    const struct
    {
        const char *path;
        bool direct;
        QString pID;
        QString nickname;
        QString newNickname;
    } cases[] = {
        {"through the relay", false, "p6", "Alex", "Drew"},
        {"on the direct path", true, "p7", "Casey", "Eli"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const auto join = [&](const QString &nickname) {
            return c.direct ? joinDirectlyAs(c.pID, nickname) : joinAs(c.pID, nickname);
        };
        const auto first = join(c.nickname);
        talksWithoutAsking(*first, c.nickname);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(hearEachOther(*blair, *first));
        first->quit();
        ASSERT_TRUE(waitToHear(*blair, c.nickname + " quit so stopped Voice Chatting."));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !session.getPlayerBySRVpID(c.pID); }, waitMs));

        const auto again = join(c.newNickname);
        const auto entry = session.getPlayerBySRVpID(c.pID);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->srvClientNick(), c.newNickname);
        EXPECT_EQ(output.count(QStringLiteral("Player %1 (%2) joined from port %3")
                                   .arg(c.newNickname, c.pID)
                                   .arg(entry->localPort())),
                  1);
        EXPECT_TRUE(controller.warnings.isEmpty()) << controller.warnings.join(u'\n').toStdString();
        const qsizetype toTheOldClient = first->received().size() + first->voice().size();
        talksWithoutAsking(*again, c.newNickname);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(hearEachOther(*blair, *again));
        EXPECT_EQ(first->received().size() + first->voice().size(), toTheOldClient);

        // Blair alone again for the next case.
        again->quit();
        ASSERT_TRUE(waitToHear(*blair, c.newNickname + " quit so stopped Voice Chatting."));
    }
}

TEST_F(VoicePlayTest, HostingEndTurnsTheOwnersVoiceOffWhateverTheSessionsState)
{
    ownerVoiceOnThenOff(); // the owner allows the microphone once
    ASSERT_FALSE(HasFatalFailure());
    relay.ban(owner);
    enum class Session { StoppedByABan, NeverStarted };
    const struct
    {
        const char *name;
        Session session;
        void (HostingRegistration::*hostingEnd)();
    } cases[] = {
        {"banned, then stopped", Session::StoppedByABan, &HostingRegistration::worldEnd},
        {"banned, then crashed", Session::StoppedByABan, &HostingRegistration::serverStopped},
        {"listing refused, then stopped", Session::NeverStarted, &HostingRegistration::worldEnd},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        controller.refusedRequests.clear();
        if (c.session == Session::NeverStarted)
            controller.refusedRequests << QStringLiteral("insertServer");
        hosting.worldStart();
        if (c.session == Session::StoppedByABan) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return hosting.state() == HostingRegistration::State::Listed; }, waitMs));
            hosting.hostingHTMLRefresh();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return hosting.state() == HostingRegistration::State::Off; }, waitMs));
        }
        ASSERT_FALSE(voice.voiceStarted());

        ownerSwitchesVoiceOn(false);
        ASSERT_TRUE(device->inputOpen());
        (hosting.*c.hostingEnd)();
        voice.waitForAudioJobs();
        EXPECT_FALSE(device->inputOpen());
        EXPECT_FALSE(voice.ownerMicOn());
    }
}

TEST_F(VoicePlayTest, AMicrophoneAllowedAfterTheOwnersVoiceEndedOpensNothing)
{
    enum class End { None, OwnersQuit, RunEnd };
    // In this order, each on the hosting the one before left: the owner's game joins while the
    // first listing stands, and the ban stays.
    const struct
    {
        const char *name;
        End end;
        bool banned;
    } cases[] = {
        {"answered while the server runs", End::None, false},
        {"the owner's game quits", End::OwnersQuit, false},
        {"the run ends without a ban reply (a crash)", End::RunEnd, false},
        {"the run ends after a ban reply", End::RunEnd, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        controller.forgetMicrophoneAnswer();
        if (c.banned) {
            hosting.worldStart();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return hosting.state() == HostingRegistration::State::Listed; }, waitMs));
            relay.ban(owner);
            hosting.hostingHTMLRefresh();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return hosting.state() == HostingRegistration::State::Off; }, waitMs));
        }

        std::unique_ptr<standin::GameClient> ownersGame;
        if (c.end == End::OwnersQuit) {
            ownersGame = joinAs(ownClientPlayerId(owner), ownerName);
            ownersGame->say(QStringLiteral("/v on"));
        } else {
            controller.type(QStringLiteral("v on"));
        }
        platform::Alert *consent = consentAlert();
        ASSERT_NE(consent, nullptr);
        if (c.end == End::OwnersQuit) {
            ownersGame->quit();
            ASSERT_TRUE(waitForOutput(QStringLiteral("+quit|%1|%2|").arg(owner, ownerName)));
        } else if (c.end == End::RunEnd) {
            hosting.serverStopped();
        }
        consent->clickButton(1);
        QCoreApplication::sendPostedEvents(); // the answer goes on on the main thread
        voice.waitForAudioJobs();

        const bool on = c.end == End::None;
        EXPECT_EQ(device->inputOpen(), on);
        EXPECT_EQ(voice.ownerMicOn(), on);
        if (on)
            EXPECT_TRUE(waitForOutput("To Owner: Your Voice Chat is now ON."));

        voice.vc_stop(); // off again for the next case, whatever this one left
        voice.waitForAudioJobs();
    }
}

TEST_F(VoicePlayTest, AnInputThatAppearedAfterTheMicrophoneCheckFoundNoneStaysClosed)
{
    // The check finds no input and grants without asking, yet the device has one by the time
    // the unit opens it.
    controller.hasAudioInput = false;
    ownerSwitchesVoiceOn(false);
    EXPECT_EQ(device->openCount(), 1);
    EXPECT_FALSE(device->inputOpen());
}

TEST_F(VoicePlayTest, FriendRequestsReachTheFriendsAndAQuitRemovesThePlayer)
{
    const auto alex = joinAs("p7", "Alex");
    const auto blair = joinAs("p8", "Blair");

    // A "|" would let a player pose as another in the host's command.
    alex->say(QStringLiteral("/fr Blair|p9|ses9|Casey"));
    ASSERT_TRUE(waitToHear(*alex, "A name or text cannot hold \"|\" or a line break."));
    alex->say(QStringLiteral("/fr Blair"));
    ASSERT_TRUE(waitToHear(*alex, "Friend request sent to Blair!"));
    ASSERT_TRUE(waitToHear(*blair, "Alex has sent you a Friend request. To accept type: /fa Alex"));
    EXPECT_TRUE(account.friends().hasRequest("p7", "p8"));
    blair->say(QStringLiteral("/fa Alex"));
    ASSERT_TRUE(waitToHear(*alex, "Blair has accepted your friend request!"));
    ASSERT_TRUE(waitToHear(*blair, "Alex is now your friend!"));
    EXPECT_TRUE(account.friends().areFriends("p7", "p8"));

    talksWithoutAsking(*blair, QStringLiteral("Blair"));
    alex->quit();
    ASSERT_TRUE(waitToHear(*blair, "Alex quit so stopped Voice Chatting."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.getPlayerBySRVpID("p7"); }, waitMs));
    EXPECT_EQ(session.srvPlayers().size(), 1u);
    EXPECT_FALSE(output.contains("+removePlayer")); // the program knows already
}

} // namespace
} // namespace vq::online::e2e
