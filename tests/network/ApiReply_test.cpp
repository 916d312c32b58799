/*
 * Checks how a finished reply is turned into an outcome, without any network: content type, body
 * and transport error go in, and each table row states the expected result. Together the rows fix
 * which evidence wins: an image type first, then a transport error, then a JSON parse error, and
 * last the status in the object. They also fix when a session is picked up, which does not depend
 * on whether data is delivered.
 */
#include "store/ApiReply.h"

#include <gtest/gtest.h>

using vq::store::ApiError;
using vq::store::ApiReply;
using Outcome = ApiReply::Outcome;

namespace {

// One table row: the label, three inputs, then the expected results. There is no field for the raw
// bytes, because they must equal the body in every row.
struct ReplyCase
{
    const char *label;
    QByteArray contentType;
    QByteArray body;
    std::optional<ApiError> transportError;
    Outcome outcome;
    QString data;
    std::optional<ApiError::Kind> errorKind;
    // Empty means that the reply yielded no session, even if its body contains one, as in the
    // image and transport error rows.
    std::optional<QString> session;
    QString location;
};

const ApiError timedOut{ApiError::Kind::Transport, QStringLiteral("timed out")};

// GoogleTest finds this by argument-dependent lookup, so it must share the namespace of ReplyCase.
// Failures then show the label instead of a byte dump.
void PrintTo(const ReplyCase &c, std::ostream *out)
{
    *out << c.label;
}

class Replies : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P(Replies, AreReadInTheirOrder)
{
    const ReplyCase &c = GetParam();
    const ApiReply reply = ApiReply::interpret(c.contentType, c.body, c.transportError);

    EXPECT_EQ(reply.outcome, c.outcome);
    EXPECT_EQ(reply.data, c.data);
    EXPECT_EQ(reply.raw, c.body);
    // Compares kinds only; std::nullopt on both sides means that no error was expected and none
    // came.
    EXPECT_EQ(reply.error ? std::optional(reply.error->kind) : std::nullopt, c.errorKind);
    EXPECT_EQ(reply.session, c.session);
    EXPECT_EQ(reply.location, c.location);
}

// Session and data are judged apart: the row with "S2" has no status, so its data is ignored while
// the session is kept, and "S4" survives a dropped reply. "LOGGED OUT" signs out together with
// "NOK" but changes nothing next to "OK". In the row with "S3", data is itself JSON held in a
// string, so one level of escaping is removed and {"a":1} is delivered as text. Labels become test
// names, so they may contain letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, Replies,
    ::testing::Values(
        // An image is its bytes, even when it reads like JSON and with a transport error.
        ReplyCase{"ImageIsDeliveredAsBytes", "image/jpeg", "{\"ses\":\"X\",\"status\":\"OK\"}",
                  std::nullopt, Outcome::Deliver, {}, std::nullopt, std::nullopt, {}},
        ReplyCase{"ImageWithTransportError", "image/jpeg; q=1", "\xff\xd8", timedOut,
                  Outcome::Deliver, {}, ApiError::Kind::Transport, std::nullopt, {}},
        ReplyCase{"TransportErrorBeforeParsing", "application/json", "{\"ses\":\"X\"}", timedOut,
                  Outcome::Deliver, {}, ApiError::Kind::Transport, std::nullopt, {}},
        ReplyCase{"NotJsonIsAParseError", "text/html", "<html>502</html>", std::nullopt,
                  Outcome::Deliver, {}, ApiError::Kind::Parse, std::nullopt, {}},
        ReplyCase{"JsonArrayIsAParseError", "application/json", "[1]", std::nullopt,
                  Outcome::Deliver, {}, ApiError::Kind::Parse, std::nullopt, {}},
        ReplyCase{"NoStatusDeliversEmptyWithoutError", "application/json",
                  "{\"ses\":\"S2\",\"data\":\"ignored\"}", std::nullopt, Outcome::Deliver, {},
                  std::nullopt, QStringLiteral("S2"), {}},
        ReplyCase{"OkDeliversData", "application/json",
                  "{\"status\":\"OK\",\"data\":\"{\\\"a\\\":1}\",\"ses\":\"S3\"}", std::nullopt,
                  Outcome::Deliver, QStringLiteral("{\"a\":1}"), std::nullopt,
                  QStringLiteral("S3"), {}},
        ReplyCase{"OkWithoutDataDeliversEmptyText", "application/json", "{\"status\":\"OK\"}",
                  std::nullopt, Outcome::Deliver, {}, std::nullopt, std::nullopt, {}},
        ReplyCase{"NokIsDroppedButItsSessionKept", "application/json",
                  "{\"status\":\"NOK\",\"ses\":\"S4\"}", std::nullopt, Outcome::Drop, {},
                  std::nullopt, QStringLiteral("S4"), {}},
        ReplyCase{"LoggedOutSignsOut", "application/json",
                  "{\"status\":\"NOK\",\"vqstatus\":\"LOGGED OUT\",\"location\":\"Oslo\"}",
                  std::nullopt, Outcome::SignedOut, {}, std::nullopt, std::nullopt,
                  QStringLiteral("Oslo")},
        ReplyCase{"LoggedOutWithOkIsJustOk", "application/json",
                  "{\"status\":\"OK\",\"vqstatus\":\"LOGGED OUT\",\"data\":\"d\"}", std::nullopt,
                  Outcome::Deliver, QStringLiteral("d"), std::nullopt, std::nullopt, {}},
        ReplyCase{"UnknownStatusIsDropped", "application/json", "{\"status\":\"MAYBE\"}",
                  std::nullopt, Outcome::Drop, {}, std::nullopt, std::nullopt, {}}),
    [](const auto &testInfo) { return std::string(testInfo.param.label); });

} // namespace
