// A push notification's payload, routed with nobody signed in and with the account it names.
#include "fuzz/support/FuzzSupport.h"
#include "online/PushPayload.h"

#include <QJsonDocument>

using vq::online::PushRoute;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Input that is not JSON, or whose top level is not an object, becomes an empty object and is
    // still routed.
    const QJsonObject payload = QJsonDocument::fromJson(vq::fuzz::bytesOf(data, size)).object();
    const PushRoute signedOut = vq::online::routePushPayload(payload, {});
    vq::fuzz::require(!payload.contains(QStringLiteral("toId")) || signedOut.kind == PushRoute::Kind::Ignored,
                      "a payload for an account is ignored while nobody is signed in");
    // A toId that is not a string reads as an empty one here; the next call uses a fixed account,
    // whatever the payload names.
    vq::online::routePushPayload(payload, payload.value(QStringLiteral("toId")).toString());
    vq::online::routePushPayload(payload, QStringLiteral("someone"));
    return 0;
}
