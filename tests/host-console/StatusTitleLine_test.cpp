/*
 * Checks how a chunk of output is recognised as a status line, which figures are read from it, and
 * how the console header is put together. The samples are built from parts joined by bars, and
 * many of them are malformed on purpose, to fix what a part that cannot be read leaves behind.
 */
#include "host/StatusTitleLine.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <climits>

using vq::host::StatusTitleLine;

namespace {

QString statusLine(const QStringList &parts)
{
    return QStringLiteral("\x1b]") + parts.join(u'|');
}

// Parts that are missing or misshapen leave the defaults of 1 player, 10 at most and 0 ticks.
// Ticks are cut at the point, so 19.98 gives 19. A part naming both Online and TPS is read for
// both, and the digits 2 and 9 then join to 29 ticks.
TEST(StatusTitleLine, ReadsPlayersTicksAndMemory)
{
    const struct
    {
        const char *name;
        QString chunk;
        int players;
        int maximum;
        int ticks;
        QString memory;
    } cases[]{
        {"players, ticks and memory",
         statusLine({"x", "Online 3/20", "Memory 50 MB", "y", "TPS 19.98", "z"}), 3, 20, 19,
         "Memory 50 MB"},
        {"no players part keeps the defaults",
         statusLine({"a", "b", "c", "d", "e", "f"}), 1, 10, 0, ""},
        {"players part without a slash", statusLine({"Online 3", "", "", "", "", ""}), 1, 10, 0, ""},
        {"players part with two slashes", statusLine({"Online 3/4/5", "", "", "", "", ""}), 1, 10,
         0, ""},
        {"empty counts give 0", statusLine({"Online /", "", "", "", "", ""}), 0, 0, 0, ""},
        {"later part overrides",
         statusLine({"Online 1/2", "Online 7/8", "TPS 5", "TPS 20.0", "", ""}), 7, 8, 20, ""},
        {"ticks without digits", statusLine({"TPS .", "", "", "", "", ""}), 1, 10, 0, ""},
        {"one part read as several", statusLine({"Online 2/9 TPS", "", "", "", "", ""}), 2, 9,
         29, ""},
        {"huge count saturates", statusLine({"Online 99999999999/1", "", "", "", "", ""}),
         INT_MAX, 1, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = StatusTitleLine::parse(c.chunk);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->players, c.players);
        EXPECT_EQ(line->maximumPlayers, c.maximum);
        EXPECT_EQ(line->ticksPerSecond, c.ticks);
        EXPECT_EQ(line->memoryText, c.memory);
    }
}

// One condition fails in each line: five parts where six are needed, no escape character in front,
// and a wrong bracket after it.
TEST(StatusTitleLine, OtherChunksAreNotStatusLines)
{
    EXPECT_FALSE(StatusTitleLine::parse(statusLine({"x", "Online 3/20", "Memory", "y", "TPS 19"})));
    EXPECT_FALSE(StatusTitleLine::parse("]x|Online 3/20|Memory|y|TPS 19|z"));
    EXPECT_FALSE(StatusTitleLine::parse(QStringLiteral("\x1b[x|Online 3/20|Memory|y|TPS 19|z")));
}

TEST(StatusTitleLine, ConsoleHeader)
{
    StatusTitleLine line;
    // The outer spaces and the words Memory and threads drop out of the header, which keeps the
    // figures.
    line.memoryText = " Memory 50 MB, threads 12 ";
    EXPECT_EQ(line.consoleHeader("7 MB"), "50 MB, 12 (7 MB)");
    line.memoryText = "Memory 50 MB";
    EXPECT_EQ(line.consoleHeader(vq::host::residentMemoryText(std::nullopt)), "50 MB ()");
    // 5 * 1048576 + 1023 bytes are rounded down to 5 MB; an unknown size, as above, gives empty
    // brackets.
    EXPECT_EQ(vq::host::residentMemoryText((quint64(5) << 20) + 1023), "5 MB");
}

} // namespace
