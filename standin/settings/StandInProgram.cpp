/*
 * Gives the service programs one way to parse the command line, load the maker's settings and
 * report a failed start.
 */
#include "standin/settings/StandInProgram.h"

#include <QCoreApplication>
#include <QTextStream>

namespace vq::standin {

StandInProgram::StandInProgram(const QString &description)
    : m_settingsOption(QStringLiteral("settings"), QStringLiteral("The maker's settings file."),
                       QStringLiteral("path"), platform::MakerSettings::path())
{
    m_parser.setApplicationDescription(description);
    m_parser.addHelpOption();
    m_parser.addOption(m_settingsOption);
}

std::optional<platform::MakerSettings> StandInProgram::readSettings(const QCoreApplication &application)
{
    // Must run before the option's value is read, and after the program has added its own options,
    // since an unknown one ends the process here.
    m_parser.process(application);
    QString error;
    auto settings = platform::MakerSettings::load(m_parser.value(m_settingsOption), &error);
    if (!settings)
        failWith(error);
    return settings;
}

int StandInProgram::failWith(const QString &message)
{
    QTextStream(stderr) << QCoreApplication::applicationName() << ": " << message << Qt::endl;
    return 1;
}

} // namespace vq::standin
