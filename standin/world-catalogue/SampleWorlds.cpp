/*
 * Holds the fixed list of sample worlds and turns each one into catalogue JSON or into files on
 * disk. Everything derives from one SampleWorld value: its id seeds the preview colours and the
 * level seed, its image names become the PNG file names, and id and name together form the folder
 * name. The folder writer chains small helpers that report success as a bool, so the first failure
 * stops the rest. Apart from the optional filler, the content is computed from the world alone and
 * not drawn at random.
 */
#include "standin/world-catalogue/SampleWorlds.h"

#include "worlds/LevelMetadata.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QRandomGenerator>

namespace vq::standin {

namespace {

constexpr int previewWidth = 320;
constexpr int previewHeight = 240;
// 1 MiB, a multiple of four, so that filling a chunk with 32-bit values leaves no byte of it
// uninitialised.
constexpr qint64 fillerChunk = 1 << 20;

// From 1000 on, the count is shown in thousands with one decimal: 1520 gives "1.5K" and 2400 gives
// "2.4K", while 820 stays "820".
QString downloadsText(int count)
{
    if (count >= 1000)
        return QStringLiteral("%1K").arg(count / 1000.0, 0, 'f', 1);
    return QString::number(count);
}

// A gradient that differs by world and image, so that tests can tell previews apart.
QByteArray previewPng(int worldId, int imageIndex)
{
    QImage image(previewWidth, previewHeight, QImage::Format_RGB32);
    // The remainder keeps the hue within the 0 to 359 that fromHsv accepts. World 12 gets 564 %
    // 360 = 204 for image 0 and 661 % 360 = 301 for image 1.
    const int hue = (worldId * 47 + imageIndex * 97) % 360;
    for (int y = 0; y < previewHeight; ++y) {
        // The brightness runs from 110 in the top row to 110 + 239 * 140 / 240 = 249 in the bottom
        // one, which stays below the limit of 255.
        const QColor colour = QColor::fromHsv(hue, 160, 110 + y * 140 / previewHeight);
        for (int x = 0; x < previewWidth; ++x)
            image.setPixel(x, y, colour.lighter(100 + x * 30 / previewWidth).rgb());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray levelDat(const SampleWorld &world)
{
    using worlds::NbtTag;
    worlds::NbtCompound root;
    root.insert(QStringLiteral("LevelName"), NbtTag(world.name));
    root.insert(QStringLiteral("GameType"), NbtTag(std::int32_t{0}));
    // The id is widened before the multiplication, so the product is computed in 64 bits and
    // cannot overflow an int.
    root.insert(QStringLiteral("RandomSeed"), NbtTag(std::int64_t{world.id} * 7919));
    root.insert(QStringLiteral("SpawnX"), NbtTag(std::int32_t{128}));
    root.insert(QStringLiteral("SpawnY"), NbtTag(std::int32_t{64}));
    root.insert(QStringLiteral("SpawnZ"), NbtTag(std::int32_t{128}));
    return worlds::levelDat::build(root).value_or(QByteArray());
}

// Creates the parent folders first, because opening a file does not create them. A short write
// counts as a failure too.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(content) == content.size();
}

// Unlike writeFile, this creates no folders: the parent of `path` must exist already.
bool writeFiller(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(fillerChunk, Qt::Uninitialized);
    // The last pass may take `left` below zero, which ends the loop. For 1.5 MiB the passes write
    // 1 MiB and then 0.5 MiB, as qMin cuts the second chunk.
    for (qint64 left = bytes; left > 0; left -= chunk.size()) {
        // The chunk is drawn anew on each pass; repeating one chunk would let a compressor shrink
        // the filler.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(chunk.data()),
                                              chunk.size() / int(sizeof(quint32)));
        const qint64 size = qMin(left, qint64(chunk.size()));
        if (file.write(chunk.constData(), size) != size)
            return false;
    }
    return true;
}

} // namespace

QString SampleWorld::filename() const
{
    return QStringLiteral("%1 - %2").arg(id).arg(name);
}

// The caller chooses the rating to show, so the same fields serve both the listing with its
// average and an archive's config with -1.
QJsonObject SampleWorld::entry(double shownRating) const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("description"), description},
            {QStringLiteral("rating"), shownRating},
            {QStringLiteral("downloads"), downloadsText(downloadCount)},
            {QStringLiteral("download_count"), downloadCount},
            {QStringLiteral("images"), QJsonArray::fromStringList(images)},
            {QStringLiteral("filename"), filename()},
            {QStringLiteral("version"), version}};
}

QList<SampleWorld> sampleWorlds()
{
    return {
        {12, QStringLiteral("Sky Islands"),
         QStringLiteral("Floating islands joined by rope bridges high above the clouds."), 4.5,
         1520, 2, {QStringLiteral("sky-1.png"), QStringLiteral("sky-2.png"), QStringLiteral("sky-3.png")}},
        {7, QStringLiteral("Castle Keep"),
         QStringLiteral("A walled keep with a moat, towers and a throne room."), 3.8, 820, 1,
         {QStringLiteral("castle-1.png"), QStringLiteral("castle-2.png")}},
        {21, QStringLiteral("Desert Temple"),
         QStringLiteral("Sandstone halls under the dunes; watch the pressure plates."), 4.1, 2400,
         3, {QStringLiteral("temple-1.png"), QStringLiteral("temple-2.png")}},
        {30, QStringLiteral("Ocean Reef"),
         QStringLiteral("Coral gardens and a sunken ship under a clear SKY-blue sea."), 2.9, 150,
         1, {QStringLiteral("reef-1.png"), QStringLiteral("reef-2.png")}},
        {5, QStringLiteral("Skyline City"),
         QStringLiteral("Glass towers, subways and a harbour to explore."), 4.9, 5100, 1,
         {QStringLiteral("city-1.png"), QStringLiteral("city-2.png"), QStringLiteral("city-3.png")}},
    };
}

bool writeSampleWorldFolder(const SampleWorld &world, const QString &folder, qint64 fillerBytes)
{
    const QDir root(folder);
    bool ok = writeFile(root.filePath(QStringLiteral("world/level.dat")), levelDat(world))
        && writeFile(root.filePath(QStringLiteral("world/levelname.txt")), world.name.toUtf8())
        && writeFile(root.filePath(QStringLiteral("world/db/CURRENT")), "MANIFEST-000001\n");
    for (int index = 0; ok && index < world.images.size(); ++index)
        ok = writeFile(root.filePath(QStringLiteral("data/") + world.images[index]),
                       previewPng(world.id, index));
    // The filler comes after "world/db/CURRENT", whose write has made the folder that writeFiller
    // needs. On failure, files already written stay in place.
    if (ok && fillerBytes > 0)
        ok = writeFiller(root.filePath(QStringLiteral("world/db/000001.ldb")), fillerBytes);
    return ok;
}

} // namespace vq::standin
