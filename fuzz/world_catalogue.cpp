// The world catalogue's reply matched against two downloaded worlds, sorted by every key and
// searched, each entry read as the rows and the detail popup read it.
#include "fuzz/support/FuzzSupport.h"
#include "platform/FileTree.h"
#include "worlds/WorldCatalogEntry.h"
#include "worlds/WorldFolders.h"
#include "worlds/WorldLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vq::worlds;

namespace {

// A documents folder with the downloaded worlds 1 and 2 in it.
struct Documents
{
    Documents()
    {
        // The two configs write the same fields in different ways, id and version as numbers in
        // one and as strings in the other, so matching meets both forms.
        write(QStringLiteral("1 - One"), R"({"id":1,"version":3,"name":"One"})");
        write(QStringLiteral("2 - Two"), R"({"id":"2","version":"1","name":"Two","images":["a.png"]})");
    }

    void write(const QString &folder, const QByteArray &config)
    {
        const QString data = QStringLiteral("tworlds/%1/data").arg(folder);
        QDir(path()).mkpath(data);
        QFile file(QDir(path()).filePath(data + QStringLiteral("/config")));
        vq::fuzz::require(file.open(QIODevice::WriteOnly) && file.write(config) == config.size(),
                          "the downloaded worlds can be written");
    }
    QString path() const { return folder.path(); }

    QTemporaryDir folder;
};

// The fields read first have no expected value: reading them must simply not crash, whatever the
// entry holds. The checks are about paths, since names in a catalogue entry end up in file paths.
void readAsRows(const QJsonObject &entry, const QString &documents)
{
    catalogEntry::version(entry);
    catalogEntry::downloadCount(entry);
    catalogEntry::rating(entry);
    catalogEntry::description(entry);
    catalogEntry::downloads(entry);
    const auto world = DownloadedWorld::at(documents, catalogEntry::filename(entry));
    if (!world)
        return;
    // A filename that resolves to the worlds folder itself must not give a world either, so the
    // two paths must also differ.
    vq::fuzz::require(vq::platform::fileTree::isWithin(QDir::cleanPath(documents + QStringLiteral("/tworlds")),
                                                       QDir::cleanPath(world->folderPath()))
                          && world->folderPath() != QDir::cleanPath(documents + QStringLiteral("/tworlds")),
                      "a catalogue entry's folder lies inside the downloaded worlds");
    for (const QString &image : catalogEntry::images(entry)) {
        if (const auto path = world->imagePath(image))
            vq::fuzz::require(vq::platform::fileTree::isWithin(QDir::cleanPath(world->folderPath()),
                                                               QDir::cleanPath(*path)),
                              "an entry's image lies inside its world's folder");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vq::fuzz::ensureCoreApplication();
    // Written once and only read afterwards, while the lists are built anew for each input.
    static const Documents documents;
    WorldLists lists;
    // The folders come first, so the reply is matched against worlds already in the lists.
    lists.reloadFromFolders(documents.path());
    lists.applyCatalogue(vq::fuzz::textOf(data, size));

    // The loops below see the lists as the last key, Id, left them.
    for (const auto key : {WorldLists::SortKey::DownloadCount, WorldLists::SortKey::Rating, WorldLists::SortKey::Id})
        lists.setSortKey(key);
    using Entries = WorldLists::Entries;
    for (const auto which : {Entries::Downloaded, Entries::Update, Entries::NotDownloaded, Entries::Catalogue}) {
        for (const QJsonObject &entry : lists.entries(which, false)) {
            lists.kindOf(entry);
            readAsRows(entry, documents.path());
            // A downloaded world may be absent from the catalogue, so this lookup also meets ids
            // it cannot find.
            catalogEntry::getDictByID(catalogEntry::id(entry), lists.entries(Entries::Catalogue, false));
        }
    }
    const auto &catalogue = lists.entries(Entries::Catalogue, false);
    // With an empty catalogue the search uses "o", a letter of both downloaded names, One and Two.
    const QString searched = catalogue.isEmpty() ? QStringLiteral("o") : catalogEntry::name(catalogue.first());
    lists.search(WorldLists::Segment::Catalogue, searched);
    lists.search(WorldLists::Segment::MyWorlds, searched);
    return 0;
}
