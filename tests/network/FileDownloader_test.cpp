#include "tests/support/StandInAccount.h"

#include "platform/FileDownloader.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vq::platform::DownloadResponse;
using vq::platform::FileDownloader;
using vq::standin::Answer;

namespace {

// 19 bytes repeated 20000 times make 380000 bytes.
const QByteArray payload = QByteArray("core archive bytes ").repeated(20000);

struct DownloadCase
{
    // Also becomes the test name suffix, where GoogleTest accepts only letters, digits and
    // underscores, without duplicates.
    const char *label;
    std::optional<Answer> answer; // none: nothing listens on the port
    // Whether the response callback must run. An error status arrives with headers too, yet the
    // 404 and 500 cases expect false here.
    bool responds;
    // Whether an error must be reported; the completion flag must then be false.
    bool fails;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so failures show
// the label instead of a byte dump.
void PrintTo(const DownloadCase &c, std::ostream *out)
{
    *out << c.label;
}

// The automatic length is switched off so that the given one is the only length announced for the
// one-byte body. The case below passes 999999999999999999, which still fits a signed 64-bit
// integer, so the number itself can be read without overflow.
Answer announcing(const QByteArray &length)
{
    Answer answer = Answer::raw("x", "application/zip");
    answer.withLength = false;
    answer.headers.append(std::pair(QByteArray("Content-Length"), length));
    return answer;
}

Answer withStatus(int status)
{
    Answer answer = Answer::raw("<html>no</html>", "text/html");
    answer.statusCode = status;
    return answer;
}

Answer droppedHalfway()
{
    Answer answer = Answer::raw(payload, "application/zip");
    answer.delivery = Answer::Delivery::HalfThenClose;
    return answer;
}

// Neither a body nor a length is given, and the case expects success: an unknown length alone must
// not count as a failure.
Answer withoutLength()
{
    Answer answer = Answer::raw({}, "text/plain");
    answer.withLength = false;
    return answer;
}

class Downloads : public ::testing::TestWithParam<DownloadCase>
{
protected:
    vq::test::StandInAccount account;
    QTemporaryDir folder;
};

// Every callback in its order; the completion comes exactly once and last, after errors too.
TEST_P(Downloads, ReportThroughTheFourCallbacks)
{
    const DownloadCase &c = GetParam();
    auto settings = account.clientSettings();
    if (c.answer) {
        account.service().answerNext(QStringLiteral("get_update"), *c.answer);
    } else {
        // Listening without a port number lets the system choose a free one. The server is
        // destroyed at the end of this block, which closes the port again, so the later connection
        // is refused.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        settings.host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    }
    // Built only now because the host in the settings may have been replaced just above.
    const vq::store::AccountApiClient client(settings, account.identity());
    const QUrl url = client.signedUrl(QStringLiteral("get_update"), QVariantMap{});

    // The callbacks hold references to these locals. They are declared before the downloader and
    // so are destroyed after it.
    QStringList events;
    DownloadResponse response;
    QString completedPath;
    bool completed = false;
    FileDownloader downloader({std::chrono::milliseconds(30000), client.sslConfiguration()});
    downloader.start(url, folder.path(),
                     {[&](const DownloadResponse &r) {
                          events << QStringLiteral("response");
                          response = r;
                      },
                      [&](qint64, qint64) {
                          // Runs of progress collapse into one entry, since their number depends
                          // on how the data arrives. Three reports after a response give "response
                          // progress", while progress after an error would still be added and be
                          // caught below.
                          if (events.isEmpty() || events.constLast() != QStringLiteral("progress"))
                              events << QStringLiteral("progress");
                      },
                      [&](const QString &) { events << QStringLiteral("error"); },
                      [&](const QString &path, bool whole) {
                          events << QStringLiteral("completion");
                          completedPath = path;
                          completed = whole;
                      }});
    ASSERT_TRUE(vq::test::waitUntil([&] { return events.contains(QStringLiteral("completion")); }));

    EXPECT_EQ(events.count(QStringLiteral("completion")), 1);
    EXPECT_EQ(events.constLast(), QStringLiteral("completion"));
    EXPECT_EQ(events.contains(QStringLiteral("response")), c.responds)
        << events.join(u' ').toStdString();
    EXPECT_EQ(events.contains(QStringLiteral("error")), c.fails) << events.join(u' ').toStdString();
    if (c.fails) {
        // The search starts at the first error, so progress before it is allowed, as in a transfer
        // that breaks off midway.
        const auto error = events.indexOf(QStringLiteral("error"));
        EXPECT_EQ(events.indexOf(QStringLiteral("progress"), error), -1);
    }
    EXPECT_EQ(completed, !c.fails);
    // The path is expected after failures as well, so a caller must look at the flag, not the
    // path, to know whether the file is whole.
    EXPECT_EQ(completedPath, folder.filePath(QStringLiteral("get_update")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Downloads,
    ::testing::Values(DownloadCase{"Whole", Answer::raw(payload, "application/zip"), true, false},
                      DownloadCase{"WithoutLength", withoutLength(), true, false},
                      DownloadCase{"Status404", withStatus(404), false, true},
                      DownloadCase{"Status500", withStatus(500), false, true},
                      DownloadCase{"LengthBeyondFreeSpace", announcing("999999999999999999"),
                                   false, true},
                      DownloadCase{"DroppedHalfway", droppedHalfway(), true, true},
                      DownloadCase{"ConnectionRefused", std::nullopt, false, true}),
    [](const auto &testInfo) { return std::string(testInfo.param.label); });

// Uses the parameterised fixture only for its account and folder; a plain TEST_F has no parameter,
// so GetParam() must not be called here.
TEST_F(Downloads, StreamsTheBodyOverAnyOldFileAndShowsTheHeaders)
{
    Answer archive = Answer::raw(payload, "application/zip");
    // The value holds a backslash followed by the letter n, not a line break, which a header could
    // not carry. It must arrive unchanged.
    archive.headers.append(std::pair(QByteArray("Content-Message"), QByteArray("Fixes\\nMore")));
    account.service().answerNext(QStringLiteral("get_update"), archive);
    const auto client = account.makeClient();
    QFile file(folder.filePath(QStringLiteral("get_update")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The old file is 760000 bytes, twice the new body, so one that was overwritten without being
    // cut short would keep 380000 stale bytes and fail the last comparison.
    file.write(payload + payload);
    file.close();

    DownloadResponse response;
    qint64 lastReceived = 0;
    qint64 expected = 0;
    bool done = false;
    FileDownloader downloader({std::chrono::milliseconds(30000), client->sslConfiguration()});
    // No error callback is passed and the completion flag is ignored; a failed transfer shows in
    // the status, the counts and the file contents checked below.
    downloader.start(client->signedUrl(QStringLiteral("get_update"), QVariantMap{}), folder.path(),
                     {[&](const DownloadResponse &r) { response = r; },
                      [&](qint64 received, qint64 total) {
                          lastReceived = received;
                          expected = total;
                      },
                      {},
                      [&](const QString &, bool) { done = true; }});
    ASSERT_TRUE(vq::test::waitUntil([&] { return done; }));

    EXPECT_EQ(response.statusCode, 200);
    // HTTP header names ignore case, so the lower-case spelling has to find the header too.
    EXPECT_EQ(response.header("content-length"), QByteArray::number(payload.size()));
    EXPECT_EQ(response.header("Content-Message"), QByteArray("Fixes\\nMore"));
    EXPECT_FALSE(response.hasHeader("Content-Range"));
    EXPECT_EQ(lastReceived, payload.size());
    EXPECT_EQ(expected, payload.size());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), payload);
}

TEST(FileDownloader, FolderThatCannotBeWrittenFailsWithoutAsking)
{
    QTemporaryDir scratch;
    // A regular file stands where the folder should be, so no file can be created beneath it.
    const QString notAFolder = scratch.filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QStringList events;
    FileDownloader downloader({});
    downloader.start(QUrl(QStringLiteral("https://127.0.0.1:1/token/get_update")), notAFolder,
                     {[&](const DownloadResponse &) { events << QStringLiteral("response"); },
                      {},
                      [&](const QString &) { events << QStringLiteral("error"); },
                      [&](const QString &, bool completed) {
                          events << (completed ? QStringLiteral("completed")
                                               : QStringLiteral("incomplete"));
                      }});
    EXPECT_TRUE(events.isEmpty()); // nothing is reported inside start()
    // One error and one completion make two events; the comparison below then fixes their order.
    ASSERT_TRUE(vq::test::waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (QStringList{"error", "incomplete"}));
}

} // namespace
