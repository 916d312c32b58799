// Writes the core files of the sample hosted program into a folder and prints the digests the
// core information must expect. The data-file password comes from the maker's settings file.

#include "platform/MakerSettings.h"
#include "standin/hosted-program/CorePacker.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Exit codes: 0 when the files are written, 1 when the settings cannot be loaded or the files
// cannot be written, 2 for a wrong folder count or an unreadable number of seconds.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Packs the sample hosted program's core files"));
    parser.addHelpOption();
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"), QStringLiteral("The maker's settings file."),
        QStringLiteral("path"), vq::platform::MakerSettings::path());
    const QCommandLineOption versionOption(
        QStringLiteral("core-version"),
        QStringLiteral("Also write the core information \"2.bin\" with this internal_version."),
        QStringLiteral("version"));
    const QCommandLineOption generationOption(
        QStringLiteral("generation-seconds"),
        QStringLiteral("CPU seconds the program spends on a new world."),
        QStringLiteral("seconds"), QStringLiteral("3"));
    parser.addOptions({settingsOption, versionOption, generationOption});
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where to write."));
    // process() ends the program itself for --help and for unknown options.
    parser.process(application);

    QTextStream errors(stderr);
    // showHelp() does not return, so exactly one folder argument is certain from here on and
    // constFirst() below has an element to give.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    QString error;
    const auto settings = vq::platform::MakerSettings::load(parser.value(settingsOption), &error);
    if (!settings) {
        errors << "varnoquill-core-packer: " << error << Qt::endl;
        return 1;
    }
    vq::standin::CorePackOptions options;
    options.dataFilePassword = settings->dataFilePassword();
    bool validSeconds = false;
    // The default "3" passes through the same conversion as a typed value. "0.5" is accepted,
    // while "3s" or an empty text clears the flag and shows the help.
    options.worldGenerationSeconds = parser.value(generationOption).toDouble(&validSeconds);
    if (!validSeconds)
        parser.showHelp(2);
    // Only an option actually given sets the version; otherwise it stays without a value and
    // packCoreFiles leaves the core information out.
    if (parser.isSet(versionOption))
        options.coreVersion = parser.value(versionOption);

    const QString folder = parser.positionalArguments().constFirst();
    const auto digests = vq::standin::packCoreFiles(folder, options);
    if (!digests) {
        errors << "varnoquill-core-packer: cannot write the core files into " << folder
               << Qt::endl;
        return 1;
    }
    // Errors go to stderr, so after a successful run stdout holds just these two lines.
    QTextStream(stdout) << "vqSSH=" << digests->program << "\nyamlSSH=" << digests->settings
                        << Qt::endl;
    return 0;
}
