// A "+" line of the hosted program, run as an internal command against a relay of a few
// players, with the account server's reply (after the first NUL byte of the input) answering
// the friend requests the line makes.
#include "fuzz/support/FuzzSupport.h"
#include "online/InternalCommands.h"
#include "online/MCPlayer.h"
#include "online/RelayPlayers.h"

#include <QCoreApplication>

using namespace vq::online;
using namespace std::chrono_literals;

namespace {

// A relay that is no more than a player table: packets sent go nowhere, and dropping a player just
// takes its entry out.
class Relay : public RelayPlayers
{
public:
    Relay()
    {
        // Three cases for the commands to meet: a player with a name, one with its voice on that
        // has given no identity, and the owner's own client.
        add(QStringLiteral("p1"), QStringLiteral("Alex"));
        add(QStringLiteral("p2"), std::nullopt)->voiceOn = true;
        add(ownClientPlayerId(QStringLiteral("owner")), QStringLiteral("Owner"));
    }

    std::shared_ptr<MCPlayer> add(const QString &pID, const std::optional<QString> &nickname)
    {
        // All players share one address and port, so their keys differ by player id alone.
        const QString key = playerKey(pID, QStringLiteral("203.0.113.7"), 60000);
        auto player = std::make_shared<MCPlayer>(
            key, pID, QStringLiteral("203.0.113.7"), 60000, false,
            MainThreadOwned<vq::platform::UdpSocket>(new vq::platform::UdpSocket));
        if (nickname)
            player->setIdentity(*nickname, QStringLiteral("session"));
        table.insert(key, player);
        return player;
    }

    PlayerTable<MCPlayer> &srvPlayers() override { return table; }
    // The table is keyed by id, address and port together, so finding a player by id alone means
    // searching the entries.
    std::shared_ptr<MCPlayer> getPlayerBySRVpID(const QString &pID) const override
    {
        return table.findFirst([&pID](const MCPlayer &player) { return player.pID() == pID; });
    }
    void sendtoSRV(const std::optional<QString> &, const QByteArray &, RelayPacketType) override {}
    void dropPlayer(const QString &key) override { table.take(key); }

    PlayerTable<MCPlayer> table;
};

// Audio comes down to one flag: starting voice chat turns the microphone on and stopping turns it
// off, so a later query sees what the line did.
class Voice : public OwnerVoice
{
public:
    bool ownerMicOn() const override { return micOn; }
    void initializeAudio() override {}
    void startVoiceChatAudio(const QString &, bool) override { micOn = true; }
    void stopVoiceChatAudio(const QString &) override { micOn = false; }
    void setOwnerVoiceVolume(std::uint8_t) override {}
    quint64 ownerVoiceGeneration() const override { return 0; }

    bool micOn = false;
};

class Host : public InternalCommandHost
{
public:
    explicit Host(QString reply) : m_reply(std::move(reply)) {}

    std::optional<QString> ownerUserId() override { return QStringLiteral("owner"); }
    QString ownerNickname() override { return QStringLiteral("Owner"); }
    void sendScriptMessage(const QString &) override {}
    void sendStop() override {}
    // The reply handler runs before this call returns, and each request the line makes gets the
    // same reply text.
    void sendPlayerRequest(const QString &, const QVariantMap &, ReplyHandler onReply) override
    {
        onReply(m_reply);
    }
    void requestMicrophonePermission(
        std::function<void(vq::platform::MicrophoneAccess)> answer) override
    {
        answer(vq::platform::MicrophoneAccess::Granted);
    }

private:
    QString m_reply;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vq::fuzz::ensureCoreApplication();
    const QByteArray input = vq::fuzz::bytesOf(data, size);
    const qsizetype split = input.indexOf('\0');
    const QString line = QString::fromUtf8(input.left(split));
    const QString reply = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));

    Host host(reply);
    Relay relay;
    Voice voice;
    // The commands are given host, relay and voice, so these are declared first and outlive them.
    // The zero timings leave no delay to wait for.
    InternalCommands commands(host, relay, voice, VoiceNoticeTimings{0ms, 0ms});
    commands.runInternalCommand(line);
    // The owner's switch-on and the repeated voice notices go through the event loop.
    QCoreApplication::processEvents();
    // A second round picks up work that handlers in the first one posted, which a single call may
    // leave in the queue.
    QCoreApplication::processEvents();
    return 0;
}
