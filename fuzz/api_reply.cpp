// A reply of the account API: the first line of the input is its content type, the rest its
// body; a first byte "!" stands for a transport error beside them.
#include "fuzz/support/FuzzSupport.h"
#include "store/ApiReply.h"

using vq::store::ApiError;
using vq::store::ApiReply;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray input = vq::fuzz::bytesOf(data, size);
    std::optional<ApiError> transportError;
    if (input.startsWith('!')) {
        transportError = ApiError{ApiError::Kind::Transport, QStringLiteral("connection reset")};
        input = input.mid(1);
    }
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray contentType = lineEnd < 0 ? QByteArray() : input.left(lineEnd);
    const QByteArray body = lineEnd < 0 ? input : input.mid(lineEnd + 1);

    const ApiReply reply = ApiReply::interpret(contentType, body, transportError);
    vq::fuzz::require(reply.raw == body, "the raw reply is the body");
    vq::fuzz::require(!transportError || (reply.outcome == ApiReply::Outcome::Deliver && reply.error == transportError),
                      "a transport error is delivered as it is");
    return 0;
}
