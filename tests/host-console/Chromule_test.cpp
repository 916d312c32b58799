/*
 * Checks the conversion of console text with ANSI escape codes into formatted text, and the
 * smaller steps behind it. The main test runs a table of chunks through the converter and compares
 * text, colour, font and underline character by character. Further tests take the parts one at a
 * time: finding codes and their positions, mapping codes to colours and back, deciding which code
 * ends a run, and writing codes into plain text. Colour tables belong to a Chromule object, so
 * tests that change one use their own.
 */
#include "host/AnsiColors.h"
#include "host/Chromule.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace vq::host;

namespace {

// Default12 is the 12 point font of text without a font code. Codes 1 and 22 switch to the system
// font's size, bold or regular, so after 22 the text doesn't return to Default12.
enum class FontKind { Default12, StandardBold, StandardRegular };

struct Segment
{
    QString text;
    QRgb color;
    FontKind font = FontKind::Default12;
    // The style number as underlineStyle reports it: 0 for none, 1 after code 4 and 9 after code
    // 21.
    int underline = 0;
};

struct ConversionCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores, as GoogleTest requires.
    const char *name;
    QString chunk;
    std::vector<Segment> segments; // the clean text, piece by piece
};

const QRgb white = qRgb(255, 255, 255);
const QRgb ansiRed = qRgb(194, 54, 33);

// Puts the escape character before the rest, so esc("[0m") is a complete reset sequence.
QString esc(const char *rest)
{
    return QStringLiteral("\x1b") + QString::fromUtf8(rest);
}

class ChromuleConversion : public ::testing::TestWithParam<ConversionCase>
{};

TEST_P(ChromuleConversion, GivesTheCleanTextWithItsFormats)
{
    const ConversionCase &testCase = GetParam();
    const Chromule chromule;
    const RichText rich = chromule.attributedStringWithANSIEscapedString(testCase.chunk);

    QString expectedText;
    for (const Segment &segment : testCase.segments)
        expectedText += segment.text;
    // Stops here if the text differs, because the positions below would then point at the wrong
    // characters.
    ASSERT_EQ(rich.text(), expectedText);

    // Read at run time, as the system font's size depends on the platform.
    const qreal standardSize = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
    qsizetype position = 0;
    for (const Segment &segment : testCase.segments) {
        // Positions run on across segments and count UTF-16 units, so an emoji takes two steps,
        // both of which must carry the format.
        for (qsizetype i = 0; i < segment.text.size(); ++i, ++position) {
            SCOPED_TRACE(position);
            const QTextCharFormat format = rich.formatAt(position);
            EXPECT_EQ(format.foreground().color().rgb(), segment.color);
            EXPECT_EQ(Chromule::underlineStyle(format), segment.underline);
            EXPECT_EQ(format.fontUnderline(), segment.underline != 0);
            EXPECT_EQ(format.fontWeight() == QFont::Bold, segment.font == FontKind::StandardBold);
            EXPECT_DOUBLE_EQ(format.fontPointSize(),
                             segment.font == FontKind::Default12 ? 12.0 : standardSize);
        }
    }
}

// Some values worked out: 67 - 16 = 51 = 1*36 + 2*6 + 3, which picks the cube levels 95, 135 and
// 175. Greys run from 8 at 232 to 8 + 23*10 = 238 at 255. 4294967327 is 2^32 + 31 and wraps to 31,
// red. 65536 has zero in its low 16 bits and so ends a run as a reset does. A chunk of just the
// two introducer characters is kept, while the same pair after other text is removed.
INSTANTIATE_TEST_SUITE_P(
    Chunks, ChromuleConversion,
    ::testing::Values(
        ConversionCase{"ResetEndsColour", esc("[31mred ") + esc("[0mplain"),
                       {{"red ", ansiRed}, {"plain", white}}},
        ConversionCase{"BoldAndColourToTheEnd", esc("[1;31mAlarm"),
                       {{"Alarm", ansiRed, FontKind::StandardBold}}},
        ConversionCase{"ExtendedColourEndedByEmptyReset", esc("[38;5;196mX ") + esc("[mY"),
                       {{"X ", qRgb(255, 0, 0)}, {"Y", white}}},
        ConversionCase{"ExtendedFirstGrey", esc("[38;5;232mA"), {{"A", qRgb(8, 8, 8)}}},
        ConversionCase{"ExtendedLastGrey", esc("[38;5;255mA"), {{"A", qRgb(238, 238, 238)}}},
        ConversionCase{"ExtendedCubeStart", esc("[38;5;16mA"), {{"A", qRgb(0, 0, 0)}}},
        ConversionCase{"ExtendedCubeMiddle", esc("[38;5;67mA"), {{"A", qRgb(95, 135, 175)}}},
        ConversionCase{"ExtendedBelowTheTable", esc("[38;5;15mA"), {{"A", white}}},
        ConversionCase{"ExtendedAboveTheTable", esc("[38;5;256mA"), {{"A", white}}},
        ConversionCase{"TrueColourIsIgnored", esc("[38;2;255;0;0mA"), {{"A", white}}},
        ConversionCase{"LoneThirtyEightIsDropped", esc("[38mA"), {{"A", white}}},
        ConversionCase{"ThirtyEightWithOneValueIsDropped", esc("[38;1mA"),
                       {{"A", white, FontKind::StandardBold}}},
        ConversionCase{"UnderlineEndedBy24", esc("[4mA ") + esc("[24mB"),
                       {{"A ", white, FontKind::Default12, 1}, {"B", white}}},
        ConversionCase{"DoubleUnderline", esc("[21mA"), {{"A", white, FontKind::Default12, 9}}},
        ConversionCase{"UnderlineSurvivesALaterFont", esc("[4;1mA"),
                       {{"A", white, FontKind::StandardBold, 1}}},
        ConversionCase{"BackgroundIsNotShown", esc("[42mX"), {{"X", white}}},
        ConversionCase{"CursorSequenceRemoved", esc("[?25lText"), {{"Text", white}}},
        ConversionCase{"EraseSequenceRemoved", esc("[2KText"), {{"Text", white}}},
        ConversionCase{"FortyEightValuesAreSeparateCodes", esc("[48;5;1mX"),
                       {{"X", white, FontKind::StandardBold}}},
        ConversionCase{"TwoCharactersUnchanged", "ab", {{"ab", white}}},
        ConversionCase{"LoneIntroducerUnchanged", esc("["), {{esc("["), white}}},
        ConversionCase{"CutOffIntroducer", "Done " + esc("["), {{"Done ", white}}},
        ConversionCase{"CutOffCode", "Done " + esc("[31"), {{"Done ", white}}},
        ConversionCase{"CutOffAfterSemicolon", "Done " + esc("[31;"), {{"Done ", white}}},
        ConversionCase{"EmptyFirstValueIsReset", esc("[;31mX"), {{"X", ansiRed}}},
        ConversionCase{"EmptyLastValueEndsBold", esc("[1;mX"), {{"X", white}}},
        ConversionCase{"NormalIntensityFont", esc("[1mA") + esc("[22mB"),
                       {{"A", white, FontKind::StandardBold},
                        {"B", white, FontKind::StandardRegular}}},
        ConversionCase{"DefaultColourCode", esc("[31mA") + esc("[39mB"),
                       {{"A", ansiRed}, {"B", white}}},
        ConversionCase{"LaterColourOverrides", esc("[31mA") + esc("[92mB"),
                       {{"A", ansiRed}, {"B", qRgb(85, 255, 85)}}},
        ConversionCase{"LaterExtendedColourOverridesAnOpenOne",
                       esc("[38;5;196mA") + esc("[38;5;21mB") + esc("[0mC"),
                       {{"A", qRgb(255, 0, 0)}, {"B", qRgb(0, 0, 255)}, {"C", white}}},
        ConversionCase{"ValueWrapsAt32Bits", esc("[4294967327mX"), {{"X", ansiRed}}},
        ConversionCase{"EndingComparesLow16Bits", esc("[31mA") + esc("[65536mB"),
                       {{"A", ansiRed}, {"B", white}}},
        ConversionCase{"PositionsInUtf16Units", esc("[31m") + QString::fromUtf8("\xF0\x9F\x98\x80") + esc("[0mx"),
                       {{QString::fromUtf8("\xF0\x9F\x98\x80"), ansiRed}, {"x", white}}}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(Chromule, FormattingDoesNotCarryOverToTheNextChunk)
{
    const Chromule chromule;
    // Nothing closes the red run in this chunk, so formatting kept in the object would show up in
    // the next one.
    chromule.attributedStringWithANSIEscapedString(esc("[31mred"));
    const RichText next = chromule.attributedStringWithANSIEscapedString("plain");
    EXPECT_EQ(next.formatAt(0).foreground().color().rgb(), white);
}

TEST(Chromule, EscapeCodesCarryTheirLocationsAndExtendedValues)
{
    struct Case
    {
        QString chunk;
        QString clean;
        QList<SGRCodeRecord> codes;
    };
    // Each record holds a code and its index in the clean text, so "a" before a sequence gives
    // location 1. An empty value counts as 0. Code 38 takes the next two values into its own
    // record: 38;2;255;0;0 gives one record with 2 and 255, then two plain zeros. With a single
    // value after it, 38 is dropped and that value stands alone. A sequence with another final
    // letter, such as H, gives no codes. In the cut-off "31;4" the 31 is complete through its
    // semicolon, the 4 is not.
    const std::vector<Case> cases{
        {esc("[m") + "a", "a", {{0, 0}}},
        {"a" + esc("[;31mb"), "ab", {{0, 1}, {31, 1}}},
        {esc("[1;mab"), "ab", {{1, 0}, {0, 0}}},
        {esc("[48;5;1mX"), "X", {{48, 0}, {5, 0}, {1, 0}}},
        {"x" + esc("[38;2;255;0;0mX"), "xX", {{38, 1, true, 2, 255}, {0, 1}, {0, 1}}},
        {esc("[38;5mX"), "X", {{5, 0}}},
        {esc("[31:1mX"), "X", {{311, 0}}}, // ":" is skipped inside the sequence
        {esc("[12;34H") + "pos", "pos", {}},
        {"Done " + esc("[31;4"), "Done ", {{31, 5}}},
    };
    for (const Case &c : cases) {
        QString clean;
        EXPECT_EQ(Chromule::escapeCodesForString(c.chunk, clean), c.codes) << c.chunk.toStdString();
        EXPECT_EQ(clean, c.clean);
    }
}

TEST(Chromule, ColourForCode)
{
    Chromule chromule;
    const struct
    {
        // Code 31 uses the terminal red, but background 41 is pure red, so the two tables differ.
        // Codes without a colour, here 0 and 200, fall back to black.
        quint32 code;
        QColor color;
    } cases[]{
        {30, AnsiColors::blackANSIColor()},       {31, AnsiColors::redANSIColor()},
        {37, AnsiColors::whiteANSIColor()},       {90, AnsiColors::brightBlackANSIColor()},
        {97, AnsiColors::brightWhiteANSIColor()}, {101, AnsiColors::brightRedANSIColor()},
        {41, QColor::fromRgbF(1, 0, 0)},          {47, QColor::fromRgbF(1, 1, 1)},
        {0, AnsiColors::blackANSIColor()},        {200, AnsiColors::blackANSIColor()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chromule.colorForSGRCode(c.code), c.color) << c.code;

    // ansiColors() gives access to the object's own table, so an inserted colour takes effect at
    // the next lookup.
    chromule.ansiColors().insert(31, Qt::cyan);
    EXPECT_EQ(chromule.colorForSGRCode(31), QColor(Qt::cyan));
}

TEST(Chromule, ExtendedTableIsTheXtermPalette)
{
    const Chromule chromule;
    const auto &colors = chromule.extendedColors();
    EXPECT_EQ(colors[0].rgb(), qRgb(0, 0, 0));
    // The table starts at code 16, so the index is the code minus 16. 196 gives 180 = 5*36, full
    // red without green or blue; 231 is the cube's last entry and 232 the first grey.
    EXPECT_EQ(colors[196 - 16].rgb(), qRgb(255, 0, 0));
    EXPECT_EQ(colors[21 - 16].rgb(), qRgb(0, 0, 255));
    EXPECT_EQ(colors[231 - 16].rgb(), qRgb(255, 255, 255));
    EXPECT_EQ(colors[232 - 16].rgb(), qRgb(8, 8, 8));
    EXPECT_EQ(colors[255 - 16].rgb(), qRgb(238, 238, 238));
}

TEST(Chromule, WhichCodesEndARun)
{
    const struct
    {
        quint32 opening;
        std::vector<quint32> enders;
        // Codes near the edges of a range or from another group, which must leave the run open. 38
        // doesn't end a colour run, not even one opened by 38, although the conversion table
        // expects the later extended colour to show; that colour has to win over a run that is
        // still open. Code 5 opens nothing that can be ended, so even 0 is listed here.
        std::vector<quint32> others;
    } cases[]{
        {1, {0, 1, 2, 22}, {4, 24, 31, 39}},
        {21, {0, 4, 21, 24}, {1, 22, 39}},
        {38, {0, 30, 37, 39, 90, 97}, {38, 40, 49, 1}},
        {94, {0, 31, 39, 97}, {38, 98, 100}},
        {100, {0, 40, 47, 49, 100, 107}, {39, 30, 48}},
        {5, {}, {0, 1, 5}},
    };
    for (const auto &c : cases) {
        // The ending code is the first argument and the opening code the second; swapping them
        // would ask a different question.
        for (quint32 code : c.enders)
            EXPECT_TRUE(Chromule::sgrCodeEndsFormattingIntroducedByCode(code, c.opening))
                << code << " should end " << c.opening;
        for (quint32 code : c.others)
            EXPECT_FALSE(Chromule::sgrCodeEndsFormattingIntroducedByCode(code, c.opening))
                << code << " should not end " << c.opening;
    }
}

TEST(Chromule, EscapedStringFromCodesAndLocations)
{
    // Given out of order on purpose: codes are placed by location, so 31 comes first. The two at
    // location 3 keep their order and get a sequence each, and the one at 99, beyond the six
    // characters, is left out.
    const QList<SGRCodeRecord> codes{{0, 3}, {31, 0}, {1, 99}, {4, 3}};
    EXPECT_EQ(Chromule::ansiEscapedStringWithCodesAndLocations(codes, "abcdef"),
              esc("[31mabc") + esc("[0m") + esc("[4mdef"));
}

TEST(Chromule, CodeForColour)
{
    Chromule chromule;
    // The flag picks foreground codes when true and background codes when false. Terminal red is
    // thus 31 as foreground but has no background code, since 41 is pure red; -1 means no exact
    // match.
    EXPECT_EQ(chromule.sgrCodeForColor(AnsiColors::redANSIColor(), true), 31);
    EXPECT_EQ(chromule.sgrCodeForColor(QColor::fromRgbF(1, 0, 0), false), 41);
    EXPECT_EQ(chromule.sgrCodeForColor(AnsiColors::brightCyanANSIColor(), true), 96);
    EXPECT_EQ(chromule.sgrCodeForColor(AnsiColors::brightCyanANSIColor(), false), 106);
    EXPECT_EQ(chromule.sgrCodeForColor(AnsiColors::redANSIColor(), false), -1);
    EXPECT_EQ(chromule.sgrCodeForColor(QColor(1, 2, 3), true), -1);

    // 45 is a background code, so the new colour is found only when searching backgrounds.
    chromule.ansiColors().insert(45, QColor(1, 2, 3));
    EXPECT_EQ(chromule.sgrCodeForColor(QColor(1, 2, 3), true), -1);
    EXPECT_EQ(chromule.sgrCodeForColor(QColor(1, 2, 3), false), 45);
}

TEST(Chromule, ClosestCodeForColour)
{
    Chromule chromule;
    // An invalid colour has no nearest code and gives -1, whereas valid colours needn't match
    // exactly: (200, 60, 40) is close to the terminal red (194, 54, 33) and gives 31.
    EXPECT_EQ(chromule.closestSGRCodeForColor(QColor(), true), -1);
    EXPECT_EQ(chromule.closestSGRCodeForColor(AnsiColors::greenANSIColor(), true), 32);
    EXPECT_EQ(chromule.closestSGRCodeForColor(QColor(200, 60, 40), true), 31);
    EXPECT_EQ(chromule.closestSGRCodeForColor(QColor(250, 60, 35), false), 101);
    EXPECT_EQ(chromule.closestSGRCodeForColor(QColor(100, 100, 100), true), 30);

    // A full tie goes to the earlier colour of red, magenta, blue, green, cyan, yellow.
    chromule.ansiColors().insert(33, QColor(0, 0, 255));
    // The yellow and blue slots now hold the same colour, so their distances are equal. Blue
    // precedes yellow in the tie order, which gives 34 and not the lower number 33.
    chromule.ansiColors().insert(34, QColor(0, 0, 255));
    EXPECT_EQ(chromule.closestSGRCodeForColor(QColor(0, 0, 250), true), 34);
}

TEST(Chromule, HsbComponents)
{
    const HsbComponents black = hsbComponentsOfColor(QColor(0, 0, 0));
    // Black has no hue, which is marked by -1. Other hues are in degrees, while saturation and
    // brightness run from 0 to 1.
    EXPECT_FLOAT_EQ(black.hue, -1);
    EXPECT_FLOAT_EQ(black.saturation, 0);
    const HsbComponents magenta = hsbComponentsOfColor(QColor(255, 0, 255));
    EXPECT_FLOAT_EQ(magenta.hue, 300);
    EXPECT_FLOAT_EQ(magenta.saturation, 1);
    EXPECT_FLOAT_EQ(magenta.brightness, 1);
    EXPECT_FLOAT_EQ(hsbComponentsOfColor(QColor(0, 255, 0)).hue, 120);
    EXPECT_FLOAT_EQ(hsbComponentsOfColor(QColor(0, 0, 255)).hue, 240);
}

} // namespace
