/*
 * Stores formats as an ordered list of runs in which a run starts where the one before it ends.
 * Appending joins equal neighbours, while changeFormat splits runs at its range's ends and does
 * not join them again. Equality therefore compares the division into runs as well as the formats.
 */
#include "host/FormatRuns.h"

#include <algorithm>

namespace vq::host {

qsizetype FormatRuns::length() const
{
    return m_runs.isEmpty() ? 0 : m_runs.last().start + m_runs.last().length;
}

// Formats are mostly changed front to back, within the last run: found without a search, so
// that a chunk's conversion stays linear in its runs.
qsizetype FormatRuns::runIndexAt(qsizetype position) const
{
    if (!m_runs.isEmpty() && position >= m_runs.last().start)
        return m_runs.size() - 1;
    // Finds the first run that starts after position; the one before it holds position. With
    // starts 0, 5 and 9, position 6 finds index 2 and gives 1.
    const auto after = std::upper_bound(m_runs.cbegin(), m_runs.cend(), position,
                                        [](qsizetype p, const Run &run) { return p < run.start; });
    return std::distance(m_runs.cbegin(), after) - 1;
}

QTextCharFormat FormatRuns::formatAt(qsizetype position) const
{
    Q_ASSERT(position >= 0 && position < length());
    return m_runs.at(runIndexAt(position)).format;
}

void FormatRuns::append(qsizetype length, const QTextCharFormat &format)
{
    if (length <= 0)
        return;
    if (!m_runs.isEmpty() && m_runs.last().format == format) {
        m_runs.last().length += length;
        return;
    }
    m_runs.append(Run{this->length(), length, format});
}

void FormatRuns::append(const FormatRuns &other)
{
    for (const Run &run : other.m_runs)
        append(run.length, run.format);
}

qsizetype FormatRuns::splitAt(qsizetype position)
{
    if (position >= length())
        return m_runs.size();
    const qsizetype index = runIndexAt(position);
    Run &run = m_runs[index];
    if (run.start == position)
        return index;
    // The tail is taken before the run is shortened, as it needs the old length: a run of 10 from
    // 0, split at 4, leaves 4 and a tail of 6.
    Run tail{position, run.start + run.length - position, run.format};
    run.length = position - run.start;
    m_runs.insert(index + 1, tail);
    return index + 1;
}

void FormatRuns::changeFormat(qsizetype start, qsizetype end,
                              const std::function<void(QTextCharFormat &)> &change)
{
    if (start >= end)
        return;
    const qsizetype first = splitAt(start);
    // Splitting at the end second keeps first valid, because this split inserts only behind it.
    const qsizetype last = splitAt(end);
    for (qsizetype i = first; i < last; ++i)
        change(m_runs[i].format);
}

FormatRuns FormatRuns::mid(qsizetype start, qsizetype end) const
{
    FormatRuns part;
    if (start >= end)
        return part;
    for (qsizetype i = runIndexAt(start); i < m_runs.size() && m_runs[i].start < end; ++i) {
        const Run &run = m_runs[i];
        // Clips the run to the range: for [3, 8), a run of 5 from 0 adds 5 - 3 = 2.
        part.append(std::min(run.start + run.length, end) - std::max(run.start, start), run.format);
    }
    return part;
}

} // namespace vq::host
