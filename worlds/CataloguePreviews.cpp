#include "worlds/CataloguePreviews.h"

#include "worlds/WorldCatalogEntry.h"
#include "worlds/WorldFolders.h"
#include "worlds/WorldsHost.h"

#include <QSaveFile>

namespace vq::worlds {

namespace {

// Marks the image as under way for as long as its reply handler exists: a reply that is
// handled, fails or is dropped without an answer ends the mark with the handler.
std::shared_ptr<void> markUnderWay(const std::shared_ptr<QSet<QString>> &underWay,
                                   const QString &cachePath)
{
    underWay->insert(cachePath);
    return std::shared_ptr<void>(nullptr, [weak = std::weak_ptr(underWay), cachePath](void *) {
        if (const auto marks = weak.lock())
            marks->remove(cachePath);
    });
}

} // namespace

CataloguePreviews::CataloguePreviews(WorldsHost &host, Arrived arrived)
    : m_host(host), m_arrived(std::move(arrived))
{
}

QString CataloguePreviews::cachePath(const QJsonObject &entry) const
{
    const QStringList images = catalogEntry::images(entry);
    // The name comes from the server and becomes part of a path: one plain name only.
    if (images.isEmpty() || !worldFolders::isPlainEntryName(images.first()))
        return {};
    return m_host.temporaryPath() + QString::number(catalogEntry::id(entry)) + QLatin1Char('_')
        + images.first();
}

void CataloguePreviews::fetch(const QJsonObject &entry)
{
    const QString cache = cachePath(entry);
    if (cache.isNull() || isUnderWay(cache))
        return;
    m_host.sendServerRequest(
        QStringLiteral("get_image"),
        {{QStringLiteral("playerId"), m_host.signedInUserId()},
         {QStringLiteral("file"), catalogEntry::filename(entry)},
         {QStringLiteral("image"), catalogEntry::images(entry).first()}},
        [mark = markUnderWay(m_underWay, cache), arrived = m_arrived,
         cache](const QString &, const QByteArray &raw, bool) {
            if (raw.isEmpty())
                return;
            QSaveFile file(cache);
            if (file.open(QIODevice::WriteOnly) && file.write(raw) == raw.size() && file.commit())
                arrived(cache);
        });
}

} // namespace vq::worlds
