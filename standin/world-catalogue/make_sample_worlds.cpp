// Writes the stand-in catalogue's world folders (less their "data/config") at build time:
//   varnoquill-standin-sample-worlds OUTPUT_FOLDER
#include "standin/world-catalogue/SampleWorlds.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// Returns 0 on success, 1 when a world cannot be written and 2 for wrong usage. It stops at the
// first world that fails, leaving the earlier ones in place.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: varnoquill-standin-sample-worlds OUTPUT_FOLDER" << Qt::endl;
        return 2;
    }
    QDir output(arguments[1]);
    for (const vq::standin::SampleWorld &world : vq::standin::sampleWorlds()) {
        const QString folder = output.filePath(world.filename());
        // Clears the old folder first, so that files from a previous run do not linger in the
        // world.
        QDir(folder).removeRecursively();
        if (!vq::standin::writeSampleWorldFolder(world, folder)) {
            QTextStream(stderr) << "cannot write " << folder << Qt::endl;
            return 1;
        }
    }
    return 0;
}
