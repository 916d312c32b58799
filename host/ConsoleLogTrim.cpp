#include "host/ConsoleLogTrim.h"

namespace vq::host {

bool isLineBreak(QChar character)
{
    switch (character.unicode()) {
    case u'\n':
    case u'\r':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

qsizetype trimConsoleLog(RichText &log, qsizetype lines)
{
    // More than `lines` pieces means at least `lines` breaks: keep from the lines-th break
    // counted from the end. Only the kept tail is scanned.
    const QString &text = log.text();
    qsizetype breaks = 0;
    for (qsizetype position = text.size() - 1; position > 0; --position) {
        if (isLineBreak(text.at(position)) && ++breaks == lines) {
            log.removeFront(position);
            return position;
        }
    }
    return 0;
}

} // namespace vq::host
