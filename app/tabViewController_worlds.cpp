// The world download of the central controller.
#include "app/tabViewController.h"

#include "app/WorldDownloadServices.h"
#include "platform/AppPaths.h"
#include "worlds/WorldDownload.h"

namespace vq::app {

namespace {

// What an archive may unpack to when the maker's settings name no limit: 2 GiB.
constexpr qint64 defaultMaxWorldArchiveBytes = qint64(2) << 30;

qint64 maxWorldArchiveBytes(const platform::MakerSettings &settings)
{
    bool valid = false;
    const qint64 limit = settings.maxWorldArchiveBytes().toLongLong(&valid);
    return valid && limit > 0 ? limit : defaultMaxWorldArchiveBytes;
}

} // namespace

worlds::WorldDownload &tabViewController::worldDownload()
{
    if (!m_worldDownload) {
        m_worldDownloadServices = std::make_unique<WorldDownloadServices>(app);
        m_worldDownload = std::make_unique<worlds::WorldDownload>(
            *m_worldDownloadServices,
            worlds::WorldDownloadSettings{m_settings.worldChallengeSalt(),
                                          maxWorldArchiveBytes(m_settings), app.documentsDirPath,
                                          platform::AppPaths::tempPath()});
    }
    return *m_worldDownload;
}

void tabViewController::downloadWorld(qint64 worldId)
{
    worldDownload().downloadWorld(worldId);
}

} // namespace vq::app
