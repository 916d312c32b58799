/*
 * Turns the status text in a chunk of console output into plain numbers and display strings. parse
 * splits the chunk at "|", recognises parts by the words in them and strips the numeric ones to
 * digits before converting; consoleHeader later reworks the memory part that parse stored
 * unchanged.
 */
#include "host/StatusTitleLine.h"

#include <QStringList>

#include <climits>

namespace vq::host {

namespace {

constexpr qsizetype minimumParts = 6;

QString keepOnly(const QString &text, QStringView allowed)
{
    QString kept;
    for (const QChar character : text) {
        // isDigit also accepts digits of other scripts, so the bound of 128 keeps only "0" to "9",
        // the ones leadingIntegerValue can read.
        if (character.isDigit() && character.unicode() < 128)
            kept += character;
        else if (allowed.contains(character))
            kept += character;
    }
    return kept;
}

// The value of the leading decimal digits; none give 0 and too many saturate.
int leadingIntegerValue(QStringView text)
{
    long long value = 0;
    for (const QChar character : text) {
        if (character < u'0' || character > u'9')
            break;
        // Clamping at each digit keeps the intermediate value below INT_MAX * 10 + 10, so a digit
        // run of any length cannot overflow.
        value = std::min<long long>(value * 10 + (character.unicode() - u'0'), INT_MAX);
    }
    return int(value);
}

} // namespace

std::optional<StatusTitleLine> StatusTitleLine::parse(const QString &chunk)
{
    if (!chunk.startsWith(QStringLiteral("\x1b]")))
        return std::nullopt;
    const QStringList parts = chunk.split(u'|');
    if (parts.size() < minimumParts)
        return std::nullopt;

    StatusTitleLine line;
    for (const QString &part : parts) {
        if (part.contains(QLatin1String("Online"))) {
            const QStringList counts = keepOnly(part, u"/").split(u'/');
            // "Online 3/20" is reduced to "3/20" and gives 3 and 20. With no slash or more than
            // one, the earlier values stay.
            if (counts.size() == 2) {
                line.players = leadingIntegerValue(counts[0]);
                line.maximumPlayers = leadingIntegerValue(counts[1]);
            }
        }
        // The dot is kept so that the conversion stops there: "19.8" gives 19, not 198.
        if (part.contains(QLatin1String("TPS")))
            line.ticksPerSecond = leadingIntegerValue(keepOnly(part, u"."));
        if (part.contains(QLatin1String("Memory")))
            line.memoryText = part;
    }
    return line;
}

QString StatusTitleLine::consoleHeader(const QString &appMemoryText) const
{
    QString programMemory = memoryText;
    programMemory.remove(QLatin1String("Memory")).remove(QLatin1String("threads "));
    return QStringLiteral("%1 (%2)").arg(programMemory.trimmed(), appMemoryText);
}

QString residentMemoryText(std::optional<quint64> residentBytes)
{
    if (!residentBytes)
        return {};
    // The shift divides by 1,048,576 and rounds down.
    return QStringLiteral("%1 MB").arg(*residentBytes >> 20);
}

} // namespace vq::host
