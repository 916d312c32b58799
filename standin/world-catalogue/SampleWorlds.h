#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace vq::standin {

// One world of the stand-in catalogue, as the maker's server would list it.
struct SampleWorld
{
    int id = 0;
    QString name;
    QString description;
    double rating = 0;
    int downloadCount = 0;
    int version = 1;
    QStringList images;

    // The world's folder name in the archive and on the device: "12 - Sky Islands".
    QString filename() const;
    // Its catalogue entry; `rating` as given.
    QJsonObject entry(double shownRating) const;
};

// The worlds the stand-in lists, with a few names and descriptions that searches tell apart.
QList<SampleWorld> sampleWorlds();

// Writes the world's folder as its archive holds it, less "data/config": a "world" folder with
// a "level.dat" and some world data, and one PNG preview per image name under "data". Filler
// bytes of incompressible data make the world that much larger.
bool writeSampleWorldFolder(const SampleWorld &world, const QString &folder,
                            qint64 fillerBytes = 0);

} // namespace vq::standin
