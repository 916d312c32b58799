/*
 * Loads a page through WebView and watches from outside how processes come with it and end with
 * the view. Results arrive asynchronously, so a test hands over callbacks that fill optionals and
 * turns the event loop until they hold a value. The failure case points an environment variable at
 * a missing program and expects the same callbacks to report it.
 */
#include "platform/WebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using vq::platform::WebView;

namespace {

// The processes this test program started that are still there.
QStringList childProcesses()
{
    QStringList children;
    // Linux lists children under the thread that started them, so each thread of this process has
    // to be looked at.
    const QString tasks = QStringLiteral("/proc/%1/task").arg(QCoreApplication::applicationPid());
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
        // A thread may end after the listing was made; its file then fails to open and is passed
        // over.
        if (file.open(QIODevice::ReadOnly))
            children += QString::fromLatin1(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return children;
}

} // namespace

TEST(WebViewTest, ThePageRunsInAProcessThatEndsWithTheViewAndTakesItsHelpersAlong)
{
    auto view = std::make_unique<WebView>();
    EXPECT_TRUE(childProcesses().isEmpty()) << "no page, no process";
    view->show();
    std::optional<bool> loaded;
    QObject::connect(view.get(), &WebView::loadFinished, [&loaded](bool ok) { loaded = ok; });
    view->loadHtml(QStringLiteral("<title>Shown</title><p>a page</p>"));
    ASSERT_TRUE(QTest::qWaitFor([&loaded] { return loaded.has_value(); }, 60'000));
    EXPECT_TRUE(*loaded);
    // The outer optional tells whether the script has answered, the inner one whether the answer
    // holds a text.
    std::optional<std::optional<QString>> title;
    view->evaluate(QStringLiteral("document.title"), [&title](std::optional<QString> text) { title = text; });
    ASSERT_TRUE(QTest::qWaitFor([&title] { return title.has_value(); }, 60'000));
    EXPECT_EQ(*title, QStringLiteral("Shown"));
    EXPECT_GT(view->rendererProcessId(), 0);
    EXPECT_FALSE(childProcesses().isEmpty());

    view.reset();
    EXPECT_TRUE(QTest::qWaitFor([] { return childProcesses().isEmpty(); }, 20'000))
        << "the web engine's processes end with the page";
}

TEST(WebViewTest, WithoutItsProgramThePageFailsAndScriptsAnswerNothing)
{
    const QByteArray program = qgetenv("VARNOQUILL_WEB_PAGE_HOST");
    qputenv("VARNOQUILL_WEB_PAGE_HOST", "/nonexistent/varnoquill-web-page");
    WebView view;
    std::optional<bool> loaded;
    std::optional<std::optional<QString>> answer;
    QObject::connect(&view, &WebView::loadFinished, [&loaded](bool ok) { loaded = ok; });
    view.loadHtml(QStringLiteral("<p>never shown</p>"));
    view.evaluate(QStringLiteral("'anything'"), [&answer](std::optional<QString> text) { answer = text; });
    const bool ended = QTest::qWaitFor([&] { return loaded && answer; }, 10'000);
    // Comes before the ASSERT, which would otherwise leave the test with the missing path still
    // set for later ones.
    qputenv("VARNOQUILL_WEB_PAGE_HOST", program);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(*loaded);
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_EQ(view.rendererProcessId(), 0);
}
