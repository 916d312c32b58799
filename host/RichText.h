#pragma once

#include "host/FormatRuns.h"

#include <QList>
#include <QString>
#include <QTextCharFormat>

#include <functional>

namespace vq::host {

// Text with character formats over ranges, in the shape a text document takes directly:
// contiguous format runs that cover the whole text, positions in UTF-16 code units.
class RichText
{
public:
    using Run = FormatRuns::Run;

    RichText() = default;
    explicit RichText(const QString &text, const QTextCharFormat &format = {});

    const QString &text() const { return m_text; }
    const QList<Run> &runs() const { return m_formats.runs(); }
    qsizetype size() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // The format of the character at position (which must lie inside the text).
    QTextCharFormat formatAt(qsizetype position) const;

    void append(const QString &text, const QTextCharFormat &format);
    void append(const RichText &other);

    // Changes the formats of [start, start + length); runs are split at the range's ends.
    void changeFormat(qsizetype start, qsizetype length,
                      const std::function<void(QTextCharFormat &)> &change);

    // The part [start, start + length) with its formats; a negative length runs to the end.
    RichText mid(qsizetype start, qsizetype length = -1) const;

    void removeFront(qsizetype count);

    friend bool operator==(const RichText &, const RichText &) = default;

private:
    QString m_text;
    FormatRuns m_formats;
};

} // namespace vq::host
