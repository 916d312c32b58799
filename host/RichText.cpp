/*
 * Keeps a string and its format runs in step: whatever adds to or cuts the text does the same to
 * the runs, so both cover the same length. Ranges are clamped to the text before they reach the
 * runs.
 */
#include "host/RichText.h"

#include <algorithm>

namespace vq::host {

RichText::RichText(const QString &text, const QTextCharFormat &format)
{
    append(text, format);
}

QTextCharFormat RichText::formatAt(qsizetype position) const
{
    Q_ASSERT(position >= 0 && position < size());
    return m_formats.formatAt(position);
}

void RichText::append(const QString &text, const QTextCharFormat &format)
{
    m_text.append(text);
    m_formats.append(text.size(), format);
}

void RichText::append(const RichText &other)
{
    m_text.append(other.m_text);
    m_formats.append(other.m_formats);
}

void RichText::changeFormat(qsizetype start, qsizetype length,
                            const std::function<void(QTextCharFormat &)> &change)
{
    // In a text of 10 units, start 8 and length 5 change [8, 10); a negative length changes
    // nothing.
    start = std::clamp<qsizetype>(start, 0, size());
    const qsizetype end = std::clamp<qsizetype>(start + length, start, size());
    m_formats.changeFormat(start, end, change);
}

RichText RichText::mid(qsizetype start, qsizetype length) const
{
    start = std::clamp<qsizetype>(start, 0, size());
    const qsizetype end = length < 0 ? size() : std::clamp<qsizetype>(start + length, start, size());
    RichText part;
    if (start == end)
        return part;
    part.m_text = m_text.mid(start, end - start);
    // The runs take an end position here, the string above a length.
    part.m_formats = m_formats.mid(start, end);
    return part;
}

// A count beyond the text leaves it empty.
void RichText::removeFront(qsizetype count)
{
    *this = mid(count);
}

} // namespace vq::host
