/*
 * Checks that the log view shows the log minus its final line feed, and that following a growing,
 * trimmed and replaced log ends in the same text and colours as showing it once. The number of
 * characters trimmed goes to the view with the log, so that it can drop the same amount from its
 * front.
 */
#include "host/ConsoleLogTrim.h"
#include "host/ConsoleLogView.h"

#include <QTextBlock>
#include <gtest/gtest.h>

using namespace vq::host;

namespace {

// Replaces one character by one, so CR LF becomes two line feeds and lengths stay comparable with
// the log.
QString asShown(QString logPart)
{
    logPart.replace(u'\r', u'\n').replace(QChar::ParagraphSeparator, u'\n');
    return logPart;
}

QTextCharFormat colour(Qt::GlobalColor colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    return format;
}

// The colours of the document's characters, in order.
QList<QColor> shownColours(const ConsoleLogView &view)
{
    // Fragments leave out the breaks between blocks, so the colours of line ends are not compared.
    QList<QColor> colours;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            for (int i = 0; i < fragment.length(); ++i)
                colours << fragment.charFormat().foreground().color();
        }
    }
    return colours;
}

TEST(ConsoleLogView, ShowsTheLogWithoutItsFinalLineFeed)
{
    ConsoleLogView view;
    view.showLog(RichText("one\ntwo\n"));
    EXPECT_EQ(view.shownText(), "one\ntwo");
    view.showLog(RichText("one\ntwo\nthree"));
    EXPECT_EQ(view.shownText(), "one\ntwo\nthree");
    view.showLog(RichText("Log cleared to release memory.\n", colour(Qt::red)));
    EXPECT_EQ(view.shownText(), "Log cleared to release memory.");
    view.showLog(RichText());
    EXPECT_EQ(view.shownText(), "");
}

TEST(ConsoleLogView, FollowingTheLogShowsWhatShowingItAnewShows)
{
    ConsoleLogView following;
    RichText log;
    const Qt::GlobalColor colours[]{Qt::red, Qt::green, Qt::yellow, Qt::cyan};
    for (int step = 0; step < 400; ++step) {
        // Chunks of one or several lines, some ending mid-line, some with CR LF.
        QString chunk = QStringLiteral("step %1").arg(step);
        // Multiples of 7 that are not multiples of 3 get no line end: step 8 continues the line of
        // step 7 in another colour.
        if (step % 3 == 0)
            chunk += "\r\n";
        else if (step % 7 != 0)
            chunk += "\nmore\n";
        log.append(chunk, colour(colours[step % 4]));
        // Most steps are left to pile up for the next fifth one. From 391 on each step is shown,
        // so the view is up to date after step 399.
        if (step % 5 == 0 || step > 390)
            following.showLog(log, trimConsoleLog(log));
        // The view next sees the log at step 205, with 0 characters trimmed although all its old
        // text is gone.
        if (step == 200)
            log = RichText("Log cleared to release memory.\n", colour(Qt::red));
    }
    ConsoleLogView fresh;
    fresh.showLog(log);
    EXPECT_EQ(following.shownText(), fresh.shownText());
    EXPECT_EQ(following.shownText(),
              asShown(log.text().left(visibleLogLength(log.text()))));
    EXPECT_EQ(shownColours(following), shownColours(fresh));
    // A QTextDocument counts one closing paragraph separator more than its text has.
    EXPECT_EQ(following.document()->characterCount() - 1, visibleLogLength(log.text()));
}

} // namespace
