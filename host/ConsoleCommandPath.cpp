/*
 * Turns typed text into the command to send, or none, and formats the coloured lines that the host
 * itself adds to the log.
 */
#include "host/ConsoleCommandPath.h"

namespace vq::host {

std::optional<QString> consoleCommandForTypedText(const QString &typed)
{
    if (typed.isEmpty())
        return std::nullopt;
    // Commands may be typed as in the game's chat: one leading "/" goes.
    const QString command = typed.startsWith(u'/') ? typed.mid(1) : typed;
    // Tested after the slash is gone, so "/+x" is refused just like "+x", while "//x" gives "/x".
    if (command.startsWith(u'+'))
        return std::nullopt;
    return command;
}

RichText consoleEchoLine(const QString &command)
{
    QTextCharFormat white;
    white.setForeground(QColor::fromRgbF(1, 1, 1));
    return RichText(QStringLiteral("> %1\n").arg(command), white);
}

RichText consoleWarningLine(const QString &text)
{
    QTextCharFormat red;
    red.setForeground(QColor::fromRgbF(1, 0, 0));
    return RichText(text + u'\n', red);
}

} // namespace vq::host
