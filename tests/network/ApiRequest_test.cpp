/*
 * Checks the exact text of an account request, its signature and the final URL. Each row gives
 * name, parameters and session, and spells out the expected path and query by hand; the signature
 * is then recomputed with OpenSSL from that expected text. The session field comes first, followed
 * by client identity, parameters in key order and "rsession", and the signature is appended last
 * as "md". Encoding has to be exact, because the service checks the signature over the target it
 * receives.
 */
#include "store/ApiRequest.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <QStringList>

using vq::store::ApiClientIdentity;
using vq::store::ApiRequest;
using vq::store::ApiSigningKeys;

namespace {

// The apostrophe and the space in the device name make even the simplest request need encoding:
// "Owner%27s%20Phone".
const ApiClientIdentity identity{QStringLiteral("Owner's Phone"), QStringLiteral("com.vesk.vq"),
                                 QStringLiteral("1.2")};
const ApiSigningKeys keys{QStringLiteral("pathtoken"), QStringLiteral("saltsalt")};

// Recomputed apart from the client: OpenSSL's SHA-256 written as uppercase hex.
QString expectedSignature(const QString &text)
{
    // The salt goes behind the text for hashing only; it appears nowhere in the URL.
    const QByteArray input = (text + keys.signingSalt).toUtf8();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(input.constData()),
           static_cast<size_t>(input.size()), digest);
    QString hex;
    // Width 2 with a zero fill keeps small bytes at two digits: 10 becomes "0a", then "0A".
    // Without it the text would come out shorter than 64 characters.
    for (unsigned char byte : digest)
        hex += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return hex;
}

// One request and the text it must produce. No parameters and an empty map are different cases:
// only the latter adds "rsession". The expected text ends before "&md=", which is not part of what
// is signed.
struct SigningCase
{
    const char *label;
    const char *name;
    ApiRequest::Parameters parameters;
    std::optional<QString> session;
    const char *expectedText;
};

void PrintTo(const SigningCase &c, std::ostream *out)
{
    *out << c.label;
}

class Signing : public ::testing::TestWithParam<SigningCase>
{
};

TEST_P(Signing, BuildsTheTextAsSentAndSignsIt)
{
    const SigningCase &c = GetParam();
    // The fixed 1234 stands in the place of "rsession", which makes the text and its signature
    // repeatable.
    const ApiRequest request(QString::fromLatin1(c.name), c.parameters, c.session, identity, keys,
                             1234);

    EXPECT_EQ(request.signedText(), QString::fromUtf8(c.expectedText));
    // Signed from the expected text, not from signedText(), so an error in the text cannot cancel
    // itself out.
    EXPECT_EQ(request.signature(), expectedSignature(QString::fromUtf8(c.expectedText)));
    // The full encoding must reproduce the signed text byte for byte. If QUrl rewrote a single
    // escape, the service would verify a different text.
    EXPECT_EQ(request.url(QStringLiteral("api.example:8443")).toString(QUrl::FullyEncoded),
              QStringLiteral("https://api.example:8443") + QString::fromUtf8(c.expectedText)
                  + QStringLiteral("&md=") + request.signature());
}

// QVariantMap sorts by key, so "big" precedes "count" although it is listed second; its value
// 4294967296 no longer fits 32 bits. Names are encoded like values: "n k" becomes "n%20k". A space
// becomes "%20", not "+", and "ë" becomes its two UTF-8 bytes, "%C3%AB". A "ses" parameter such as
// "player/1" moves to the front as "ses=player%2F1", replaces the session "S1" or the device name,
// and is not repeated among the parameters.
INSTANTIATE_TEST_SUITE_P(
    Cases, Signing,
    ::testing::Values(
        SigningCase{"NoSessionNoParameters", "get_nick", std::nullopt, std::nullopt,
                    "/pathtoken/get_nick?sesL=Owner%27s%20Phone&b=com.vesk.vq&bv=1.2"},
        SigningCase{"SessionAndEmptyParametersStillSendRsession", "ping", QVariantMap{},
                    QStringLiteral("S1"),
                    "/pathtoken/ping?ses=S1&b=com.vesk.vq&bv=1.2&rsession=1234"},
        SigningCase{"ReservedCharactersEncoded", "set_nick",
                    QVariantMap{{QStringLiteral("nick"), QStringLiteral("a&b=c+d#e%f g")}},
                    QStringLiteral("S1"),
                    "/pathtoken/set_nick?ses=S1&b=com.vesk.vq&bv=1.2"
                    "&nick=a%26b%3Dc%2Bd%23e%25f%20g&rsession=1234"},
        SigningCase{"NonAsciiAsUtf8AndUnreservedKept", "set_nick",
                    QVariantMap{{QStringLiteral("n k"), QStringLiteral("Zoë-._~9")}},
                    std::nullopt,
                    "/pathtoken/set_nick?sesL=Owner%27s%20Phone&b=com.vesk.vq&bv=1.2"
                    "&n%20k=Zo%C3%AB-._~9&rsession=1234"},
        SigningCase{"NumbersAsDecimalText", "noPlayers",
                    QVariantMap{{QStringLiteral("count"), 7},
                                {QStringLiteral("big"), qint64(4294967296)}},
                    QStringLiteral("S1"),
                    "/pathtoken/noPlayers?ses=S1&b=com.vesk.vq&bv=1.2&big=4294967296&count=7"
                    "&rsession=1234"},
        SigningCase{"SesParameterOverridesTheSessionAndIsNotSent", "add_friend",
                    QVariantMap{{QStringLiteral("ses"), QStringLiteral("player/1")},
                                {QStringLiteral("id"), QStringLiteral("9")}},
                    QStringLiteral("S1"),
                    "/pathtoken/add_friend?ses=player%2F1&b=com.vesk.vq&bv=1.2&id=9"
                    "&rsession=1234"},
        SigningCase{"SesParameterWithoutOwnSession", "add_friend",
                    QVariantMap{{QStringLiteral("ses"), QStringLiteral("P")}}, std::nullopt,
                    "/pathtoken/add_friend?ses=P&b=com.vesk.vq&bv=1.2&rsession=1234"}),
    [](const auto &testInfo) { return std::string(testInfo.param.label); });

// All inputs but the last are equal, so the change from 1 to 2 alone must alter the signature.
TEST(Signing, DifferentRsessionDifferentSignature)
{
    const QVariantMap parameters{{QStringLiteral("a"), QStringLiteral("b")}};
    const ApiRequest first(QStringLiteral("ping"), parameters, std::nullopt, identity, keys, 1);
    const ApiRequest second(QStringLiteral("ping"), parameters, std::nullopt, identity, keys, 2);
    EXPECT_NE(first.signature(), second.signature());
}

} // namespace
