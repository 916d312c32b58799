#pragma once

#include "host/RichText.h"

namespace vq::host {

inline constexpr qsizetype consoleKeptLines = 100;

// Cuts the console log to its last `lines` pieces between line breaks, each counted with the
// break before it: a log ending in a line break keeps one break and the last lines - 1 lines.
// A log of `lines` pieces or fewer stays as it is. Answers the number of characters cut.
qsizetype trimConsoleLog(RichText &log, qsizetype lines = consoleKeptLines);

// Whether the character breaks lines the way the console counts lines.
bool isLineBreak(QChar character);

} // namespace vq::host
