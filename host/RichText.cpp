#include "host/RichText.h"

#include <algorithm>

namespace vq::host {

namespace {

// The index of the run that contains position, runs being sorted and contiguous. Formats are
// mostly changed front to back, within the last run: found without a search, so that a chunk's
// conversion stays linear in its runs.
qsizetype runIndexAt(const QList<RichText::Run> &runs, qsizetype position)
{
    if (!runs.isEmpty() && position >= runs.last().start)
        return runs.size() - 1;
    const auto after = std::upper_bound(runs.cbegin(), runs.cend(), position,
                                        [](qsizetype p, const RichText::Run &run) {
                                            return p < run.start;
                                        });
    return std::distance(runs.cbegin(), after) - 1;
}

} // namespace

RichText::RichText(const QString &text, const QTextCharFormat &format)
{
    append(text, format);
}

QTextCharFormat RichText::formatAt(qsizetype position) const
{
    Q_ASSERT(position >= 0 && position < size());
    return m_runs.at(runIndexAt(m_runs, position)).format;
}

void RichText::append(const QString &text, const QTextCharFormat &format)
{
    m_text.append(text);
    appendRun(text.size(), format);
}

void RichText::append(const RichText &other)
{
    m_text.append(other.m_text);
    for (const Run &run : other.m_runs)
        appendRun(run.length, run.format);
}

void RichText::appendRun(qsizetype length, const QTextCharFormat &format)
{
    if (length <= 0)
        return;
    if (!m_runs.isEmpty() && m_runs.last().format == format) {
        m_runs.last().length += length;
        return;
    }
    const qsizetype start = m_runs.isEmpty() ? 0 : m_runs.last().start + m_runs.last().length;
    m_runs.append(Run{int(start), int(length), format});
}

qsizetype RichText::splitAt(qsizetype position)
{
    if (position >= size())
        return m_runs.size();
    const qsizetype index = runIndexAt(m_runs, position);
    Run &run = m_runs[index];
    if (run.start == position)
        return index;
    Run tail{int(position), int(run.start + run.length - position), run.format};
    run.length = int(position - run.start);
    m_runs.insert(index + 1, tail);
    return index + 1;
}

void RichText::changeFormat(qsizetype start, qsizetype length,
                            const std::function<void(QTextCharFormat &)> &change)
{
    start = std::clamp<qsizetype>(start, 0, size());
    const qsizetype end = std::clamp<qsizetype>(start + length, start, size());
    if (start == end)
        return;
    const qsizetype first = splitAt(start);
    const qsizetype last = splitAt(end);
    for (qsizetype i = first; i < last; ++i)
        change(m_runs[i].format);
}

RichText RichText::mid(qsizetype start, qsizetype length) const
{
    start = std::clamp<qsizetype>(start, 0, size());
    const qsizetype end = length < 0 ? size() : std::clamp<qsizetype>(start + length, start, size());
    RichText part;
    if (start == end)
        return part;
    part.m_text = m_text.mid(start, end - start);
    for (qsizetype i = runIndexAt(m_runs, start); i < m_runs.size() && m_runs[i].start < end; ++i) {
        const Run &run = m_runs[i];
        const qsizetype from = std::max<qsizetype>(run.start, start);
        const qsizetype to = std::min<qsizetype>(run.start + run.length, end);
        part.appendRun(to - from, run.format);
    }
    return part;
}

void RichText::removeFront(qsizetype count)
{
    *this = mid(count);
}

} // namespace vq::host
