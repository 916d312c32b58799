#pragma once

#include <QString>
#include <QStringList>

namespace vq::host {

// The longest piece, in UTF-16 units, that one output write of the program is shown in: a
// bigger write is converted and shown piece by piece, so that it cannot stall the interface.
inline constexpr qsizetype outputPieceLength = 8192;

// Splits text into pieces of at most `bound` units, each cut after a line end where one lies
// in the bound, never inside an escape sequence or a character's surrogate pair, and never where
// the next piece would begin the way an internal command or a status line does. A piece is only
// longer than the text allows to cut when one escape sequence is itself longer than the bound.
QStringList boundedOutputPieces(const QString &text, qsizetype bound = outputPieceLength);

// True when text begins the way an internal command or a status line does: output routing takes
// such a piece for one.
bool beginsLikeControlLine(QStringView text);

} // namespace vq::host
