#include "tests/support/StandInAccount.h"

#include "platform/MainThread.h"
#include "platform/MakerSettings.h"

#include <QJsonParseError>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

using vq::standin::Answer;
using vq::store::AccountApiClient;
using vq::store::ApiError;

namespace {

// What a completion was handed, plus the thread it ran on. A default value means that no
// completion has run.
struct Received
{
    bool called = false;
    bool onMainThread = false;
    QString data;
    QByteArray raw;
    std::optional<ApiError> error;
};

class AccountApiClientTest : public ::testing::Test
{
protected:
    // Sends and waits for the completion.
    Received call(const QString &name, AccountApiClient::Parameters parameters = QVariantMap{})
    {
        // The completion writes into this local by reference, so the wait has to come before the
        // return.
        Received received;
        client->sendServerRequest(name, std::move(parameters),
                                  [&](const QString &data, const QByteArray &raw,
                                      const std::optional<ApiError> &error) {
                                      // Filled by position: the values must stay in the order of
                                      // the members of Received.
                                      received = {true, vq::platform::isMainThread(), data, raw,
                                                  error};
                                  });
        EXPECT_TRUE(vq::test::waitUntil([&] { return received.called; }));
        return received;
    }

    // Needs at least one recorded request. It refers to the newest one, so tests ask again after
    // each round trip.
    const vq::standin::ReceivedRequest &lastRequest()
    {
        return account.service().requests().constLast();
    }

    // Declared before the client, which is made from it and is therefore destroyed first.
    vq::test::StandInAccount account;
    std::unique_ptr<AccountApiClient> client = account.makeClient();
};

TEST_F(AccountApiClientTest, TakesTheSessionFromAReplyAndSendsItNext)
{
    account.service().addHandler(QStringLiteral("get_nick"),
                                 [](const auto &) { return Answer::ok(QStringLiteral("Steve")); });

    const Received first = call(QStringLiteral("get_nick"));
    EXPECT_EQ(first.data, QStringLiteral("Steve"));
    EXPECT_TRUE(first.onMainThread);
    // Without a session the client introduces itself by device name in "sesL"; "ses" must be
    // absent rather than empty.
    EXPECT_EQ(lastRequest().query.value(QStringLiteral("sesL")), QStringLiteral("Owner's Phone"));
    EXPECT_FALSE(lastRequest().query.contains(QStringLiteral("ses")));
    // The handler supplied nothing but the nick, so the session was taken from the rest of the
    // reply.
    ASSERT_TRUE(client->loginSessionID());

    call(QStringLiteral("get_nick"));
    EXPECT_TRUE(lastRequest().accepted);
    // Once a session is known, "ses" takes the place of "sesL"; the two are not sent together.
    EXPECT_EQ(lastRequest().query.value(QStringLiteral("ses")), *client->loginSessionID());
    EXPECT_FALSE(lastRequest().query.contains(QStringLiteral("sesL")));
}

TEST_F(AccountApiClientTest, SesParameterOverridesTheSessionForOneRequest)
{
    account.service().addHandler(QStringLiteral("add_friend"),
                                 [](const auto &) { return Answer::ok({}); });
    const QString owner = account.service().issueSession();
    const QString player = account.service().issueSession();
    client->setLoginSessionID(owner);

    call(QStringLiteral("add_friend"), QVariantMap{{QStringLiteral("ses"), player}});
    EXPECT_TRUE(lastRequest().accepted);
    EXPECT_EQ(lastRequest().query.value(QStringLiteral("ses")), player);
    // Counted in the raw target, because a parsed query could hide a duplicate. "sesL=" would not
    // match this text.
    EXPECT_EQ(lastRequest().target.count(QStringLiteral("ses=")), 1);
    // The override lasts for one request: the client still holds the owner's session afterwards.
    EXPECT_EQ(client->loginSessionID(), owner);
}

TEST_F(AccountApiClientTest, AnAwkwardValueArrivesAsOneSignedValue)
{
    // Unescaped, "&" would split the value, "#" would end the query, "%" would start an escape and
    // "+" could be read as a space. The "ü" takes more than one byte in UTF-8.
    const QString awkward = QStringLiteral("a&b=c+d #%ü");
    QString arrived;
    account.service().addHandler(QStringLiteral("set_nick"), [&](const auto &request) {
        arrived = request.parameters.value(QStringLiteral("nick"));
        return Answer::ok({});
    });

    call(QStringLiteral("set_nick"), QVariantMap{{QStringLiteral("nick"), awkward}});
    EXPECT_TRUE(lastRequest().accepted); // the service checked the signature over the target
    EXPECT_EQ(arrived, awkward);
    EXPECT_TRUE(lastRequest().query.contains(QStringLiteral("rsession")));
}

TEST_F(AccountApiClientTest, EqualRequestsDifferInRsessionAndSignature)
{
    account.service().addHandler(QStringLiteral("ping"),
                                 [](const auto &) { return Answer::ok({}); });
    // call() passes an empty parameter map, not a missing one, and an empty map is enough for
    // "rsession" to be sent.
    call(QStringLiteral("ping"));
    call(QStringLiteral("ping"));
    const auto &requests = account.service().requests();
    ASSERT_EQ(requests.size(), 2);
    // "rsession" is part of the signed text, so a fresh value also changes "md" for two otherwise
    // equal requests.
    EXPECT_NE(requests[0].query.value(QStringLiteral("rsession")),
              requests[1].query.value(QStringLiteral("rsession")));
    EXPECT_NE(requests[0].query.value(QStringLiteral("md")),
              requests[1].query.value(QStringLiteral("md")));
}

TEST_F(AccountApiClientTest, BadSignatureIsRefusedByTheService)
{
    auto settings = account.clientSettings();
    // Just the salt is wrong. The path token still fits, so the request arrives and fails on its
    // signature alone.
    settings.keys.signingSalt = QStringLiteral("wrong");
    client = std::make_unique<AccountApiClient>(settings, account.identity());
    account.service().addHandler(QStringLiteral("ping"),
                                 [](const auto &) { return Answer::ok({}); });

    // Sent directly, since call() would wait for a completion that a refused request does not get.
    Received received;
    client->sendServerRequest(QStringLiteral("ping"), QVariantMap{},
                              [&](auto &&...) { received.called = true; });
    ASSERT_TRUE(vq::test::waitUntil([&] { return !account.service().requests().isEmpty(); }));
    EXPECT_FALSE(lastRequest().accepted);
    // A later round trip gives the refusal time to arrive: "NOK" reaches no completion.
    client = account.makeClient();
    call(QStringLiteral("ping"));
    EXPECT_FALSE(received.called);
}

TEST_F(AccountApiClientTest, ImageReplyIsDeliveredAsBytes)
{
    // Four bytes that are not text plus eleven characters make the stated length of 15. The bytes
    // are not valid UTF-8, so a detour through QString would change them.
    const QByteArray jpeg("\xff\xd8\xff\xe0 not really", 15);
    account.service().answerNext(QStringLiteral("get_image"), Answer::image(jpeg));
    const Received received = call(QStringLiteral("get_image"));
    EXPECT_EQ(received.data, QString());
    EXPECT_EQ(received.raw, jpeg);
    EXPECT_FALSE(received.error);
}

TEST_F(AccountApiClientTest, ErrorsReachTheCompletion)
{
    auto settings = account.clientSettings();
    // Keeps the unanswered request below short: the client gives up after 300 ms.
    settings.timeout = std::chrono::milliseconds(300);
    client = std::make_unique<AccountApiClient>(settings, account.identity());

    account.service().answerNext(QStringLiteral("get_worlds"),
                                 Answer::raw("<html>oops</html>", "text/html"));
    const Received notJson = call(QStringLiteral("get_worlds"));
    ASSERT_TRUE(notJson.error);
    EXPECT_EQ(notJson.error->kind, ApiError::Kind::Parse);
    EXPECT_EQ(notJson.error->code, QJsonParseError::IllegalValue);
    // The body is handed over even though it could not be parsed.
    EXPECT_EQ(notJson.raw, QByteArray("<html>oops</html>"));

    // Valid JSON this time, so the parser has nothing to object to; the error is that the top
    // level is an array instead of an object.
    account.service().answerNext(QStringLiteral("get_worlds"), Answer::raw("[1]", "application/json"));
    const Received notAnObject = call(QStringLiteral("get_worlds"));
    ASSERT_TRUE(notAnObject.error);
    EXPECT_EQ(notAnObject.error->code, QJsonParseError::MissingObject);

    // The service accepts the request but sends no answer, so the client's own timeout ends it. Qt
    // reports such an aborted request as cancelled, which is the code expected here.
    account.service().answerNext(QStringLiteral("get_worlds"), Answer::silence());
    const Received timedOut = call(QStringLiteral("get_worlds"));
    ASSERT_TRUE(timedOut.error);
    EXPECT_EQ(timedOut.error->kind, ApiError::Kind::Transport);
    EXPECT_EQ(timedOut.error->code, QNetworkReply::OperationCanceledError);
}

TEST_F(AccountApiClientTest, ConnectionRefusedIsATransportError)
{
    // Listening without a port number makes the system pick a free one. After close() nobody
    // listens there, so a connection is refused at once. The port has to be read first, because a
    // closed server reports 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    auto settings = account.clientSettings();
    settings.host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    client = std::make_unique<AccountApiClient>(settings, account.identity());

    const Received received = call(QStringLiteral("ping"));
    ASSERT_TRUE(received.error);
    EXPECT_EQ(received.error->kind, ApiError::Kind::Transport);
    EXPECT_EQ(received.error->code, QNetworkReply::ConnectionRefusedError);
}

TEST_F(AccountApiClientTest, UntrustedCertificateFailsAndIsNeverAccepted)
{
    auto settings = account.clientSettings();
    settings.caCertificateFile.clear();
    client = std::make_unique<AccountApiClient>(settings, account.identity());

    const Received received = call(QStringLiteral("ping"));
    ASSERT_TRUE(received.error);
    EXPECT_EQ(received.error->kind, ApiError::Kind::Transport);
    EXPECT_EQ(received.error->code, QNetworkReply::SslHandshakeFailedError);
    // The TLS handshake failed before any HTTP was sent, so no session, parameter or signature
    // left the client.
    EXPECT_TRUE(account.service().requests().isEmpty());
}

TEST_F(AccountApiClientTest, LoggedOutSignalsWithTheLocationAndSkipsTheCompletion)
{
    // The spy is connected before the request goes out, so the signal cannot be missed.
    QSignalSpy signedOut(client.get(), &AccountApiClient::signedOutElsewhere);
    account.service().answerNext(QStringLiteral("get_friends"),
                                 Answer::loggedOut(QStringLiteral("Reykjavík")));
    bool completed = false;
    // Not sent through call(), which would wait for the completion that must stay away here.
    client->sendServerRequest(QStringLiteral("get_friends"), QVariantMap{},
                              [&](auto &&...) { completed = true; });

    ASSERT_TRUE(vq::test::waitUntil([&] { return signedOut.count() == 1; }));
    EXPECT_EQ(signedOut.at(0).at(0).toString(), QStringLiteral("Reykjavík"));
    EXPECT_FALSE(completed);
    EXPECT_EQ(vq::store::SignedOutAlert::title(), QStringLiteral("Signed Out!"));
    // The location from the reply is placed in brackets within the message.
    EXPECT_EQ(vq::store::SignedOutAlert::message(QStringLiteral("Reykjavík")),
              QStringLiteral("Sorry, you signed in from another location (Reykjavík)."));
}

TEST_F(AccountApiClientTest, RequestFromAWorkerThreadCompletesOnTheMainThread)
{
    account.service().addHandler(QStringLiteral("ping"),
                                 [](const auto &) { return Answer::ok({}); });
    Received received;
    // The worker does nothing but send. Its function captures locals by reference, so it must have
    // finished before the test returns.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        client->sendServerRequest(QStringLiteral("ping"), QVariantMap{},
                                  [&](auto &&...) {
                                      received.called = true;
                                      // Recorded inside the completion, the one place where the
                                      // delivering thread can be seen.
                                      received.onMainThread = vq::platform::isMainThread();
                                  });
    }));
    worker->start();
    ASSERT_TRUE(vq::test::waitUntil([&] { return received.called; }));
    // Destroying a QThread that is still running aborts the process, so it is joined before the
    // pointer goes out of scope.
    worker->wait();
    EXPECT_TRUE(received.onMainThread);
}

TEST(AccountApiSettings, ComeFromTheMakersSettings)
{
    // The four values all differ, so a setting copied into the wrong field would show up.
    const auto maker = vq::platform::MakerSettings::fromValues(
        {{"apiHost", "127.0.0.1:8443"}, {"apiPathToken", "token"}, {"apiSigningSalt", "salt"},
         {"apiCaCertificateFile", "/run/ca.pem"}});
    const auto settings = vq::store::AccountApiSettings::fromMakerSettings(maker);
    EXPECT_EQ(settings.host, QStringLiteral("127.0.0.1:8443"));
    EXPECT_EQ(settings.keys.pathToken, QStringLiteral("token"));
    EXPECT_EQ(settings.keys.signingSalt, QStringLiteral("salt"));
    EXPECT_EQ(settings.caCertificateFile, QStringLiteral("/run/ca.pem"));
}

} // namespace
