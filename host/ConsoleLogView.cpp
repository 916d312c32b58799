/*
 * Mirrors the log in a text document by editing it in place where possible. showLog compares the
 * new log with the one shown last: if it continues that one, the cut front is removed and the new
 * tail appended, otherwise rebuild starts from an empty document. Both ways end in appendPart, and
 * m_documentLength records how many log characters the document holds.
 */
#include "host/ConsoleLogView.h"

#include <QTextBlock>
#include <QTextCursor>

namespace vq::host {

namespace {

// The document turns "\r\n" into a single break; a carriage return of its own keeps every log
// character one document character, so that cuts and appends stay in step with the log.
QString documentText(QStringView logPart)
{
    QString text = logPart.toString();
    text.replace(u'\r', QChar::ParagraphSeparator);
    return text;
}

} // namespace

qsizetype visibleLogLength(const QString &log)
{
    return log.endsWith(u'\n') ? log.size() - 1 : log.size();
}

ConsoleLogView::ConsoleLogView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    // Without this, each cut and append would be kept as an undo step.
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFrameShape(QFrame::NoFrame);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
}

void ConsoleLogView::showLog(const RichText &log, qsizetype cutFromFront)
{
    const QString &text = log.text();
    const qsizetype visibleEnd = visibleLogLength(text);
    // The document lacks the log's final line feed, so a cut of the whole shown log can be one
    // longer than the document.
    const qsizetype cutShown = std::min(cutFromFront, m_documentLength);
    const qsizetype keptEnd = m_documentLength - cutShown;
    // Example: "a\nb\n" is shown with document length 3, then 1 is cut and the log is "\nb\nc\n".
    // The old text from 1 on, "\nb\n", starts the new log; keptEnd is 2 and visibleEnd 4, so only
    // "\nc" is appended, beginning with the line feed held back before.
    const bool goesOn = cutFromFront <= m_shownLog.size()
                        && text.startsWith(QStringView(m_shownLog).mid(cutFromFront))
                        && keptEnd <= visibleEnd;
    if (!goesOn) {
        rebuild(log);
        return;
    }
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    if (cutShown > 0) {
        cursor.setPosition(0);
        cursor.setPosition(int(cutShown), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    // Set before the append, which leaves the length alone when there is nothing to add.
    m_documentLength = keptEnd;
    appendPart(log, keptEnd, visibleEnd);
    m_shownLog = text;
}

void ConsoleLogView::rebuild(const RichText &log)
{
    document()->clear();
    m_documentLength = 0;
    appendPart(log, 0, visibleLogLength(log.text()));
    m_shownLog = log.text();
}

void ConsoleLogView::appendPart(const RichText &log, qsizetype from, qsizetype to)
{
    if (from >= to)
        return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const RichText part = log.mid(from, to - from);
    // Runs are inserted one by one because each has its own format; their positions count from the
    // start of part, not of the log.
    for (const RichText::Run &run : part.runs())
        cursor.insertText(documentText(QStringView(part.text()).mid(run.start, run.length)),
                          run.format);
    cursor.endEditBlock();
    m_documentLength = to;
}

void ConsoleLogView::scrollToEnd()
{
    if (document()->isEmpty())
        return;
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

QString ConsoleLogView::shownText() const
{
    QString text;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin())
            text += u'\n';
        text += block.text();
    }
    return text;
}

} // namespace vq::host
