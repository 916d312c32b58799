#pragma once

#include <QList>
#include <QTextCharFormat>

#include <functional>

namespace vq::host {

// Character formats over a text as contiguous runs from position 0, without the text itself.
// Positions are 64-bit: the console log may outgrow 2^31 characters while nobody looks at it.
class FormatRuns
{
public:
    struct Run
    {
        qsizetype start;
        qsizetype length;
        QTextCharFormat format;

        friend bool operator==(const Run &, const Run &) = default;
    };

    const QList<Run> &runs() const { return m_runs; }
    // The length of text the runs cover.
    qsizetype length() const;

    // The format at position, which must lie inside the covered text.
    QTextCharFormat formatAt(qsizetype position) const;

    // Covers `length` more characters; joins the last run when the format is the same.
    void append(qsizetype length, const QTextCharFormat &format);
    void append(const FormatRuns &other);

    // Changes the formats of [start, end), both inside the covered text; runs are split at the
    // range's ends.
    void changeFormat(qsizetype start, qsizetype end,
                      const std::function<void(QTextCharFormat &)> &change);

    // The runs of [start, end), both inside the covered text, moved to begin at 0.
    FormatRuns mid(qsizetype start, qsizetype end) const;

    friend bool operator==(const FormatRuns &, const FormatRuns &) = default;

private:
    qsizetype runIndexAt(qsizetype position) const;
    // Index of the run that holds position; a run boundary is made at position first.
    qsizetype splitAt(qsizetype position);

    QList<Run> m_runs;
};

} // namespace vq::host
