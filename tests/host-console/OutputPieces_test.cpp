/*
 * Checks how a big write is cut into pieces of bounded length that still join to the same text.
 * The preferred cut is after the last line end within the bound, unless that would split an escape
 * code or change how the next piece is read.
 */
#include "host/OutputPieces.h"

#include <gtest/gtest.h>

using namespace vq::host;

namespace {

TEST(OutputPieces, CutsBigWritesAtTheBoundWithoutBreakingWhatMustStayWhole)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // With a bound of 8, "abcdefg\n+op" is cut before the line feed, since a piece starting with
    // "+" would pass for a command. "abc\n" is not cut after its line feed either: the next piece
    // would start like a status line.
    const struct
    {
        const char *name;
        QString text;
        QStringList pieces;
    } cases[]{
        {"empty write", "", {""}},
        {"at the bound", "abcdefgh", {"abcdefgh"}},
        {"one past the bound", "abcdefghi", {"abcdefgh", "i"}},
        {"cut after the last line end in the bound", "ab\ncd\nefgh", {"ab\ncd\n", "efgh"}},
        {"a line end just past the bound is not used", "abcdefgh\nij", {"abcdefgh", "\nij"}},
        {"escape code across the bound", "abcde\x1b[31mx", {"abcde", "\x1b[31mx"}},
        {"escape code ending at the bound", "abc\x1b[31mx", {"abc\x1b[31m", "x"}},
        {"line end inside an escape code", "a\n\x1b[3\n1mxy", {"a\n", "\x1b[3\n1mxy"}},
        {"escape code longer than the bound", "\x1b[1111111111m", {"\x1b[111111", "1111m"}},
        {"character pair across the bound", "abcdefg" + emoji, {"abcdefg", emoji}},
        {"no command line made by the cut", "abcdefg\n+op", {"abcdefg", "\n+op"}},
        {"no status line made by the cut", "abc\n\x1b]0;x|y", {"abc\n\x1b]0;", "x|y"}},
        {"three pieces", "aaaa\nbbbb\ncccc\n", {"aaaa\n", "bbbb\n", "cccc\n"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(boundedOutputPieces(c.text, 8), c.pieces) << c.name;
}

TEST(OutputPieces, PiecesTogetherGiveTheWholeWriteBack)
{
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("\x1b[38;5;%1mline %1\n").arg(i % 256);
    const QStringList pieces = boundedOutputPieces(text);
    // Makes sure the text was really cut, or the checks below would prove little.
    EXPECT_GT(pieces.size(), 1);
    for (const QString &piece : pieces)
        EXPECT_LE(piece.size(), outputPieceLength);
    EXPECT_EQ(pieces.join(QString()), text);
}

} // namespace
