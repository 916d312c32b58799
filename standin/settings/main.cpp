// varnoquill-standin-settings OUT_FILE [--keep-existing] [--set key=value ...]
// Writes the maker's settings file with fresh random secrets and loopback hosts; with
// --keep-existing the values an existing file has stay.
#include "standin/settings/MakerSettingsWriter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

using vq::standin::MakerSettingsWriter;

namespace {

int failWith(const QString &message)
{
    std::fprintf(stderr, "varnoquill-standin-settings: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Drops the program's own name, so index 0 is the output file.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.first().startsWith(QLatin1Char('-')))
        return failWith(QStringLiteral("usage: varnoquill-standin-settings OUT_FILE [--keep-existing] [--set key=value ...]"));

    // The default certificate and contacts paths are built from this file's folder, made absolute
    // so that they do not depend on the working directory.
    const QString outFile = arguments.first();
    QHash<QString, QString> values =
        MakerSettingsWriter::freshValues(QFileInfo(outFile).absolutePath());
    const QString keepExisting = QStringLiteral("--keep-existing");
    // Done before the loop, wherever the flag stands, so that a --set value wins over a kept one.
    if (arguments.contains(keepExisting))
        MakerSettingsWriter::keepExisting(values, outFile);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == keepExisting)
            continue;
        // A --set in last place has no assignment after it and is refused like an unknown word.
        if (arguments.at(i) != QLatin1String("--set") || i + 1 >= arguments.size())
            return failWith(QStringLiteral("unexpected argument \"%1\"").arg(arguments.at(i)));
        // The increment steps over the assignment, so the loop goes on with the next option.
        // Nothing is written until all of them have been accepted.
        if (const auto error = MakerSettingsWriter::applyAssignment(values, arguments.at(++i)))
            return failWith(*error);
    }
    if (const auto error = MakerSettingsWriter::write(outFile, values))
        return failWith(*error);
    return 0;
}
