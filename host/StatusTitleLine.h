#pragma once

#include <QString>

#include <optional>

namespace vq::host {

// The status line the server program prints as its terminal title: ESC "]" and at least six
// "|"-separated parts, of which the players, ticks per second and memory parts are read.
struct StatusTitleLine
{
    int players = 1;
    int maximumPlayers = 10;
    int ticksPerSecond = 0;
    QString memoryText;

    static std::optional<StatusTitleLine> parse(const QString &chunk);

    // The console header: the program's memory figure and the app's own in parentheses.
    QString consoleHeader(const QString &appMemoryText) const;
};

// "%llu MB" of whole mebibytes, or empty when the size is unknown.
QString residentMemoryText(std::optional<quint64> residentBytes);

} // namespace vq::host
