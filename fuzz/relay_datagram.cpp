// Datagrams on the relay socket, in a row, from the relay server or from addresses that a
// hole-punch request opened: parsed, admitted by the sender rules and routed as the relay session
// does, hole-punch requests and player identities read from their payloads.
#include "fuzz/support/FuzzSupport.h"
#include "online/PlayerMessages.h"
#include "online/RelayPackets.h"
#include "online/RelaySenders.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>

using namespace vq::online;

namespace {

const QString relayHost = QStringLiteral("198.51.100.1");

struct Sender
{
    QString host;
    std::uint16_t port;
};

// Fields that isPlayerMessageField turns down are left out, since the checks hold for accepted
// fields alone: those must not break the message's line or add a separator.
void checkIdentity(const InboundRelayPacket &packet)
{
    const auto identity = parsePlayerIdentity(packet.payload);
    if (!identity || !isPlayerMessageField(packet.pID) || !isPlayerMessageField(identity->nickname)
        || !isPlayerMessageField(identity->sessionId))
        return;
    const QString message = newPlayerMessage(19132, packet.pID, identity->nickname,
                                             identity->sessionId, QStringLiteral("owner"));
    // The program reads one message per line and its fields between "|".
    vq::fuzz::require(message.split(u'|').size() == 6, "an identity makes one message of five fields");
    vq::fuzz::require(!message.contains(u'\n') && !message.contains(u'\r'),
                      "an identity makes a message of one line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // Four punched addresses at most, the figure checked after each admitted datagram.
    RelaySenders senders(relayHost, 4);
    // Entries are never taken out of this list, so a datagram may also come from an address the
    // senders have since forgotten.
    QList<Sender> punched;
    // Time starts at the clock's zero and moves only by what the input says, so the same input
    // gives the same times again.
    auto now = std::chrono::steady_clock::time_point{};

    while (input.remaining_bytes() > 0) {
        // The first datagram has to come from the relay, as no address is punched yet; no input is
        // spent on the choice then.
        const bool fromRelay = punched.isEmpty() || input.ConsumeBool();
        const Sender sender = fromRelay ? Sender{relayHost, 1025}
                                        : punched[input.ConsumeIntegralInRange<qsizetype>(0, punched.size() - 1)];
        const std::string datagram = input.ConsumeRandomLengthString(1500);
        // Steps of 0 to 400 seconds fall on both sides of the five-minute limit: 200 seconds of
        // silence are within it, 301 beyond it.
        now += std::chrono::seconds(input.ConsumeIntegralInRange(0, 400));
        senders.forgetSilent(now, std::chrono::minutes(5));

        const auto packet = parseInboundRelayPacket(QByteArrayView(datagram.data(), qsizetype(datagram.size())));
        if (!packet
            || senders.admit(sender.host, sender.port, *packet, now) == RelaySenders::Sender::Refused)
            continue;
        // Reached by admitted packets only, so this tests that admit refuses such a request from a
        // punched address.
        vq::fuzz::require(fromRelay || packet->type != RelayPacketType::HolePunchRequest,
                          "a punched address never punches holes");
        switch (routeOf(packet->type)) {
        case RelayRoute::HolePunch:
            // An address joins punched only once the senders allow it; later rounds can then send
            // from it.
            if (const auto target = parseHolePunchRequest(packet->payload);
                target && senders.allowHolePunched(target->host, target->port, packet->pID, now))
                punched.append({target->host, target->port});
            break;
        case RelayRoute::Player:
            if (packet->type == RelayPacketType::PlayerIdentity)
                checkIdentity(*packet);
            break;
        case RelayRoute::Voice:
        case RelayRoute::Ignore:
            break;
        }
        vq::fuzz::require(senders.holePunchedCount() <= 4, "punched addresses stay within the bound");
    }
    return 0;
}
