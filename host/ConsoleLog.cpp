#include "host/ConsoleLog.h"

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

void ConsoleLog::append(const RichText &text)
{
    m_text.append(text);
}

void ConsoleLog::replace(const RichText &text)
{
    m_text = text;
    ++m_generation;
    m_cutFromFront = 0;
}

bool ConsoleLog::trimToLastLines(qsizetype lines)
{
    // More than `lines` pieces means at least `lines` breaks: keep from the lines-th break
    // counted from the end. Only the kept tail is scanned.
    const QString &text = m_text.text();
    qsizetype breaks = 0;
    for (qsizetype position = text.size() - 1; position >= 0; --position) {
        if (isLineBreak(text.at(position)) && ++breaks == lines) {
            if (position == 0)
                return false;
            m_text.removeFront(position);
            m_cutFromFront += position;
            return true;
        }
    }
    return false;
}

RichText memoryWarningLine()
{
    QTextCharFormat red;
    red.setForeground(QColor::fromRgbF(1, 0, 0));
    return RichText(QStringLiteral("Log cleared to release memory.\n"), red);
}

} // namespace vq::host
