#include "tests/worlds-screens/WorldsScreenFixture.h"

#include "app/DocumentFiles.h"
#include "standin/world-catalogue/BuiltSampleWorlds.h"
#include "store/EncryptedData.h"
#include "worlds/WorldCells.h"
#include "worlds/LevelMetadata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>

#include <utility>

namespace vq::test {

namespace {

const QString password = QStringLiteral("worlds-screens-test-password");
const QString challengeSalt = QStringLiteral("w0rldch4ll3ng3s4lt");

// Counts one request as under way for as long as it lives.
class UnderWay
{
public:
    explicit UnderWay(int &count) : m_count(count) { ++m_count; }
    ~UnderWay() { --m_count; }
    // A copy would take one off the count at its end without having added one.
    Q_DISABLE_COPY_MOVE(UnderWay)

private:
    int &m_count;
};

} // namespace

// Members are set up in the order the class declares them, so the store comes before userId; its
// callback reads userId when called instead of taking a value now. The unpack limit is 64 << 20,
// which is 67,108,864 bytes.
WorldsScreenFixture::WorldsScreenFixture()
    : catalogue(m_standIn.service(), challengeSalt, standin::builtSampleWorldsFolder()),
      m_api(m_standIn.makeClient()),
      m_store(m_folders.documentsPath(), password, [this] { return userId; }),
      m_download(*this, {challengeSalt, {.maxUnpackedBytes = qint64(64) << 20}, m_folders.documentsPath(),
                         m_folders.tempPath()})
{
    // Encrypted with the password the store was given, and written before loadConfig so that there
    // is a configuration to load.
    writeDocument(QStringLiteral("2.bin"),
                  store::EncryptedData::encrypt(
                      QJsonDocument(QJsonObject{{"internal_version", "1"}}).toJson(), password)
                      .value());
    m_store.loadConfig();
    environment.screens.add(QStringLiteral("WorldDetailViewController"), [this] {
        return std::make_unique<worlds::WorldDetailViewController>(refToWorldDetail, *this);
    });
    screen = std::make_unique<worlds::WorldsViewController>(environment, refToWorlds, *this);
}

WorldsScreenFixture::~WorldsScreenFixture()
{
    for (platform::Alert *shown : platform::AlertPresenter::instance().visibleAlerts())
        shown->dismissWithClickedButtonIndex(0, false);
    // The screen goes while the members it refers to still live, and settling runs its deferred
    // deletions before they are torn down.
    screen.reset();
    settle();
}

void WorldsScreenFixture::settle()
{
    // Two steps, because processEvents called outside a running event loop leaves deleteLater
    // objects in place. Events go first, so objects they mark for deletion are removed in the same
    // call.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString WorldsScreenFixture::temporaryPath()
{
    // QDir drops a trailing slash, so the result ends in exactly one and a file name can be
    // appended directly.
    return QDir(m_folders.tempPath()).path() + QLatin1Char('/');
}

void WorldsScreenFixture::saveConfig()
{
    m_store.saveConfig();
}

void WorldsScreenFixture::sendServerRequest(const QString &name, const QVariantMap &parameters,
                                            worlds::WorldRequestReply reply)
{
    // Noted before the branches below, so requests that are lost, failed or held are listed too.
    sentRequests << name;
    if (loseRequests)
        return;
    // Under way for as long as any copy of the reply lives.
    reply = [reply = std::move(reply), underWay = std::make_shared<UnderWay>(requestsUnderWay)](
                const QString &data, const QByteArray &raw, bool failed) {
        reply(data, raw, failed);
    };
    // The failure comes from the event loop, after this call has returned. As this is checked
    // before the hold, image requests fail offline instead of waiting.
    if (offline) {
        QTimer::singleShot(0, [reply] { reply({}, {}, true); });
        return;
    }
    if (holdImageRequests && name == QStringLiteral("get_image")) {
        m_heldImageRequests.append({parameters, std::move(reply)});
        return;
    }
    forward(name, parameters, std::move(reply));
}

void WorldsScreenFixture::releaseHeldImageRequests()
{
    // The list is emptied before the first request goes out, so one held meanwhile lands in a
    // fresh list and doesn't disturb the loop. The hold flag stays as it was.
    for (HeldRequest &held : std::exchange(m_heldImageRequests, {}))
        forward(QStringLiteral("get_image"), held.parameters, std::move(held.reply));
}

void WorldsScreenFixture::forward(const QString &name, const QVariantMap &parameters,
                                  worlds::WorldRequestReply reply)
{
    m_api->sendServerRequest(name, parameters,
                             [reply](const QString &data, const QByteArray &raw,
                                     const std::optional<store::ApiError> &error) {
                                 reply(data, raw, error.has_value());
                             });
}

void WorldsScreenFixture::showAlert(const QString &title, const QString &)
{
    m_alertTitles << title;
}

bool WorldsScreenFixture::copyDirectory(const QString &from, const QString &to)
{
    return app::DocumentFiles(documentsPath()).copyDirectory(from, to);
}

bool WorldsScreenFixture::moveDirectory(const QString &from, const QString &to)
{
    // The hook runs first; when it returns true the && stops there, so nothing is moved and the
    // caller gets false.
    return !beforeMove(from, to) && app::DocumentFiles(documentsPath()).moveDirectory(from, to);
}

bool WorldsScreenFixture::deleteDirectory(const QString &path)
{
    return app::DocumentFiles(documentsPath()).deleteDirectory(path);
}

void WorldsScreenFixture::setPopupWorld(const QJsonObject &world, worlds::WorldKind kind)
{
    m_popupWorld = world;
    m_popupKind = kind;
}

void WorldsScreenFixture::reloadWorlds()
{
    if (refToWorlds)
        refToWorlds->reloadWorlds();
}

QUrl WorldsScreenFixture::signedUrl(const QString &name, const QVariantMap &parameters)
{
    return m_api->signedUrl(name, parameters);
}

void WorldsScreenFixture::dismissWorldDetail()
{
    if (refToWorldDetail)
        refToWorldDetail->dismissScreen(false);
}

void WorldsScreenFixture::showWorlds(QSize size)
{
    QWidget *view = screen->view();
    view->resize(size);
    screen->beginAppearance(true);
    view->show();
    screen->endAppearance();
    waitForCatalogue();
}

int WorldsScreenFixture::catalogueRowOf(const QString &title) const
{
    // Section 1 holds the catalogue. Rows of another type are passed over, and -1 means no row has
    // the title.
    for (int row = 0; row < screen->numberOfRows(1); ++row) {
        auto *found = qobject_cast<worlds::CatalogueRow *>(screen->rowView(1, row));
        if (found && found->title() == title)
            return row;
    }
    return -1;
}

void WorldsScreenFixture::tapCatalogueWorld(const QString &title)
{
    const int row = catalogueRowOf(title);
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_GE(row, 0) << title.toStdString();
    screen->tableViewWillSelectRow(1, row);
    ASSERT_TRUE(refToWorldDetail);
}

void WorldsScreenFixture::waitForCatalogue()
{
    // Goes by the loader flag alone, so it returns at once when no loader is up.
    ASSERT_TRUE(waitUntil([this] { return !loaderShown; }));
    settle();
}

QString WorldsScreenFixture::document(const QString &relativePath) const
{
    return QDir(m_folders.documentsPath()).filePath(relativePath);
}

void WorldsScreenFixture::writeDocument(const QString &relativePath, const QByteArray &content) const
{
    const QString path = document(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

void WorldsScreenFixture::installDownloadedWorld(int id, int version, const QJsonValue &rating)
{
    // The id must be in the catalogue, as the entry is dereferenced unchecked. The changes go into
    // a copy: with id 12 installed at version 1, the catalogue still has version 2 and the screen
    // offers an update.
    QJsonObject config = *catalogue.entry(id);
    config.insert(QStringLiteral("version"), version);
    config.insert(QStringLiteral("rating"), rating);
    const QString folder = QStringLiteral("tworlds/") + config.value("filename").toString();
    writeDocument(folder + QStringLiteral("/data/config"), QJsonDocument(config).toJson());
    writeDocument(folder + QStringLiteral("/world/level.dat"), "level");
}

void WorldsScreenFixture::createWorld(const QString &folderName)
{
    // The title inside differs from the folder name, so a test can tell which of the two is shown
    // or changed.
    worlds::NbtCompound root;
    root.insert(QStringLiteral("LevelName"), worlds::NbtTag(QStringLiteral("old title")));
    root.insert(QStringLiteral("GameType"), worlds::NbtTag(std::int32_t{1}));
    writeDocument(QStringLiteral("RUN/worlds/") + folderName + QStringLiteral("/level.dat"),
                  worlds::levelDat::build(root).value());
}

QString WorldsScreenFixture::levelName(const QString &folderName) const
{
    QFile file(document(QStringLiteral("RUN/worlds/") + folderName + QStringLiteral("/level.dat")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no level.dat>");
    const auto root = worlds::levelDat::readRoot(file.readAll());
    const worlds::NbtTag *name = root ? root->find(QStringLiteral("LevelName")) : nullptr;
    // Failures come back as readable markers, so a failed comparison tells an absent file from a
    // name that could not be read.
    return name && name->get<QString>() ? *name->get<QString>() : QStringLiteral("<unreadable>");
}

store::ServerConfigurationPtr WorldsScreenFixture::addConfiguration(const QString &name,
                                                                    const QString &world)
{
    auto record = std::make_shared<store::ServerConfiguration>(QJsonObject{
        {"_name", name},
        {"level-name", world},
        {"_level", QJsonObject{{"name", world}, {"action", "none"}}}});
    m_store.insertConfiguration(name, record);
    m_store.saveConfig();
    return record;
}

int WorldsScreenFixture::requestsNamed(const QString &name)
{
    int count = 0;
    for (const auto &request : m_standIn.service().requests())
        count += request.name == name ? 1 : 0;
    return count;
}

platform::Alert *WorldsScreenFixture::alert(const QString &title)
{
    return platform::AlertPresenter::instance().findAlert(title);
}

} // namespace vq::test
