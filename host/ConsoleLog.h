#pragma once

#include "host/RichText.h"

namespace vq::host {

// The shared console log (AppDelegate.consoleText): the program's converted output and the
// echo of the owner's commands. Besides the text it counts what was cut from its front and
// every replacement, so that a view can follow it by appending instead of laying it out anew.
class ConsoleLog
{
public:
    static constexpr qsizetype keptLines = 100;

    const RichText &text() const { return m_text; }

    void append(const RichText &text);
    // A new log: empty at each server start, or the memory-warning line.
    void replace(const RichText &text = {});

    // Keeps the last keptLines pieces between line breaks, counted with the break before each:
    // a log ending in a line break keeps that break's predecessor break and the last 99 lines.
    // Answers whether anything was cut.
    bool trimToLastLines(qsizetype lines = keptLines);

    // Replacements so far; a view that saw another generation must start afresh.
    quint64 generation() const { return m_generation; }
    // Characters cut from the front within this generation.
    qsizetype cutFromFront() const { return m_cutFromFront; }

private:
    RichText m_text;
    quint64 m_generation = 0;
    qsizetype m_cutFromFront = 0;
};

// The console's memory warning replaces the log with this red line.
RichText memoryWarningLine();

// Whether the character breaks lines the way the console counts lines.
bool isLineBreak(QChar character);

} // namespace vq::host
