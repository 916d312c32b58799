#pragma once

#include "platform/MakerSettings.h"

#include <QCommandLineParser>

#include <optional>

class QCoreApplication;

namespace vq::standin {

// The start every stand-in service program shares: its help, the maker's settings file it
// serves (--settings, the app's own file by default) and failure messages under its name.
class StandInProgram
{
public:
    explicit StandInProgram(const QString &description);

    // The program adds its own options here before reading the settings.
    QCommandLineParser &parser() { return m_parser; }
    // Reads the command line, then the settings; nothing (said on stderr) when they cannot be read.
    std::optional<platform::MakerSettings> readSettings(const QCoreApplication &application);
    // Says `message` on stderr under the program's name; answers the exit code of a failed start.
    static int failWith(const QString &message);

private:
    QCommandLineParser m_parser;
    const QCommandLineOption m_settingsOption;
};

} // namespace vq::standin
