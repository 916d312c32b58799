/*
 * Runs VoiceHub against fakes and checks the mixed samples to the exact value. A test adds players
 * to FakeRelay, feeds them frames of one number byte and 16-bit samples, then calls the unit's
 * render callback by hand. That pass returns what the owner hears and leaves the players' frames
 * in relay.sent. The hub changes the unit in audio jobs, so tests wait for these before they read
 * its state, and some effects show only after the event loop has turned.
 */
#include "online/MCPlayer.h"
#include "online/RelayPlayers.h"
#include "online/VoiceHub.h"
#include "online/VoiceSamples.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace vq::online;

namespace {

class FakeVoiceUnit : public vq::platform::VoiceUnit
{
public:
    // Kept outside the unit because the hub takes ownership of the unit itself; the test still
    // reads and drives it through this record. A null callbacks means create has not run.
    struct State
    {
        vq::platform::VoiceUnitCallbacks *callbacks = nullptr;
        bool running = false;
        bool microphone = false;
        QStringList calls;
    };
    explicit FakeVoiceUnit(State &state) : m_state(state) {}
    void create(vq::platform::VoiceUnitCallbacks &callbacks) override
    {
        m_state.callbacks = &callbacks;
        m_state.calls << "create";
    }
    void setMicrophoneEnabled(bool enabled) override
    {
        if (m_state.callbacks)
            m_state.microphone = enabled;
    }
    void start() override
    {
        if (m_state.callbacks)
            m_state.running = true;
    }
    void stop() override { m_state.running = false; }

private:
    State &m_state;
};

class FakeRelay : public RelayPlayers
{
public:
    struct Sent
    {
        QString pID;
        QByteArray data;
    };
    std::shared_ptr<MCPlayer> add(const QString &pID)
    {
        const QString key = playerKey(pID, "203.0.113.7", 60000);
        auto player = std::make_shared<MCPlayer>(
            key, pID, "203.0.113.7", 60000, false,
            MainThreadOwned<vq::platform::UdpSocket>(new vq::platform::UdpSocket));
        player->voiceOn = true;
        table.insert(key, player);
        return player;
    }
    PlayerTable<MCPlayer> &srvPlayers() override { return table; }
    std::shared_ptr<MCPlayer> getPlayerBySRVpID(const QString &pID) const override
    {
        return table.findFirst([&pID](const MCPlayer &player) { return player.pID() == pID; });
    }
    void sendtoSRV(const std::optional<QString> &pID, const QByteArray &data,
                   RelayPacketType type) override
    {
        EXPECT_EQ(type, RelayPacketType::VoiceFrame);
        sent.push_back({pID.value_or(QString()), data});
    }
    void dropPlayer(const QString &key) override { table.take(key); }

    PlayerTable<MCPlayer> table;
    std::vector<Sent> sent;
};

class FakeHubHost : public VoiceHubHost
{
public:
    bool serverStarted() override { return started; }
    void restartKeepAlivePlayer() override { ++keepAliveRestarts; }
    bool started = true;
    int keepAliveRestarts = 0;
};

QByteArray samples(std::initializer_list<std::int16_t> values)
{
    QByteArray bytes(qsizetype(values.size() * 2), '\0');
    std::copy(values.begin(), values.end(), samplesOf(bytes).begin());
    return bytes;
}

std::vector<std::int16_t> samplesIn(const QByteArray &bytes)
{
    const auto span = samplesOf(bytes);
    return {span.begin(), span.end()};
}

class VoiceHubTest : public ::testing::Test
{
protected:
    // Two frames bring a new ring out of pre-filling.
    void feed(const QString &pID, std::uint8_t number, const QByteArray &frame)
    {
        hub.receiveVoiceFrame(pID, char(number) + frame);
    }
    void primeRing(const QString &pID, const QByteArray &first, const QByteArray &second)
    {
        feed(pID, 0, first);
        feed(pID, 1, second);
    }
    void ownerSwitchesVoice(bool on)
    {
        if (on) {
            hub.initializeAudio();
            hub.startVoiceChatAudio("Server Owner", true);
        } else {
            hub.stopVoiceChatAudio("Server Owner");
        }
        hub.waitForAudioJobs();
    }
    std::vector<std::int16_t> renderPass(std::size_t sampleCount)
    {
        // No test expects 99, so a sample the callback leaves untouched shows up in the
        // comparison.
        std::vector<std::int16_t> output(sampleCount, 99);
        unit.callbacks->voiceRenderCallback(output);
        QCoreApplication::processEvents();
        return output;
    }
    // The samples of the frame last sent to the player, and its frame number.
    std::pair<std::uint8_t, std::vector<std::int16_t>> lastSentTo(const QString &pID)
    {
        for (auto sent = relay.sent.rbegin(); sent != relay.sent.rend(); ++sent)
            if (sent->pID == pID)
                return {std::uint8_t(sent->data[0]), samplesIn(sent->data.mid(1))};
        ADD_FAILURE() << "nothing sent to " << pID.toStdString();
        return {};
    }

    // Declared before hub, and so destroyed after it, since the hub and its unit are given
    // references to these three.
    FakeVoiceUnit::State unit;
    FakeHubHost host;
    FakeRelay relay;
    VoiceHub hub{host, relay, std::make_unique<FakeVoiceUnit>(unit)};
};

} // namespace

TEST_F(VoiceHubTest, FramesOfUnknownOrVoiceOffPlayersAndEmptyPayloadsAreDropped)
{
    const auto alice = relay.add("p1");
    hub.receiveVoiceFrame("p1", {});
    hub.receiveVoiceFrame("nobody", "\x01xx");
    alice->voiceOn = false;
    hub.receiveVoiceFrame("p1", "\x01xx");
    EXPECT_FALSE(alice->voice.hasRing());
    alice->voiceOn = true;
    // One byte is a frame number without samples, and that is enough to get a ring; the payload
    // dropped above had no bytes at all.
    hub.receiveVoiceFrame("p1", QByteArray(1, '\x07'));
    EXPECT_TRUE(alice->voice.hasRing());
}

TEST_F(VoiceHubTest, BeforeTheOwnerEverSwitchedVoiceOnNoUnitRunsAndNothingIsRelayed)
{
    // The session starts without a unit: voiceStarted turns true while callbacks stays null, so no
    // render pass can be asked for and the two frames stay unsent.
    hub.vc_start(false);
    hub.waitForAudioJobs();
    EXPECT_TRUE(hub.voiceStarted());
    EXPECT_FALSE(unit.running);
    EXPECT_EQ(unit.callbacks, nullptr);
    relay.add("p1");
    primeRing("p1", samples({1, 2}), samples({3, 4}));
    EXPECT_TRUE(relay.sent.empty());
}

TEST_F(VoiceHubTest, OnePlayerHearsSilenceAndTwoHearEachOthersHalf)
{
    ownerSwitchesVoice(true);
    ownerSwitchesVoice(false); // the unit goes on without the microphone; the device is silent
    EXPECT_TRUE(unit.running);
    EXPECT_FALSE(unit.microphone);

    relay.add("A");
    primeRing("A", samples({1000, -1001, 7}), samples({0, 0, 0}));
    // A alone gives mix = A/2 = {500, -500, 3}, and taking A/2 out again leaves zero, so A does
    // not hear itself. The odd -1001 shows that both halvings must round the same way.
    EXPECT_EQ(renderPass(3), std::vector<std::int16_t>(3, 0));
    EXPECT_EQ(lastSentTo("A"), std::make_pair(std::uint8_t(1), std::vector<std::int16_t>{0, 0, 0}));

    relay.add("B");
    primeRing("B", samples({3000, 301, -5}), samples({0, 0, 0}));
    relay.sent.clear();
    // A's second frame, all zeros, meets B's first. B/2 is {1500, 150, -2}, and doubling gives A
    // {3000, 300, -4}: odd samples lose one unit towards zero.
    EXPECT_EQ(renderPass(3), std::vector<std::int16_t>(3, 0));
    // mix = B/2 + (A/2)/2; A hears 2(mix - A/2), B hears 2(mix - B/2).
    EXPECT_EQ(lastSentTo("A").second, (std::vector<std::int16_t>{3000, 300, -4}));
    EXPECT_EQ(lastSentTo("B").second, (std::vector<std::int16_t>{0, 0, 0}));
    EXPECT_EQ(lastSentTo("A").first, 2);
}

TEST_F(VoiceHubTest, TheOwnerHearsTheMixAtTheOwnersVolumeAndPlayersHearTheMicrophone)
{
    ownerSwitchesVoice(true);
    EXPECT_TRUE(hub.ownerMicOn());
    EXPECT_TRUE(unit.microphone);
    // The restart is posted to the event loop, so it has not happened yet and takes place when
    // events are processed.
    EXPECT_EQ(host.keepAliveRestarts, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.keepAliveRestarts, 1);

    relay.add("A");
    primeRing("A", samples({800, -800}), samples({0, 0}));
    const std::vector<std::int16_t> mic = {400, 200};
    // The microphone samples have to arrive before the pass that mixes them. The owner's output
    // leaves them out and holds A alone, while A does get them.
    unit.callbacks->voiceInputCallback(mic);
    EXPECT_EQ(renderPass(2), (std::vector<std::int16_t>{400, -400}));
    // mix = A/2 = {400, -400}; with the microphone: {200 + 200, 100 - 200}; A: 2(mix - A/2).
    EXPECT_EQ(lastSentTo("A").second, (std::vector<std::int16_t>{0, 600}));

    hub.setOwnerVoiceVolume(0); // divides by 7; A's second frame is silence
    relay.add("C");
    primeRing("C", samples({700, 14}), samples({0, 0}));
    EXPECT_EQ(renderPass(2), (std::vector<std::int16_t>{50, 1}));
}

TEST_F(VoiceHubTest, APlayersVolumeScalesWhatItReceivesAndSixSevenEightLeaveIt)
{
    ownerSwitchesVoice(true);
    ownerSwitchesVoice(false);
    const auto a = relay.add("A");
    relay.add("B");
    // With A silent the mix is 1400/2 = 700, doubled to 1400 before volume. Volume 0 divides that
    // by 7 to 200, volume 10 multiplies it by 3 to 4200.
    const std::pair<std::int8_t, std::vector<std::int16_t>> cases[] = {
        {7, {1400}}, {6, {1400}}, {8, {1400}}, {0, {200}}, {10, {4200}},
    };
    std::uint8_t number = 0;
    for (const auto &[volume, expected] : cases) {
        feed("A", number, samples({0}));
        feed("B", number, samples({1400}));
        feed("A", std::uint8_t(number + 1), samples({0}));
        feed("B", std::uint8_t(number + 1), samples({0}));
        number += 2;
        a->voice.setVolume(volume);
        renderPass(1);
        EXPECT_EQ(lastSentTo("A").second, expected) << int(volume);
        renderPass(1); // drains the second frame; the rings pre-fill again
    }
}

TEST_F(VoiceHubTest, TheLastFrameTakenSetsThePassLength)
{
    ownerSwitchesVoice(true);
    relay.add("A");
    relay.add("B");
    primeRing("A", samples({100, 100, 100, 100}), samples({0}));
    primeRing("B", samples({200, 200}), samples({0}));
    const auto output = renderPass(4);
    // The running mix is halved for each frame added: A gives 50, then B makes it 50/2 + 200/2 =
    // 125. B is taken last and has two samples, so the pass is cut to two, and the rest of the
    // owner's buffer is zeroed instead of keeping its 99.
    EXPECT_EQ(output, (std::vector<std::int16_t>{125, 125, 0, 0}));
    EXPECT_EQ(lastSentTo("A").second.size(), 2u);
    EXPECT_EQ(lastSentTo("B").second.size(), 2u);
}

TEST_F(VoiceHubTest, APlayersOwnFrameShorterThanThePassCountsAsSilenceBeyondItsEnd)
{
    ownerSwitchesVoice(true);
    relay.add("A");
    relay.add("B");
    primeRing("A", samples({200}), samples({0}));
    primeRing("B", samples({100, 100}), samples({0}));
    renderPass(2);
    // mix = {100/2 + 100/2, 100/2} = {100, 50}
    EXPECT_EQ(lastSentTo("A").second, (std::vector<std::int16_t>{0, 100}));
    // A gets 2 * (100 - 100) and 2 * (50 - 0), its missing second sample counting as 0; B gets 2 *
    // (100 - 50) and 2 * (50 - 50).
    EXPECT_EQ(lastSentTo("B").second, (std::vector<std::int16_t>{100, 0}));
}

TEST_F(VoiceHubTest, TheSessionStartsOncePerServerRunAndEndsWithHosting)
{
    host.started = false;
    hub.vc_start(false);
    EXPECT_FALSE(hub.voiceStarted());
    host.started = true;
    hub.setOwnerVoiceVolume(30);
    hub.vc_start(false);
    EXPECT_TRUE(hub.voiceStarted());
    // A start that takes effect puts the owner's volume back to 7. The second start below finds
    // the session running and leaves the 30 alone.
    EXPECT_EQ(hub.ownerVoiceVolume(), 7);
    hub.setOwnerVoiceVolume(30);
    hub.vc_start(true);
    hub.waitForAudioJobs();
    EXPECT_EQ(hub.ownerVoiceVolume(), 30);
    EXPECT_FALSE(hub.ownerMicOn());

    ownerSwitchesVoice(true);
    hub.vc_stop();
    hub.waitForAudioJobs();
    EXPECT_FALSE(hub.voiceStarted());
    EXPECT_FALSE(hub.ownerMicOn());
    EXPECT_FALSE(unit.running);

    hub.vc_start(false);
    hub.serverStarting();
    EXPECT_FALSE(hub.voiceStarted());
    // One create for the whole test: starting the session again after vc_stop makes no second
    // unit.
    EXPECT_EQ(unit.calls, QStringList({"create"}));
}
