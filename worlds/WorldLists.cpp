/*
 * Builds and holds the lists behind the Worlds screen, reading folders for the local worlds and a
 * JSON reply for the online ones. The folder reload comes first: it empties all the lists, and
 * applying a reply then compares the account's worlds with the downloaded list that the reload
 * filled. Full lists and search results sit in two arrays indexed by the same enum. Search results
 * are copies, so after the full lists change a search has to run again before the two agree.
 */
#include "worlds/WorldLists.h"

#include "worlds/WorldCatalogEntry.h"
#include "worlds/WorldFolders.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace vq::worlds {

namespace {

constexpr double narrowRowLimit = 150;
constexpr double narrowRowHeight = 200;

int indexOf(WorldLists::Entries which)
{
    return static_cast<int>(which);
}

// The caller lowers the search text once and passes it in; an empty text is contained in every
// name, so it matches all entries.
bool matches(const QJsonObject &entry, const QString &lowered)
{
    return catalogEntry::name(entry).toLower().contains(lowered)
        || catalogEntry::description(entry).toLower().contains(lowered);
}

QList<QJsonObject> matching(const QList<QJsonObject> &list, const QString &lowered)
{
    QList<QJsonObject> found;
    std::copy_if(list.cbegin(), list.cend(), std::back_inserter(found),
                 [&](const QJsonObject &entry) { return matches(entry, lowered); });
    return found;
}

} // namespace

QStringList sortedWorldNames(QStringList names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), collator);
    return names;
}

// A table 532 wide gives 532 / 1.33 * 0.5 = 200. At 400 the result is about 150.4 and is used as
// it is, while at 320 it is about 120.3, under the limit, so the row becomes 200 high.
double catalogueRowHeight(double tableWidth)
{
    const float half = static_cast<float>(tableWidth / 1.33 * 0.5);
    return half < narrowRowLimit ? narrowRowHeight : half;
}

void WorldLists::reloadFromFolders(const QString &documentsPath)
{
    // The bound has to equal the number of Entries values, which index both arrays.
    for (int list = 0; list < 4; ++list) {
        m_lists[list].clear();
        m_filtered[list].clear();
    }
    m_filteredExistingWorldsList.clear();
    m_existingWorldsList = sortedWorldNames(worldFolders::createdWorlds(documentsPath));
    // When no downloaded list can be had, it counts as no downloaded worlds. The sorted folder
    // order also becomes the order of the Downloaded entries.
    const QStringList downloaded =
        sortedWorldNames(worldFolders::downloadedWorlds(documentsPath).value_or(QStringList()));
    for (const QString &folder : downloaded) {
        const auto world = DownloadedWorld::at(documentsPath, folder);
        if (const auto config = world ? world->readConfig() : std::nullopt)
            m_lists[indexOf(Entries::Downloaded)].append(*config);
    }
}

void WorldLists::applyCatalogue(const QString &data)
{
    // Text that is not a JSON object parses to an empty one: the catalogue then ends up empty and
    // the downloaded worlds stay untouched.
    const QJsonObject reply = QJsonDocument::fromJson(data.toUtf8()).object();
    QList<QJsonObject> &catalogue = m_lists[indexOf(Entries::Catalogue)];
    catalogue = catalogEntry::objectsOf(reply.value(QLatin1String("worlds")).toArray());
    sortCatalogue(catalogue);

    // Updates and missing worlds are appended, not replaced, so the folder reload has to empty
    // these lists before another reply is applied.
    QList<QJsonObject> &downloaded = m_lists[indexOf(Entries::Downloaded)];
    QList<QJsonObject> &updates = m_lists[indexOf(Entries::Update)];
    QList<QJsonObject> &notDownloaded = m_lists[indexOf(Entries::NotDownloaded)];
    for (const QJsonObject &owned :
         catalogEntry::objectsOf(reply.value(QLatin1String("ownedWorlds")).toArray())) {
        // An owned world with the same version stays under Downloaded alone. With id 7 downloaded
        // at version 1 and owned at version 2, the entry moves from Downloaded to Update.
        const qsizetype match = catalogEntry::getIndexByID(catalogEntry::id(owned), downloaded);
        if (match < 0) {
            notDownloaded.append(owned);
        } else if (catalogEntry::version(owned) != catalogEntry::version(downloaded[match])) {
            // The update shows the catalogue's entry, not the downloaded one.
            updates.append(owned);
            downloaded.removeAt(match);
        }
    }
}

void WorldLists::setSortKey(SortKey key)
{
    m_sortKey = key;
    sortCatalogue(m_lists[indexOf(Entries::Catalogue)]);
    // The search results are sorted too, so an active search takes the new order without running
    // again.
    sortCatalogue(m_filtered[indexOf(Entries::Catalogue)]);
}

void WorldLists::sortCatalogue(QList<QJsonObject> &list) const
{
    const auto larger = [this](const QJsonObject &a, const QJsonObject &b) {
        switch (m_sortKey) {
        case SortKey::Id:
            return catalogEntry::id(a) > catalogEntry::id(b);
        case SortKey::DownloadCount:
            return catalogEntry::downloadCount(a) > catalogEntry::downloadCount(b);
        case SortKey::Rating:
            return catalogEntry::rating(a) > catalogEntry::rating(b);
        }
        return false;
    };
    // Larger values come first, and a stable sort leaves ties in their previous order: going from
    // Id to Rating keeps equal ratings with the higher id first.
    std::stable_sort(list.begin(), list.end(), larger);
}

void WorldLists::search(Segment segment, const QString &text)
{
    const QString lowered = text.toLower();
    // The other segment's results are left as they were, so switching segments during a search
    // needs a new call.
    if (segment == Segment::Catalogue) {
        m_filtered[indexOf(Entries::Catalogue)] =
            matching(m_lists[indexOf(Entries::Catalogue)], lowered);
        sortCatalogue(m_filtered[indexOf(Entries::Catalogue)]);
        return;
    }
    m_filteredExistingWorldsList.clear();
    for (const QString &folder : m_existingWorldsList) {
        if (folder.toLower().contains(lowered))
            m_filteredExistingWorldsList.append(folder);
    }
    for (Entries which : {Entries::Downloaded, Entries::Update, Entries::NotDownloaded})
        m_filtered[indexOf(which)] = matching(m_lists[indexOf(which)], lowered);
}

const QStringList &WorldLists::createdWorlds(bool searched) const
{
    return searched ? m_filteredExistingWorldsList : m_existingWorldsList;
}

const QList<QJsonObject> &WorldLists::entries(Entries which, bool searched) const
{
    return searched ? m_filtered[indexOf(which)] : m_lists[indexOf(which)];
}

WorldKind WorldLists::kindOf(const QJsonObject &entry) const
{
    const qint64 id = catalogEntry::id(entry);
    // The id decides, so a catalogue entry gets the state of the local copy. This relies on
    // applyCatalogue having moved outdated worlds from Downloaded to Update.
    if (catalogEntry::getIndexByID(id, m_lists[indexOf(Entries::Downloaded)]) >= 0)
        return WorldKind::Downloaded;
    if (catalogEntry::getIndexByID(id, m_lists[indexOf(Entries::Update)]) >= 0)
        return WorldKind::Update;
    return WorldKind::NotDownloaded;
}

} // namespace vq::worlds
