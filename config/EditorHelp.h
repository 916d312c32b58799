#pragma once

#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

class QTextDocument;

namespace vq::config {

// One piece of a help text: all pieces are 14 points, in one of three styles.
struct HelpPiece
{
    enum class Style { Regular, Bold, Italic };

    Style style;
    QString text;

    friend bool operator==(const HelpPiece &, const HelpPiece &) = default;
};

// Fills the help texts of the configuration editor's sections with the app's values.
struct HelpTextValues
{
    QString displayName;    // the core information's "vesk_mp_name", in place of "%@"
    QString pluginIndexUrl; // the plugin list's address at the end of the plugins text
};

namespace editorHelp {

constexpr int textCount = 16;

// The pieces of help text `number` (1 to 16); none for any other number.
QList<HelpPiece> pieces(int number, const HelpTextValues &values);
bool hasText(int number);
// The pieces laid one after the other into `document`, replacing what it held.
void fill(QTextDocument &document, const QList<HelpPiece> &pieces);

// Where the popup's box and its text view stand, for a screen and a text laid out at
// textWidth(screen): l = 0.8 × the screen's smaller side − 10; the text view is the laid-out
// text plus 20 points each way, at most l; the box is 20 points larger than the text view.
struct PopupSize
{
    QSize box;
    QSize text;
};
qreal textWidth(QSize screen);
PopupSize popupSize(QSize screen, QSizeF laidOutText);

} // namespace editorHelp

} // namespace vq::config
