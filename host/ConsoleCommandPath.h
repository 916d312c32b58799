#pragma once

#include "host/RichText.h"

#include <QString>

#include <optional>

namespace vq::host {

// The command that Return in the console's field sends and echoes, the field being cleared
// in any case: none for an empty field or for a text beginning with "+", which is kept for the
// host's own messages to the program.
std::optional<QString> consoleCommandForTypedText(const QString &typed);

// The white "> command" line that the log shows for a sent command.
RichText consoleEchoLine(const QString &command);

// A line of the host's own in the log, in the standard red: what the owner must notice.
RichText consoleWarningLine(const QString &text);

} // namespace vq::host
