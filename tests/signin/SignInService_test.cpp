#include "tests/signin/SignInFixture.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

using vq::test::SignInFixture;

namespace {

// The stand-in holds the client to PKCE: without it the client's sign-in tests would prove less.
class StandInProvider : public SignInFixture
{
protected:
    // Returns the same reply so that calls can be nested. A reply still unfinished after ten
    // seconds fails the test but is returned all the same.
    QNetworkReply *finished(QNetworkReply *reply)
    {
        EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10'000));
        return reply;
    }

    QNetworkReply *authorize(const QString &challenge, const QString &method)
    {
        QUrl url(QStringLiteral("https://%1/o/oauth2/auth").arg(m_service.host()));
        url.setQuery(QUrlQuery{{"client_id", clientId}, {"response_type", "code"},
                               {"redirect_uri", "http://127.0.0.1/oauth2redirect"}, {"state", "s"},
                               {"code_challenge", challenge}, {"code_challenge_method", method}});
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        return finished(m_network.get(request));
    }

    // Gives the HTTP status, or 0 when no HTTP answer came, so a broken connection cannot pass for
    // a 400.
    int exchange(const QString &code, const QString &verifier)
    {
        QNetworkRequest request(QUrl(QStringLiteral("https://%1/o/oauth2/token").arg(m_service.host())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        const QUrlQuery form{{"grant_type", "authorization_code"}, {"client_id", clientId}, {"code", code},
                             {"redirect_uri", "http://127.0.0.1/oauth2redirect"}, {"code_verifier", verifier}};
        QNetworkReply *reply = finished(m_network.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // Owns the replies it hands out, which therefore live until the test ends.
    QNetworkAccessManager m_network;
};

} // namespace

TEST_F(StandInProvider, AuthorizationNeedsAnS256Challenge)
{
    m_service.setAutoApproveAccount(QString::fromLatin1(userId));
    // One request names the right method but has no challenge, the other has a challenge but the
    // plain method.
    for (const auto &[challenge, method] : {std::pair{"", "S256"}, std::pair{"abc", "plain"}}) {
        QNetworkReply *reply = authorize(QString::fromLatin1(challenge), QString::fromLatin1(method));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400) << method;
    }
}

TEST_F(StandInProvider, ACodeIsExchangedOnlyWithItsVerifierAndOnlyOnce)
{
    m_service.setAutoApproveAccount(QString::fromLatin1(userId));
    const QString verifier = QStringLiteral("a-verifier-of-the-client-that-is-long-enough-0123");
    // S256 is the SHA-256 of the verifier in URL-safe Base64 without padding: 32 bytes become 43
    // characters.
    const QString challenge = QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const auto codeOf = [](QNetworkReply *reply) {
        return QUrlQuery(reply->header(QNetworkRequest::LocationHeader).toUrl()).queryItemValue("code");
    };

    EXPECT_EQ(exchange(codeOf(authorize(challenge, "S256")), verifier + "x"), 400);
    // A fresh code, so that the refused exchange above has no bearing on this one.
    const QString code = codeOf(authorize(challenge, "S256"));
    EXPECT_EQ(exchange(code, verifier), 200);
    // Same code and same verifier as the line before: only the earlier use can explain the
    // refusal.
    EXPECT_EQ(exchange(code, verifier), 400);
}
