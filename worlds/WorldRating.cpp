/*
 * Converts ratings to whole numbers and stored text, writes a rating into a downloaded world's
 * config, and computes the answer to a download's challenge.
 */
#include "worlds/WorldRating.h"

#include "store/ApiRequest.h"
#include "worlds/WorldCatalogEntry.h"
#include "worlds/WorldFolders.h"

#include <cmath>

namespace vq::worlds {

namespace worldRating {

int rounded(double rating)
{
    return static_cast<int>(std::lround(rating));
}

QString storedText(double rating)
{
    return QString::asprintf("%f", rating);
}

bool saveRating(const QString &documentsPath, const QJsonObject &world, double rating)
{
    const auto folder = DownloadedWorld::at(documentsPath, catalogEntry::filename(world));
    if (!folder)
        return false;
    // The caller's entry is copied and handed over whole; the config already in the folder is not
    // read here, so the entry should be complete.
    QJsonObject config = world;
    config.insert(QStringLiteral("rating"), storedText(rating));
    return folder->writeConfig(config);
}

} // namespace worldRating

QString worldChallengeAnswer(const QString &salt, qint64 worldId, const QString &challenge)
{
    // The request signature's digest, over the text with nothing appended.
    return store::ApiRequest::sign(salt + QString::number(worldId) + challenge, QString());
}

} // namespace vq::worlds
