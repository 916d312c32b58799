#pragma once

#include "host/RichText.h"

#include <QPlainTextEdit>

namespace vq::host {

// The console's read-only log view. It follows the log as it changes: what the trim cut from
// the front is cut from the document and only new text is laid out, so that a busy server does
// not make the window lay out the whole log on every refresh.
class ConsoleLogView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ConsoleLogView(QWidget *parent = nullptr);

    // Shows the log without its final line feed. cutFromFront: what the trim cut from the front
    // of the log since the last call. A log that does not go on from the shown one is shown anew.
    void showLog(const RichText &log, qsizetype cutFromFront = 0);
    void scrollToEnd();

    // The document's text, each break between its blocks written as a line feed.
    QString shownText() const;

private:
    void rebuild(const RichText &log);
    void appendPart(const RichText &log, qsizetype from, qsizetype to);

    QString m_shownLog; // the whole log at the last call
    qsizetype m_documentLength = 0;
};

// The part of the log the view shows: everything but a final line feed.
qsizetype visibleLogLength(const QString &log);

} // namespace vq::host
