// The world download of the central controller.
#include "app/tabViewController.h"

#include "app/WorldDownloadServices.h"
#include "platform/AppPaths.h"
#include "worlds/WorldDownload.h"

namespace vq::app {

namespace {

// A limit the maker's settings name, or the default where they name none.
qint64 limitOrDefault(const QString &setting, qint64 defaultLimit)
{
    // Text that is empty or not a whole number leaves valid false, and zero or a negative number
    // is refused as well. So "5000" gives 5000, while "", "10MB", "0" and "-1" all give the
    // default.
    bool valid = false;
    const qint64 limit = setting.toLongLong(&valid);
    return valid && limit > 0 ? limit : defaultLimit;
}

platform::ZipLimits worldArchiveLimits(const platform::MakerSettings &settings)
{
    const platform::ZipLimits defaults;
    // Each limit falls back on its own, so one bad setting does not discard the other two. The
    // values are matched by position and must keep the order entries, unpacked bytes, ratio.
    return {limitOrDefault(settings.maxWorldArchiveEntries(), defaults.maxEntries),
            limitOrDefault(settings.maxWorldArchiveBytes(), defaults.maxUnpackedBytes),
            limitOrDefault(settings.maxWorldArchiveRatio(), defaults.maxCompressionRatio)};
}

} // namespace

worlds::WorldDownload &tabViewController::worldDownload()
{
    if (!m_worldDownload) {
        // The services are made first because the download takes a reference to them. The settings
        // are read only at this first use, so the documents path must already be set.
        m_worldDownloadServices = std::make_unique<WorldDownloadServices>(app);
        m_worldDownload = std::make_unique<worlds::WorldDownload>(
            *m_worldDownloadServices,
            worlds::WorldDownloadSettings{m_settings.worldChallengeSalt(),
                                          worldArchiveLimits(m_settings), app.documentsDirPath,
                                          platform::AppPaths::tempPath()});
    }
    return *m_worldDownload;
}

void tabViewController::downloadWorld(qint64 worldId)
{
    worldDownload().downloadWorld(worldId);
}

} // namespace vq::app
