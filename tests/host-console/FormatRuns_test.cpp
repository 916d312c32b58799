/*
 * Checks that format runs keep correct positions and lengths beyond the 32-bit range when they are
 * appended, split by a format change and cut from the front.
 */
#include "host/FormatRuns.h"

#include <gtest/gtest.h>

using vq::host::FormatRuns;

namespace {

QTextCharFormat coloured(Qt::GlobalColor colour)
{
    QTextCharFormat format;
    format.setForeground(QColor(colour));
    return format;
}

// The runs need no text: positions past 2^31 are tested without allocating one.
TEST(FormatRuns, PositionsPastTwoToTheThirtyFirstKeepTheirPlace)
{
    // The cast comes before the shift, as 1 << 31 does not fit in an int.
    constexpr qsizetype twoTo31 = qsizetype(1) << 31;
    const QTextCharFormat plain;
    const QTextCharFormat red = coloured(Qt::red);
    QTextCharFormat redBold = red;
    redBold.setFontWeight(QFont::Bold);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);

    FormatRuns runs;
    runs.append(twoTo31 - 1, plain);
    runs.append(3, red); // across the boundary
    runs.append(twoTo31, plain);
    EXPECT_EQ(runs.length(), 2 * twoTo31 + 2);

    // The end is exclusive: four characters change, the last red one and the first three plain
    // ones, which splits both runs.
    runs.changeFormat(twoTo31 + 1, twoTo31 + 5,
                      [](QTextCharFormat &format) { format.setFontWeight(QFont::Bold); });
    const QList<FormatRuns::Run> changed = {
        {0, twoTo31 - 1, plain},
        {twoTo31 - 1, 2, red},
        {twoTo31 + 1, 1, redBold},
        {twoTo31 + 2, 3, bold},
        {twoTo31 + 5, twoTo31 - 3, plain},
    };
    EXPECT_EQ(runs.runs(), changed);
    EXPECT_EQ(runs.formatAt(twoTo31), red);
    EXPECT_EQ(runs.formatAt(2 * twoTo31 + 1), plain);

    // The cut falls inside the two-character red run, so one red character is left, and positions
    // count from 0 again.
    const QList<FormatRuns::Run> kept = {
        {0, 1, red},
        {1, 1, redBold},
        {2, 3, bold},
        {5, twoTo31 - 3, plain},
    };
    EXPECT_EQ(runs.mid(twoTo31, runs.length()).runs(), kept) << "what a trim keeps";
}

} // namespace
