/*
 * Drives the file editor with its page in the real web engine and compares the file on disk before
 * and after. The fixture presents the editor inside a navigation stack over a plain screen, waits
 * for the page to load, and can run scripts in it. Loading, reading the text back and closing are
 * asynchronous, so the tests wait for each before they look at the file. Several overwrite the
 * file after loading, to tell what Save wrote from what was there already.
 */
#include "config/fileEditConfigViewController.h"
#include "platform/AlertPresenter.h"
#include "platform/NavigationStack.h"
#include "tests/config/FakePluginsHost.h"
#include "tests/support/FakeScreenEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vq;
using config::fileEditConfigViewController;

namespace {

// The editor in the real web engine, presented over a plain screen as the plugins browser
// presents it, on a file of a fresh folder.
class FileEditorTest : public ::testing::Test
{
protected:
    FileEditorTest() { under.view()->resize(400, 700); }

    // The alert presenter is shared by the tests, so alerts left open are dismissed, or the next
    // test could find them. No event loop runs between tests, so screens waiting for deferred
    // deletion are deleted here.
    ~FileEditorTest() override
    {
        for (platform::Alert *shown : platform::AlertPresenter::instance().visibleAlerts())
            shown->dismissWithClickedButtonIndex(0, false);
        if (under.presentedScreen())
            under.dismissScreen(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString file() const { return folder.filePath(QStringLiteral("config.yml")); }

    void write(const QByteArray &content) const
    {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    QByteArray read() const
    {
        QFile in(file());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    // Presents the editor on the file, as the browser does.
    void present()
    {
        host.editPath = file();
        auto made = std::make_unique<fileEditConfigViewController>(environment, host);
        // Taken before ownership moves into the stack. As a QPointer it turns null when the editor
        // is deleted, which tests can check.
        editor = made.get();
        under.presentScreen(std::make_unique<platform::NavigationStack>(std::move(made)), false);
    }

    // Presents the editor; true once its page has loaded (the web engine loads asynchronously).
    bool open()
    {
        present();
        // Watching after present is early enough, because the signal comes once wait runs the
        // event loop. Its argument tells whether the load succeeded.
        QSignalSpy loaded(editor.data(), &fileEditConfigViewController::pageLoaded);
        return loaded.wait(30000) && loaded.first().first().toBool();
    }

    // Runs a script in the page and answers its text result (an empty optional for none).
    std::optional<QString> evaluate(const QString &script)
    {
        // The outer optional tells whether the page has answered at all, the inner one whether the
        // answer was text. Both lacks come back as an empty optional.
        std::optional<std::optional<QString>> result;
        editor->webView()->evaluate(script, [&result](std::optional<QString> text) { result = text; });
        EXPECT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 10000));
        return result.value_or(std::nullopt);
    }

    bool waitUntilClosed()
    {
        return QTest::qWaitFor([this] { return !under.presentedScreen(); }, 10000);
    }

    QTemporaryDir folder;
    test::FakePluginsHost host;
    test::FakeScreenEnvironment environment;
    platform::Screen under;
    QPointer<fileEditConfigViewController> editor;
};

} // namespace

TEST_F(FileEditorTest, TextComesBackFromSaveByteForByte)
{
    // Quotes, backslashes, line ends and script tags would end the string or the script early if
    // they went into the page unescaped. The second line adds a tab and characters of two, three
    // and four UTF-8 bytes.
    const QByteArray content = "name: \"Quoted\" \\ back\\slash /slash/ </script> <!--<script>\n"
                               "\ttabbed: Grüße 日本 😀\n"
                               "marker: REPLACEMENT_MARKER\n";
    write(content);
    ASSERT_TRUE(open());
    EXPECT_EQ(editor->title(), "config.yml") << "the name only, not the folder";
    EXPECT_EQ(evaluate(QStringLiteral("editor.getValue();")), QString::fromUtf8(content));
    EXPECT_EQ(evaluate(QStringLiteral("editor.getOption('theme');")), "night");

    write("stale"); // what Save writes comes from the page
    editor->saveClick();
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(read(), content);
}

TEST_F(FileEditorTest, SaveWritesLineFeedsAndEmptyFilesStayEmpty)
{
    struct Case
    {
        QByteArray stored;
        QByteArray saved;
    };
    // The first file shrinks from 12 bytes to 10 as its two carriage returns go. For the second,
    // an empty text must count as text: "stale" is on disk by then, so a save that skipped empty
    // text would leave it there.
    const Case cases[] = {
        {"a: 1\r\nb: 2\r\n", "a: 1\nb: 2\n"},
        {"", ""},
    };
    for (const Case &test : cases) {
        write(test.stored);
        ASSERT_TRUE(open());
        write("stale");
        editor->saveClick();
        ASSERT_TRUE(waitUntilClosed());
        EXPECT_EQ(read(), test.saved);
    }
}

TEST_F(FileEditorTest, CancelAsksFirstAndOkLeavesTheFileUntouched)
{
    write("a: 1\n");
    ASSERT_TRUE(open());
    // setValue returns nothing, so the script ends in a string to give evaluate a text result.
    evaluate(QStringLiteral("editor.setValue('changed'); 'done';"));

    editor->cancelClick();
    platform::Alert *confirm = platform::AlertPresenter::instance().findAlert(QStringLiteral("Cancel?"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->message(), "Are you sure you want to cancel without saving?");
    EXPECT_EQ(confirm->buttonTitles(), (QStringList{"Cancel", "OK"}));
    // Button 0 is the question's own Cancel, which goes back to editing; button 1 is OK, which
    // drops the edits.
    confirm->clickButton(0);
    EXPECT_TRUE(under.presentedScreen());
    EXPECT_EQ(evaluate(QStringLiteral("editor.getValue();")), "changed") << "the edits stay";

    editor->cancelClick();
    platform::AlertPresenter::instance().findAlert(QStringLiteral("Cancel?"))->clickButton(1);
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(read(), "a: 1\n");
}

TEST_F(FileEditorTest, NothingIsWrittenWhenThePageGivesNoText)
{
    write("a: 1\n");
    ASSERT_TRUE(open());
    // With the page's editor variable gone, the script that fetches the text yields none. Save
    // must then close and leave the file alone instead of writing an empty one.
    evaluate(QStringLiteral("editor = undefined; 'gone';"));
    editor->saveClick();
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(read(), "a: 1\n");
}

TEST_F(FileEditorTest, AFileThatIsNoLongerTextIsRefusedWithoutLoadingOrWriting)
{
    // 0xE9 opens a three-byte sequence in UTF-8, and nothing follows it here, so the bytes are not
    // valid text.
    write("caf\xE9");
    // Uses present and not open, since a refused file loads no page and open would wait for one in
    // vain.
    present();
    platform::Alert *refusal = platform::AlertPresenter::instance().findAlert(QStringLiteral("Error:"));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message(), "Sorry this type of file cannot be edited.");
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(read(), "caf\xE9");
}

TEST_F(FileEditorTest, TheRendererGoesWhenTheEditorCloses)
{
    write("a: 1\n");
    ASSERT_TRUE(open());
    // Asked for while the editor lives, as the web view cannot be reached once it has closed.
    const qint64 renderer = editor->webView()->rendererProcessId();
    ASSERT_GT(renderer, 0);
    // On Linux this entry exists for as long as the process does.
    const QString process = QStringLiteral("/proc/%1").arg(renderer);
    ASSERT_TRUE(QFile::exists(process));

    editor->cancelClick();
    platform::AlertPresenter::instance().findAlert(QStringLiteral("Cancel?"))->clickButton(1);
    ASSERT_TRUE(waitUntilClosed());
    // Deleting the closed screen is deferred; sending those events now carries it out, and the
    // pointer checked next turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
    EXPECT_TRUE(QTest::qWaitFor([&process] { return !QFile::exists(process); }, 10000))
        << "the page's renderer process ends with the editor";
}

// The first text is 5 bytes repeated 380,000 times, or 1,900,000 bytes. One extra character of
// escaping for each repeat already makes 2,280,000, so the size has to be judged after escaping.
// The second is 3,145,728 bytes before any escaping.
TEST_F(FileEditorTest, TextTooLargeForThePageIsRefusedWithoutWriting)
{
    // Below 2 MB as a file, above it once escaped into the page; then far above it.
    for (const QByteArray &large : {QByteArray("\"\t\"/\n").repeated(380000), QByteArray(3 * 1024 * 1024, 'a')}) {
        write(large);
        present();
        ASSERT_TRUE(waitUntilClosed());
        EXPECT_TRUE(platform::AlertPresenter::instance().findAlert(QStringLiteral("Error:")));
        EXPECT_EQ(read(), large);
        // The alert stays after the editor has closed, so it is answered here to let the next
        // round find its own.
        platform::AlertPresenter::instance().findAlert(QStringLiteral("Error:"))->clickButton(0);
    }
}
