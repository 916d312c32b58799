#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace vq::worlds {

// The kinds of world the detail popup shows.
enum class WorldKind { Downloaded = 1, NotDownloaded = 2, Update = 3 };

// The lists behind the Worlds screen: the created and downloaded worlds from their folders,
// the account's worlds matched against the downloaded ones, the catalogue in its sort order,
// and the search results of each. No widgets; main thread.
class WorldLists
{
public:
    enum class Segment { Catalogue = 0, MyWorlds = 1 };
    enum class SortKey { Id = 0, DownloadCount = 1, Rating = 2 };
    // The lists of catalogue entries.
    enum class Entries { Downloaded, Update, NotDownloaded, Catalogue };

    // Empties every list and the search results, then reads the created worlds and each
    // downloaded world's "data/config" (one that cannot be read or parsed is left out).
    void reloadFromFolders(const QString &documentsPath);
    // The catalogue reply's data: the catalogue in sort order, and the account's worlds split
    // into updates of downloaded ones and worlds not downloaded yet.
    void applyCatalogue(const QString &data);

    SortKey sortKey() const { return m_sortKey; }
    void setSortKey(SortKey key);

    // Fills the search results of that segment from the full lists, keeping their order.
    void search(Segment segment, const QString &text);

    const QStringList &createdWorlds(bool searched) const;
    const QList<QJsonObject> &entries(Entries which, bool searched) const;

    // By the entry's id in the full lists; a world in none of them is not downloaded.
    WorldKind kindOf(const QJsonObject &entry) const;

private:
    void sortCatalogue(QList<QJsonObject> &list) const;

    QStringList m_existingWorldsList;
    QStringList m_filteredExistingWorldsList;
    QList<QJsonObject> m_lists[4];
    QList<QJsonObject> m_filtered[4];
    SortKey m_sortKey = SortKey::Id;
};

// A catalogue row's height for the table's width: half the width / 1.33 in single precision,
// or 200 where that is below 150.
double catalogueRowHeight(double tableWidth);

// Sorts folder names by a localized case-insensitive comparison.
QStringList sortedWorldNames(QStringList names);

} // namespace vq::worlds
