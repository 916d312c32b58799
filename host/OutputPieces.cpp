#include "host/OutputPieces.h"

namespace vq::host {

namespace {

constexpr char16_t escape = u'\x1b';

// Where the escape sequence that position cuts begins, or -1 when the cut is outside one. A
// control sequence runs from "ESC [" to its final character; any other runs over two units.
qsizetype escapeCutAt(const QString &text, qsizetype from, qsizetype position)
{
    const qsizetype found = QStringView(text).mid(from, position - from).lastIndexOf(escape);
    if (found < 0)
        return -1;
    const qsizetype start = from + found;
    if (position == start + 1)
        return start;
    if (text.at(start + 1) != u'[')
        return -1;
    for (qsizetype i = start + 2; i < position; ++i) {
        const char16_t character = text.at(i).unicode();
        if (character >= 64 && character <= 126)
            return -1;
    }
    return start;
}

// The last line end in [from, before), or -1.
qsizetype lastLineEnd(const QString &text, qsizetype from, qsizetype before)
{
    if (before <= from)
        return -1; // lastIndexOf would read a negative start as counted from the end
    const qsizetype lineEnd = text.lastIndexOf(u'\n', before - 1);
    return lineEnd >= from ? lineEnd : -1;
}

// The cut that ends the piece from `from` at most at `limit`: after the last line end that
// allows one, else at the latest position that does; `limit` when none does.
qsizetype cutPosition(const QString &text, qsizetype from, qsizetype limit)
{
    for (qsizetype lineEnd = lastLineEnd(text, from, limit); lineEnd >= 0;) {
        const qsizetype cut = lineEnd + 1;
        if (beginsLikeControlLine(QStringView(text).mid(cut))) {
            lineEnd = lastLineEnd(text, from, lineEnd);
        } else if (const qsizetype sequence = escapeCutAt(text, from, cut); sequence >= 0) {
            lineEnd = lastLineEnd(text, from, sequence);
        } else {
            return cut;
        }
    }
    for (qsizetype cut = limit; cut > from;) {
        if (beginsLikeControlLine(QStringView(text).mid(cut)) || text.at(cut).isLowSurrogate()) {
            --cut;
        } else if (const qsizetype sequence = escapeCutAt(text, from, cut); sequence >= 0) {
            cut = sequence;
        } else {
            return cut;
        }
    }
    return limit;
}

} // namespace

bool beginsLikeControlLine(QStringView text)
{
    return text.startsWith(u'+') || text.startsWith(u"\x1b]");
}

QStringList boundedOutputPieces(const QString &text, qsizetype bound)
{
    QStringList pieces;
    qsizetype from = 0;
    while (text.size() - from > bound) {
        const qsizetype cut = cutPosition(text, from, from + bound);
        pieces.append(text.mid(from, cut - from));
        from = cut;
    }
    if (from < text.size() || pieces.isEmpty())
        pieces.append(text.mid(from));
    return pieces;
}

} // namespace vq::host
