#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace vq::worlds {

class WorldsHost;

// The catalogue's preview images, kept as cache files in the temporary folder and fetched with
// "get_image" when missing. A request for an image is not sent again while one is under way.
class CataloguePreviews
{
public:
    // Told of each image that came and is now in its cache file.
    using Arrived = std::function<void(const QString &cachePath)>;

    CataloguePreviews(WorldsHost &host, Arrived arrived);

    // The cache file of the entry's first image; null when it has none, or one whose name is
    // not a plain file name.
    QString cachePath(const QJsonObject &entry) const;
    // Asks for the entry's first image unless a request for it is under way.
    void fetch(const QJsonObject &entry);
    bool isUnderWay(const QString &cachePath) const { return m_underWay->contains(cachePath); }

private:
    WorldsHost &m_host;
    Arrived m_arrived;
    // Shared with the requests' reply handlers, which may outlive this object.
    std::shared_ptr<QSet<QString>> m_underWay = std::make_shared<QSet<QString>>();
};

} // namespace vq::worlds
