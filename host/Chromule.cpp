/*
 * Converts console text with SGR escape sequences into formatted text, and codes with positions
 * back into escaped text. Parsing strips the sequences and notes the codes with their positions in
 * the stripped text. Opening codes then become runs, whose lengths are filled in once a later code
 * or the end of the text closes them. Last, the text is cut at the run boundaries and each stretch
 * gets one format. The colour tables used for this also serve the reverse search from a colour to
 * its code.
 */
#include "host/Chromule.h"

#include "host/AnsiColors.h"

#include <QFontDatabase>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace vq::host {

using namespace AnsiColors;

namespace {

const QString escapeIntroducer = QStringLiteral("\x1b[");

bool inRange(quint32 code, quint32 first, quint32 last)
{
    return code >= first && code <= last;
}

// Codes 1 and 22 both take their font from here, so such text has the system font's own size, not
// the 12 points set on m_font.
QFont systemFontAtStandardSize(bool bold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setBold(bold);
    return font;
}

// The values of one escape sequence; most have one to three, held without an allocation.
using SequenceValues = QVarLengthArray<quint32, 8>;

// Where the next escape sequence begins at or after `from`, or -1.
qsizetype nextIntroducer(const QString &text, qsizetype from)
{
    // An escape character without a bracket after it is passed over and stays in the text as an
    // ordinary character.
    for (qsizetype at = text.indexOf(u'\x1b', from); at >= 0; at = text.indexOf(u'\x1b', at + 1)) {
        if (QStringView(text).mid(at).startsWith(escapeIntroducer))
            return at;
    }
    return -1;
}

// The values of one sequence become code records; 38 takes the two values after it.
void appendCodeRecords(const SequenceValues &values, qsizetype location,
                       QList<SGRCodeRecord> &codes)
{
    // For 38;5;196 the record takes type 5 and colour 196, and the index skips both so that
    // neither is read as a code of its own.
    for (qsizetype i = 0; i < values.size(); ++i) {
        SGRCodeRecord record{values[i], location};
        if (values[i] == 38) {
            if (i + 2 >= values.size())
                continue; // a 38 without its two values is dropped
            record.hasExtended = true;
            record.extendedType = values[i + 1];
            record.extendedColor = values[i + 2];
            i += 2;
        }
        codes.append(record);
    }
}

void setFontOf(QTextCharFormat &format, const QFont &font)
{
    // Set property by property: a whole font would also reset the underline.
    format.setFontFamilies(font.families().isEmpty() ? QStringList{font.family()}
                                                     : font.families());
    format.setFontPointSize(font.pointSizeF());
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
}

// Pure primaries for the background codes 40 to 47, indexed by code minus 40. The foreground codes
// use the softer palette below.
const std::array<QColor, 8> &plainNamedColors()
{
    static const std::array<QColor, 8> colors{
        QColor::fromRgbF(0, 0, 0), QColor::fromRgbF(1, 0, 0), QColor::fromRgbF(0, 1, 0),
        QColor::fromRgbF(1, 1, 0), QColor::fromRgbF(0, 0, 1), QColor::fromRgbF(1, 0, 1),
        QColor::fromRgbF(0, 1, 1), QColor::fromRgbF(1, 1, 1)};
    return colors;
}

const std::array<QColor, 8> &ansiColorsInOrder()
{
    static const std::array<QColor, 8> colors{
        blackANSIColor(), redANSIColor(), greenANSIColor(), yellowANSIColor(),
        blueANSIColor(), magentaANSIColor(), cyanANSIColor(), whiteANSIColor()};
    return colors;
}

// One table for two ranges: index 1 is bright red for both 91 and 101.
const std::array<QColor, 8> &brightColorsInOrder()
{
    static const std::array<QColor, 8> colors{
        brightBlackANSIColor(), brightRedANSIColor(), brightGreenANSIColor(),
        brightYellowANSIColor(), brightBlueANSIColor(), brightMagentaANSIColor(),
        brightCyanANSIColor(), brightWhiteANSIColor()};
    return colors;
}

// The values a stretch of text takes from the runs that cover it; the others stay the default's.
struct FormatValues
{
    // An empty optional means that no run sets this attribute here, so the default format's value
    // stands.
    std::optional<QFont> font;
    std::optional<QColor> foreground;
    std::optional<int> underlineStyle;

    // The variant must hold the type that belongs to the attribute name, or std::get throws;
    // runOpenedBy pairs them that way.
    void take(const SGRAttributeRun &run)
    {
        switch (run.attributeName) {
        case SGRAttributeName::Font:
            font = std::get<QFont>(run.attributeValue);
            break;
        case SGRAttributeName::ForegroundColor:
            foreground = std::get<QColor>(run.attributeValue);
            break;
        case SGRAttributeName::UnderlineStyle:
            underlineStyle = std::get<int>(run.attributeValue);
            break;
        case SGRAttributeName::BackgroundColor:
            break; // background codes have no visible effect on the console
        }
    }

    QTextCharFormat applied(QTextCharFormat format) const
    {
        if (font)
            setFontOf(format, *font);
        if (foreground)
            format.setForeground(*foreground);
        if (underlineStyle) {
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            // Single and double underlines are both drawn as a single line; the real kind is kept
            // in this property, where underlineStyle() reads it back.
            format.setProperty(Chromule::underlineStyleProperty, *underlineStyle);
        }
        return format;
    }

    friend bool operator==(const FormatValues &, const FormatValues &) = default;
};

// Must agree with operator==: equal values have to hash alike, or the lookup would miss a stored
// format. An absent value may share a hash with a zero one, since equality still tells them apart.
size_t qHash(const FormatValues &values, size_t seed = 0)
{
    return qHashMulti(seed, values.font ? qHash(*values.font) : 0,
                      values.foreground ? quint64(values.foreground->rgba64()) : 0,
                      values.underlineStyle.value_or(0));
}

} // namespace

// Hue is in degrees, saturation and brightness run from 0 to 1. For (1, 0.5, 0) the maximum is red
// and delta is 1, so the hue is 60 * 0.5 = 30.
HsbComponents hsbComponentsOfColor(const QColor &color)
{
    const float r = color.redF();
    const float g = color.greenF();
    const float b = color.blueF();
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    HsbComponents hsb;
    hsb.brightness = max;
    // Black returns early because the saturation below divides by the maximum; -1 marks its
    // missing hue.
    if (max == 0.0f) {
        hsb.hue = -1.0f;
        hsb.saturation = 0.0f;
        return hsb;
    }
    // A grey has delta 0: its hue is NaN, so hue never decides a comparison for it.
    const float delta = max - min;
    hsb.saturation = delta / max;
    if (r == max)
        hsb.hue = 60.0f * ((g - b) / delta);
    else if (g == max)
        hsb.hue = 60.0f * ((b - r) / delta + 2.0f);
    else
        hsb.hue = 60.0f * ((r - g) / delta + 4.0f);
    // Reds that lean towards blue come out negative: (1, 0, 0.5) gives -30, which becomes 330. A
    // NaN hue fails this test and stays NaN.
    if (hsb.hue < 0.0f)
        hsb.hue += 360.0f;
    return hsb;
}

Chromule::Chromule()
    : m_font(QFontDatabase::systemFont(QFontDatabase::GeneralFont))
    , m_defaultStringColor(QColor::fromRgbF(1, 1, 1))
{
    m_font.setPointSizeF(12.0);
    initialize_colors_256();
}

// Fills m_colors with a 6x6x6 colour cube and then 24 greys, 240 entries for the extended colours
// 16 to 255. runOpenedBy relies on this order when it subtracts 16.
void Chromule::initialize_colors_256()
{
    // Cube steps are uneven: 0 stays 0, step 1 is 95 and step 5 is 255, each divided by 255.
    const auto level = [](int value) {
        return value == 0 ? 0.0f : (55.0f + 40.0f * float(value)) / 255.0f;
    };
    // Blue varies fastest, so an entry sits at 36 * red + 6 * green + blue. Extended colour 196 is
    // index 180, which is red 5, green 0, blue 0.
    qsizetype index = 0;
    for (int red = 0; red < 6; ++red)
        for (int green = 0; green < 6; ++green)
            for (int blue = 0; blue < 6; ++blue)
                m_colors[index++] = QColor::fromRgbF(level(red), level(green), level(blue));
    for (int grey = 0; grey < 24; ++grey) {
        // The greys run from 8 to 238 in steps of 10, leaving out pure black and white, which the
        // cube already holds.
        const float component = (8.0f + 10.0f * float(grey)) / 255.0f;
        m_colors[index++] = QColor::fromRgbF(component, component, component);
    }
}

// Locations count characters of the clean string, not of the input: "a", ESC[31m, "b" gives "ab"
// with code 31 at location 1.
QList<SGRCodeRecord> Chromule::escapeCodesForString(const QString &text, QString &cleanString)
{
    QList<SGRCodeRecord> codes;
    // The shortest complete sequence, ESC[m, has three characters, so shorter text is passed on
    // unchanged.
    if (text.size() <= 2) {
        cleanString = text;
        return codes;
    }
    cleanString.clear();
    cleanString.reserve(text.size());
    qsizetype copiedUpTo = 0;
    qsizetype introducer = 0;
    SequenceValues values;
    while ((introducer = nextIntroducer(text, copiedUpTo)) >= 0) {
        cleanString.append(QStringView(text).mid(copiedUpTo, introducer - copiedUpTo));
        // Starting from 0 makes an empty parameter count as 0, so ESC[m is a reset just like
        // ESC[0m.
        quint32 value = 0;
        values.clear();
        bool finished = false;
        qsizetype position = introducer + escapeIntroducer.size();
        for (; position < text.size() && !finished; ++position) {
            const char16_t character = text.at(position).unicode();
            if (character >= u'0' && character <= u'9') {
                // Too many digits wrap around in unsigned arithmetic, which is well defined.
                value = value * 10u + quint32(character - u'0');
            } else if (character == u';') {
                values.append(value);
                value = 0;
            } else if (character == u'm') {
                values.append(value);
                finished = true;
            } else if (character >= 64 && character <= 126) {
                // Only the final character decides: in ESC[?25h the question mark matches no
                // branch and is skipped, 25 is gathered, and h throws it away.
                values.clear(); // not a colour sequence: removed without effect
                finished = true;
            }
        }
        // The text before the sequence is already appended, so the clean size is the position of
        // the first character that the codes affect.
        appendCodeRecords(values, cleanString.size(), codes);
        // The loop's increment has already moved past the final character, so copying resumes
        // right after the sequence.
        copiedUpTo = position;
        if (!finished)
            break; // cut off at the end of the chunk
    }
    // After a cut-off sequence copiedUpTo is at the end of the text, so none of its characters
    // show up as output.
    cleanString.append(QStringView(text).mid(copiedUpTo));
    return codes;
}

// Tells whether a candidate code closes a run that the opening code began. Codes that open the
// same attribute share one set of closing codes, which lets attributesForString keep a single
// opening code per attribute. A candidate 38 closes nothing, so an extended colour can lie over a
// foreground run that is still open.
bool Chromule::sgrCodeEndsFormattingIntroducedByCode(quint32 candidate, quint32 opening)
{
    if (opening == 1 || opening == 22)
        return candidate == 0 || candidate == 1 || candidate == 2 || candidate == 22;
    if (opening == 4 || opening == 21)
        return candidate == 0 || candidate == 4 || candidate == 21 || candidate == 24;
    if (inRange(opening, 30, 38) || inRange(opening, 90, 97))
        return candidate == 0 || inRange(candidate, 30, 37) || candidate == 39
               || inRange(candidate, 90, 97);
    if (inRange(opening, 40, 47) || inRange(opening, 100, 107))
        return candidate == 0 || inRange(candidate, 40, 47) || candidate == 49
               || inRange(candidate, 100, 107);
    return false;
}

// Entries in m_ansiColors override the built-in tables for any code.
QColor Chromule::colorForSGRCode(quint32 code) const
{
    if (const auto it = m_ansiColors.constFind(code); it != m_ansiColors.cend())
        return it.value();
    if (inRange(code, 31, 37))
        return ansiColorsInOrder()[code - 30];
    if (inRange(code, 90, 97))
        return brightColorsInOrder()[code - 90];
    if (inRange(code, 100, 107))
        return brightColorsInOrder()[code - 100];
    if (inRange(code, 40, 47))
        return plainNamedColors()[code - 40];
    // Code 30 ends up here, as the range above starts at 31; so does a code outside all the
    // ranges.
    return blackANSIColor();
}

// The run starts with length 0, which attributesForString fills in when the run closes. Codes that
// only end formatting, such as 0, 24, 39 and 49, open nothing.
std::optional<SGRAttributeRun> Chromule::runOpenedBy(const SGRCodeRecord &record) const
{
    const quint32 code = record.code;
    const auto run = [&](SGRAttributeName name, std::variant<QFont, QColor, int> value) {
        return SGRAttributeRun{record.location, 0, name, std::move(value)};
    };
    if (code == 1 || code == 22)
        return run(SGRAttributeName::Font, systemFontAtStandardSize(code == 1));
    if (code == 4)
        return run(SGRAttributeName::UnderlineStyle, singleUnderline);
    if (code == 21)
        return run(SGRAttributeName::UnderlineStyle, doubleUnderline);
    if (inRange(code, 30, 37) || inRange(code, 90, 97))
        return run(SGRAttributeName::ForegroundColor, colorForSGRCode(code));
    // Indexes below 16 open no run, since m_colors begins with colour 16; without the range check
    // the subtraction would leave the array.
    if (code == 38 && record.hasExtended && record.extendedType == 5
        && inRange(record.extendedColor, 16, 255))
        return run(SGRAttributeName::ForegroundColor, m_colors[record.extendedColor - 16]);
    if (inRange(code, 40, 47) || inRange(code, 100, 107))
        return run(SGRAttributeName::BackgroundColor, colorForSGRCode(code));
    return std::nullopt;
}

// For ESC[31m, "ab", ESC[32m, "c" the second code closes red with length 2 and opens green at 2,
// which the end of the text closes with length 1. A null cleanString means that only the runs are
// wanted.
QList<SGRAttributeRun> Chromule::attributesForString(const QString &text,
                                                     QString *cleanString) const
{
    QString clean;
    const QList<SGRCodeRecord> codes = escapeCodesForString(text, clean);
    QList<SGRAttributeRun> runs;
    // The runs still open, by attribute: the codes that end one run of an attribute end every
    // open run of it, so each code is checked once per attribute instead of against every
    // code after it, and the whole conversion stays linear in the number of codes.
    struct OpenRuns
    {
        quint32 openingCode = 0;
        // Indexes rather than pointers, because appending to the list of runs may move its
        // elements.
        QList<qsizetype> indexes;
    };
    std::array<OpenRuns, attributeNameCount> open;
    for (const SGRCodeRecord &record : codes) {
        // Closing comes before opening, or a code such as 32, which also ends foreground runs,
        // would close its own run at once.
        for (OpenRuns &attribute : open) {
            if (attribute.indexes.isEmpty()
                || !sgrCodeEndsFormattingIntroducedByCode(record.code & 0xFFFFu,
                                                          attribute.openingCode))
                continue;
            for (const qsizetype index : std::as_const(attribute.indexes))
                runs[index].length = record.location - runs[index].start;
            attribute.indexes.clear();
        }
        std::optional<SGRAttributeRun> run = runOpenedBy(record);
        if (!run)
            continue;
        OpenRuns &attribute = open[std::size_t(run->attributeName)];
        attribute.openingCode = record.code;
        attribute.indexes.append(runs.size());
        runs.append(std::move(*run));
    }
    // Runs that no code ended reach to the end of the clean text. Its size is needed here, so the
    // text is moved out only afterwards.
    for (const OpenRuns &attribute : open) {
        for (const qsizetype index : attribute.indexes)
            runs[index].length = clean.size() - runs[index].start;
    }
    if (cleanString)
        *cleanString = std::move(clean);
    return runs;
}

// For "a", ESC[31m, "b", ESC[1m, "c" the cuts are 0, 1, 2 and 3, which gives a default stretch, a
// red one, and one that is red in the bold font.
RichText Chromule::attributedStringWithANSIEscapedString(const QString &text) const
{
    QString clean;
    const QList<SGRAttributeRun> runs = attributesForString(text, &clean);
    QTextCharFormat defaultFormat;
    defaultFormat.setForeground(m_defaultStringColor);
    setFontOf(defaultFormat, m_font);

    // Every stretch between two run ends takes, of each attribute, the run opened last that
    // covers it: the runs of one attribute that are open together end together. Stretches of
    // the same attribute values share one format, so that a chunk of many codes holds few.
    std::vector<qsizetype> cuts{0, clean.size()};
    for (const SGRAttributeRun &run : runs)
        cuts.insert(cuts.end(), {run.start, run.start + run.length});
    // Runs often share boundaries, and duplicates would give empty stretches. For empty text a
    // single cut remains and the loop below doesn't run.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    // Points into runs, which must not change while these pointers are in use.
    std::array<const SGRAttributeRun *, attributeNameCount> latest{};
    QHash<FormatValues, QTextCharFormat> formats;
    RichText rich;
    auto nextRun = runs.cbegin();
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const qsizetype from = cuts[i];
        // One forward pass is enough because the runs are in order of their start, as the codes
        // were found from left to right.
        for (; nextRun != runs.cend() && nextRun->start <= from; ++nextRun)
            latest[std::size_t(nextRun->attributeName)] = &*nextRun;
        FormatValues values;
        for (const SGRAttributeRun *run : latest) {
            // The latest run may already have ended before this stretch; then the attribute falls
            // back to the default.
            if (run && run->start + run->length > from)
                values.take(*run);
        }
        auto format = formats.find(values);
        if (format == formats.end())
            format = formats.insert(values, values.applied(defaultFormat));
        rich.append(clean.mid(from, cuts[i + 1] - from), *format);
    }
    return rich;
}

int Chromule::underlineStyle(const QTextCharFormat &format)
{
    // A format without the property reads as 0.
    return format.intProperty(underlineStyleProperty);
}

// Code 31 at 0 and code 0 at 2 in "abc" give ESC[31m, "ab", ESC[0m, "c". The list is taken by
// value because it is sorted here.
QString Chromule::ansiEscapedStringWithCodesAndLocations(QList<SGRCodeRecord> codes,
                                                         const QString &cleanString)
{
    // The sort must be stable: at one location, 0 followed by 31 leaves red on, while 31 followed
    // by 0 turns it off.
    std::stable_sort(codes.begin(), codes.end(), [](const auto &a, const auto &b) {
        return a.location < b.location;
    });
    QString escaped;
    qsizetype previous = 0;
    for (const SGRCodeRecord &record : codes) {
        // A location equal to the size is kept, so a closing reset can follow the last character.
        if (record.location > cleanString.size())
            continue;
        escaped += QStringView(cleanString).mid(previous, record.location - previous);
        escaped += escapeIntroducer + QString::number(qint32(record.code)) + u'm';
        previous = record.location;
    }
    escaped += QStringView(cleanString).mid(previous);
    return escaped;
}

// Looks for an exact match and returns -1 without one. Overrides are searched first, then the
// normal table, then the bright one, so a bright red foreground gives 91 and the same background
// 101.
int Chromule::sgrCodeForColor(const QColor &color, bool isForegroundColor) const
{
    for (auto it = m_ansiColors.cbegin(); it != m_ansiColors.cend(); ++it) {
        if (it.value() == color && (isForegroundColor ? it.key() < 40 : it.key() >= 40))
            return int(it.key());
    }
    const auto &normal = isForegroundColor ? ansiColorsInOrder() : plainNamedColors();
    for (std::size_t i = 0; i < normal.size(); ++i) {
        if (normal[i] == color)
            return int(i) + (isForegroundColor ? 30 : 40);
    }
    const auto &bright = brightColorsInOrder();
    for (std::size_t i = 0; i < bright.size(); ++i) {
        if (bright[i] == color)
            return int(i) + (isForegroundColor ? 90 : 100);
    }
    return -1;
}

// Compares hue first, then saturation, then brightness, each deciding only when the ones before it
// tie. Without overrides, a foreground of (0, 128, 0) has hue 120; code 32 lies at about 119.6 and
// 92 at 120, so 92 is the answer.
int Chromule::closestSGRCodeForColor(const QColor &color, bool isForegroundColor) const
{
    if (!color.isValid())
        return -1;
    if (const int exact = sgrCodeForColor(color, isForegroundColor); exact != -1)
        return exact;

    const int base = isForegroundColor ? 30 : 40;
    const int brightBase = isForegroundColor ? 90 : 100;
    QList<int> candidates;
    for (int i = 0; i < 8; ++i)
        candidates.append(base + i);
    for (int i = 0; i < 8; ++i)
        candidates.append(brightBase + i);
    // red, magenta, blue, green, cyan, yellow
    const QList<int> preferred{base + 1, base + 5, base + 4, base + 2, base + 6, base + 3};
    // Settles a full tie by position in the preferred list. A candidate outside the list doesn't
    // displace the current best, so the earlier one stays.
    const auto preferredOver = [&](int candidate, int best) {
        const qsizetype rank = preferred.indexOf(candidate);
        const qsizetype bestRank = preferred.indexOf(best);
        return rank >= 0 && (bestRank < 0 || rank < bestRank);
    };
    constexpr float epsilon = 0.000001f;

    const HsbComponents target = hsbComponentsOfColor(color);
    // Starting at FLT_MAX lets the first candidate win. When a hue is NaN the hue test is false
    // and saturation decides instead.
    float bestHue = FLT_MAX;
    float bestSaturation = FLT_MAX;
    float bestBrightness = FLT_MAX;
    int best = -1;
    for (const int candidate : candidates) {
        const HsbComponents hsb = hsbComponentsOfColor(colorForSGRCode(quint32(candidate)));
        const float hue = std::fabs(hsb.hue - target.hue);
        const float saturation = std::fabs(hsb.saturation - target.saturation);
        const float brightness = std::fabs(hsb.brightness - target.brightness);
        bool wins = false;
        if (std::fabs(hue - bestHue) >= epsilon)
            wins = hue < bestHue;
        else if (std::fabs(saturation - bestSaturation) >= epsilon)
            wins = saturation < bestSaturation;
        else if (std::fabs(brightness - bestBrightness) >= epsilon)
            wins = brightness < bestBrightness;
        else
            wins = preferredOver(candidate, best);
        if (wins) {
            best = candidate;
            bestHue = hue;
            bestSaturation = saturation;
            bestBrightness = brightness;
        }
    }
    return best;
}

} // namespace vq::host
