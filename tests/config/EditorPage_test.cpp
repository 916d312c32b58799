/*
 * Checks how a file's text gets into the CodeMirror page: first it is escaped as the body of a
 * JSON string, then it takes the place of a marker in the page template. The first test runs a
 * table of texts, and the other two search the finished page as a string, so no browser has to run
 * it.
 */
#include "config/EditorPage.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vq::config;

namespace {

struct EscapeCase
{
    QString text;
    QString escaped;
};

} // namespace

TEST(EditorPage, EscapesTextAsTheBodyOfAJsonString)
{
    const EscapeCase cases[] = {
        {QString(), QString()},
        {QStringLiteral("plain: text"), QStringLiteral("plain: text")},
        {QStringLiteral("say \"hi\""), QStringLiteral("say \\\"hi\\\"")},
        {QStringLiteral("C:\\path"), QStringLiteral("C:\\\\path")},
        {QStringLiteral("a/b"), QStringLiteral("a\\/b")},
        {QStringLiteral("\b\f\n\r\t"), QStringLiteral("\\b\\f\\n\\r\\t")},
        {QStringLiteral("\x01|\x1f"), QStringLiteral("\\u0001|\\u001f")},
        {QString(QChar(0)), QStringLiteral("\\u0000")},
        {QStringLiteral("\x7f"), QStringLiteral("\x7f")},
        {QStringLiteral("Grüße, 日本 😀"), QStringLiteral("Grüße, 日本 😀")},
        {QStringLiteral("\u2028"), QStringLiteral("\u2028")},
        {QStringLiteral("</script>"), QStringLiteral("<\\/script>")},
        {QStringLiteral("# <!--<script>"), QStringLiteral("# \\u003c!--<script>")},
        {QStringLiteral("REPLACEMENT_MARKER"), QStringLiteral("REPLACEMENT_MARKER")},
    };
    for (const EscapeCase &test : cases)
        EXPECT_EQ(stringEscapedForJavasacript(test.text), test.escaped) << qPrintable(test.text);
}

TEST(EditorPage, PageHoldsCodeMirrorAndOneMarkerWithCrLfLineEnds)
{
    const QString page = editorPage::pageTemplate();
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!doctype html>\r\n\r\n<script>\r\n")));
    // The pattern needs a character before the line feed, so it cannot match one at the very
    // start; the check above covers that spot.
    EXPECT_FALSE(page.contains(QRegularExpression(QStringLiteral("[^\r]\n")))) << "every line ends in CR LF";
    EXPECT_EQ(page.count(QStringLiteral("<script>")), 2) << "CodeMirror, then the start script";
    EXPECT_EQ(page.count(QStringLiteral("<style>")), 1);
    // One match with quotes and one without mean that the quoted marker is the only one.
    EXPECT_EQ(page.count(QStringLiteral("\"REPLACEMENT_MARKER\"")), 1);
    EXPECT_EQ(page.count(QStringLiteral("REPLACEMENT_MARKER")), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("<textarea id=\"code\"></textarea>")));
    const qsizetype core = page.indexOf(QStringLiteral("CodeMirror.version = "));
    const qsizetype yaml = page.indexOf(QStringLiteral("defineMode(\"yaml\""));
    const qsizetype fullScreen = page.indexOf(QStringLiteral("defineOption(\"fullScreen\""));
    const qsizetype night = page.indexOf(QStringLiteral(".cm-s-night"));
    const qsizetype fullScreenStyle = page.indexOf(QStringLiteral(".CodeMirror-fullscreen {"));
    // indexOf gives -1 for a missing piece, so the rising chain proves presence as well as order.
    EXPECT_TRUE(core > 0 && core < yaml && yaml < fullScreen && fullScreen < page.indexOf(QStringLiteral("<style>")));
    EXPECT_TRUE(night > page.indexOf(QStringLiteral("<style>")) && night < fullScreenStyle);
    EXPECT_TRUE(page.contains(QStringLiteral("theme: \"night\"")));
}

TEST(EditorPage, PutsTheTextInPlaceOfTheMarkerInOnePass)
{
    // The text holds the marker's own name: the template's marker goes, the text's copy stays, and
    // the count is again one.
    const QString page = editorPage::withText(QStringLiteral("a: REPLACEMENT_MARKER \"q\""));
    EXPECT_TRUE(page.contains(QStringLiteral(".value = \"a: REPLACEMENT_MARKER \\\"q\\\"\";")));
    EXPECT_EQ(page.count(QStringLiteral("REPLACEMENT_MARKER")), 1);
}
