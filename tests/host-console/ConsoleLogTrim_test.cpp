/*
 * Checks how the console log is cut to its last hundred pieces and how typed text becomes a
 * command and an echo line. A piece is the text between two line breaks, so a log that ends in a
 * break has an empty last piece.
 */
#include "host/ConsoleCommandPath.h"
#include "host/ConsoleLogTrim.h"

#include <gtest/gtest.h>

using namespace vq::host;

namespace {

QString numberedLines(int count, const QString &lineEnd = "\n")
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1").arg(i) + lineEnd;
    return text;
}

TEST(ConsoleLog, KeepsTheLastHundredPiecesWithTheBreakBeforeThem)
{
    const struct
    {
        const char *name;
        QString log;
        QString kept;
    } cases[]{
        {"150 lines ending in a line feed", numberedLines(150), "\n" + numberedLines(150).section('\n', 51)},
        {"no line break at all", QString(5000, 'x'), QString(5000, 'x')},
        {"100 pieces", numberedLines(99) + "tail", numberedLines(99) + "tail"},
        {"101 pieces", "first\n" + numberedLines(99) + "tail", "\n" + numberedLines(99) + "tail"},
        {"101 pieces, the first empty", "\n" + numberedLines(99) + "tail",
         "\n" + numberedLines(99) + "tail"},
        {"CR LF counts twice", numberedLines(60, "\r\n"),
         "\r\n" + numberedLines(60, "\r\n").section("\r\n", 11)},
        {"every kind of break",
         "a\r" + QString(99, QChar(0x2028)) + QChar(0x0085) + QChar(0x2029) + "b",
         QString(98, QChar(0x2028)) + QChar(0x0085) + QChar(0x2029) + "b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RichText log(c.log);
        // The result is the number of characters removed from the front, 0 if nothing was.
        EXPECT_EQ(trimConsoleLog(log), c.log.size() - c.kept.size());
        EXPECT_EQ(log.text(), c.kept);
    }
}

TEST(ConsoleLog, TrimKeepsFormatsAndTrimmingAgainChangesNothing)
{
    QTextCharFormat red;
    red.setForeground(Qt::red);
    RichText log(numberedLines(200));
    log.append("red\n", red);
    ASSERT_GT(trimConsoleLog(log), 0);
    const RichText kept = log;
    // The last character is the line feed, so size() - 2 is the "d" of "red".
    EXPECT_EQ(kept.formatAt(kept.size() - 2).foreground().color(), QColor(Qt::red));
    // The kept text starts with a break, hence with an empty piece; that break must not be trimmed
    // in the next round.
    EXPECT_EQ(trimConsoleLog(log), 0);
    EXPECT_EQ(log, kept);
}

TEST(ConsoleCommandPath, SlashAndPlusRules)
{
    // No value means nothing is sent, while an empty string is an empty command that is sent. One
    // slash is removed before the plus check, so "/+x" is held back like "+x".
    const struct
    {
        QString typed;
        std::optional<QString> sent;
    } cases[]{
        {"", std::nullopt},     {"/", QString()}, {"/help", "help"}, {"//x", "/x"},
        {"+v ON", std::nullopt}, {"/+x", std::nullopt}, {"say hi /all", "say hi /all"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(consoleCommandForTypedText(c.typed), c.sent) << c.typed.toStdString();
}

TEST(ConsoleCommandPath, EchoIsAWhiteLineWithoutAFontOfItsOwn)
{
    const RichText echo = consoleEchoLine("help");
    EXPECT_EQ(echo.text(), "> help\n");
    ASSERT_EQ(echo.runs().size(), 1);
    const QTextCharFormat format = echo.runs().first().format;
    EXPECT_EQ(format.foreground().color(), QColor::fromRgbF(1, 1, 1));
    EXPECT_FALSE(format.hasProperty(QTextFormat::FontPointSize));
    EXPECT_FALSE(format.hasProperty(QTextFormat::FontFamilies));
}

} // namespace
