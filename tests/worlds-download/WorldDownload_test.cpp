#include "standin/world-catalogue/BuiltSampleWorlds.h"
#include "standin/world-catalogue/WorldCatalogue.h"
#include "tests/support/StandInAccount.h"
#include "tests/support/TestEnvironment.h"
#include "tests/worlds-download/RecordingDownloadHost.h"
#include "worlds/LevelMetadata.h"
#include "worlds/WorldDownload.h"
#include "worlds/WorldFolders.h"
#include "worlds/WorldRating.h"

#include <QDir>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using vq::standin::WorldCatalogue;
using Fault = WorldCatalogue::ArchiveFault;

const QString challengeSalt = QStringLiteral("c4t4l0gu3s4lt");
const QString skyIslands = QStringLiteral("12 - Sky Islands");
const QString castleKeep = QStringLiteral("7 - Castle Keep");

// Lists everything below the folder by relative path, hidden entries and broken links included, so
// that a stray leftover shows up. QDirIterator promises no order, hence the sort: two lists are
// equal when the same paths exist. Contents are not compared.
QStringList treeOf(const QString &folder)
{
    QStringList paths;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System
                                     | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        paths << QDir(folder).relativeFilePath(entries.next());
    paths.sort();
    return paths;
}

void writeFile(const QString &path, const QByteArray &content)
{
    // QFile does not create missing folders, so the parents come first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed assertion leaves only this helper; the calling test records the failure and goes
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class WorldDownloadTest : public ::testing::Test
{
protected:
    // Members are built before this body runs, so the folders already have their paths.
    WorldDownloadTest() { QDir().mkpath(documents()); }

    QString documents() const { return folders.documentsPath(); }
    QString tworlds(const QString &name) const
    {
        return QDir(documents()).filePath(QStringLiteral("tworlds/") + name);
    }

    std::optional<QJsonObject> configOf(const QString &folderName) const
    {
        // Meant for a folder that holds a downloaded world, since the result of at() is
        // dereferenced unchecked.
        return vq::worlds::DownloadedWorld::at(documents(), folderName)->readConfig();
    }

    // Downloads the world and waits for the end the owner sees.
    void downloadWorld(qint64 id)
    {
        download.downloadWorld(id);
        // The download only starts in the call above; the first alert or connection error marks
        // its end.
        ASSERT_TRUE(vq::test::waitUntil([this] { return host.ended(); }));
    }

    // An older download of Sky Islands: version 1, a file that the new version lacks.
    void installOlderSkyIslands()
    {
        // Starts from the catalogue's own entry, so the id stays 12 and the download meets this
        // folder as the older copy of the same world.
        QJsonObject old = *catalogue.entry(12);
        old.insert(QStringLiteral("version"), 1);
        old.insert(QStringLiteral("rating"), -1);
        writeFile(tworlds(skyIslands) + QStringLiteral("/data/config"),
                  QJsonDocument(old).toJson());
        writeFile(tworlds(skyIslands) + QStringLiteral("/world/only-in-old.txt"), "old");
    }

    // The order of these members matters: each is built from those above it, and destruction runs
    // backwards, so the download goes before its host and the host before the client it refers to.
    vq::test::ScopedAppFolders folders;
    vq::test::StandInAccount standIn;
    WorldCatalogue catalogue{standIn.service(), challengeSalt,
                             vq::standin::builtSampleWorldsFolder()};
    std::unique_ptr<vq::store::AccountApiClient> api = standIn.makeClient();
    vq::test::RecordingDownloadHost host{*api};
    // The limit is 16 * 1,048,576 = 16,777,216 unpacked bytes. The salt is the catalogue's own, so
    // the answers match.
    vq::worlds::WorldDownload download{
        host, {challengeSalt, {.maxUnpackedBytes = qint64(16) << 20}, folders.documentsPath(), folders.tempPath()}};
};

TEST_F(WorldDownloadTest, AWorldNotDownloadedArrivesAsItsFolder)
{
    downloadWorld(7);

    EXPECT_EQ(host.alerts, QStringList{QStringLiteral("World Downloaded!")});
    EXPECT_EQ(host.connectionErrors, 0);
    EXPECT_EQ(host.labels, (QStringList{QStringLiteral("Requesting..."),
                                        QStringLiteral("Downloading...")}));
    EXPECT_DOUBLE_EQ(host.lastProgress, 1.0);
    EXPECT_FALSE(host.overlayShown);
    EXPECT_EQ(host.dismissals, 1);
    EXPECT_EQ(host.reloads, 1);

    const auto config = configOf(castleKeep);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->value(QStringLiteral("id")).toInt(), 7);
    EXPECT_EQ(config->value(QStringLiteral("rating")).toDouble(), -1);
    QFile level(tworlds(castleKeep) + QStringLiteral("/world/level.dat"));
    ASSERT_TRUE(level.open(QIODevice::ReadOnly));
    // Parsing the level shows that its bytes arrived whole, which the mere presence of the file
    // would not.
    EXPECT_TRUE(vq::worlds::levelDat::readRoot(level.readAll()));
    EXPECT_TRUE(QFile::exists(tworlds(castleKeep) + QStringLiteral("/data/castle-2.png")));
    // Only the world itself is left in the documents folder.
    EXPECT_EQ(QDir(documents()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("tworlds")});
}

TEST_F(WorldDownloadTest, AnUpdateReplacesTheOldFolderWholeAndLeavesCreatedCopies)
{
    installOlderSkyIslands();
    const QString createdCopy =
        QDir(documents()).filePath(QStringLiteral("RUN/worlds/Sky (Sky Islands)/level.dat"));
    // Created worlds live under RUN/worlds, outside tworlds, so an update of the downloaded world
    // must not reach this copy.
    writeFile(createdCopy, "a created world");

    downloadWorld(12);

    ASSERT_EQ(host.alerts, QStringList{QStringLiteral("World Downloaded!")});
    // Had the new version been unpacked over the old one, this file would still be there.
    EXPECT_FALSE(QFile::exists(tworlds(skyIslands) + QStringLiteral("/world/only-in-old.txt")));
    EXPECT_EQ(configOf(skyIslands)->value(QStringLiteral("version")).toInt(), 2);
    QFile copy(createdCopy);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("a created world"));
}

TEST_F(WorldDownloadTest, ARefusedChallengeEndsBeforeTheSecondRequest)
{
    // Must be set before the start, because the challenge is the first thing the download asks
    // for.
    catalogue.setRefuseChallenges(true);
    downloadWorld(7);

    EXPECT_EQ(host.connectionErrors, 1);
    EXPECT_EQ(host.dismissals, 1);
    // No label at all means that the overlay never opened: it waits for an accepted challenge.
    EXPECT_TRUE(host.labels.isEmpty());
    for (const auto &request : standIn.service().requests())
        EXPECT_NE(request.name, QLatin1String(vq::worlds::WorldDownload::archiveRequest));
}

// Every way a download can go wrong ends with one error, the popup closed, the old world as it
// was and nothing written anywhere else: the connection error, or for an archive past the
// limits an alert that says so.
TEST_F(WorldDownloadTest, AFailedUpdateLeavesTheOldWorldWholeAndWritesNothingElse)
{
    struct Case
    {
        const char *what;
        Fault fault;
        QString filename; // null: the world's own
        QString salt;     // null: the shared one
        const char *alert = nullptr; // null: the connection error
    };
    // The first six cases spoil the archive or its delivery, the next three the filename the
    // server gives, and the last makes the client compute a wrong answer.
    const Case cases[] = {
        {"no Content-Length", Fault::WithoutLength, {}, {}},
        {"cut short", Fault::CutShort, {}, {}},
        {"entry outside the folder", Fault::EntryOutside, {}, {}},
        {"symbolic link", Fault::SymbolicLink, {}, {}},
        {"wrong top folder", Fault::WrongTopFolder, {}, {}},
        {"over the size limit", Fault::Oversized, {}, {}, "World Too Large"},
        {"filename climbing out", Fault::None, QStringLiteral("../escape"), {}},
        {"filename with a slash", Fault::None, QStringLiteral("a/b"), {}},
        {"filename ..", Fault::None, QStringLiteral(".."), {}},
        {"wrong answer", Fault::None, {}, QStringLiteral("another salt")},
    };
    installOlderSkyIslands();
    // One level above the documents folder, so that a file written through "../escape" is listed
    // whether the name is resolved from documents or from tworlds.
    const QString root = QDir::cleanPath(documents() + QStringLiteral("/.."));
    // Written relative to root, the form in which treeOf() lists it, so that it can be taken out
    // of the list below.
    const QString archive = QDir(root).relativeFilePath(
        QDir(folders.tempPath()).filePath(QStringLiteral("get_world_request2")));
    // Taken once, after the old world is in place. Every case must come back to this same list, as
    // the next one starts from the same old world.
    const QStringList before = treeOf(root);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new host for each case: a used one would already report ended() and the wait would
        // return at once.
        vq::test::RecordingDownloadHost caseHost(*api);
        catalogue.setNextArchiveFault(c.fault);
        // Only a null name is skipped. An empty one would still be handed to the catalogue.
        if (!c.filename.isNull())
            catalogue.setNextFilename(c.filename);
        vq::worlds::WorldDownload attempt(
            caseHost, {c.salt.isNull() ? challengeSalt : c.salt, {.maxUnpackedBytes = qint64(16) << 20}, documents(),
                   folders.tempPath()});
        attempt.downloadWorld(12);
        ASSERT_TRUE(vq::test::waitUntil([&] { return caseHost.ended(); }));

        // Exactly one kind of ending is expected: the connection error or the alert, not both.
        EXPECT_EQ(caseHost.connectionErrors, c.alert ? 0 : 1);
        EXPECT_EQ(caseHost.alerts, c.alert ? QStringList{c.alert} : QStringList{});
        EXPECT_EQ(caseHost.dismissals, 1);
        EXPECT_FALSE(caseHost.overlayShown);
        EXPECT_EQ(configOf(skyIslands)->value(QStringLiteral("version")).toInt(), 1);
        EXPECT_TRUE(QFile::exists(tworlds(skyIslands) + QStringLiteral("/world/only-in-old.txt")));
        // Besides the downloaded archive in the temporary folder, nothing new anywhere.
        QStringList after = treeOf(root);
        // Does nothing in a case that ended before an archive was stored.
        after.removeAll(archive);
        EXPECT_EQ(after, before);
    }
}

TEST_F(WorldDownloadTest, NothingHappensWhileSignedOut)
{
    // An empty user id is how the host says that nobody is signed in.
    host.playerId.clear();
    download.downloadWorld(7);
    // Gives queued work a chance to run, so that a request sent late would be caught too.
    QCoreApplication::processEvents();
    EXPECT_TRUE(standIn.service().requests().isEmpty());
}

TEST(WorldChallengeAnswer, IsTheUppercaseHexDigestOfSaltIdAndChallenge)
{
    // A fixed digest pins the exact input format. The comparison with the catalogue below could
    // not do that alone, since both sides might change together.
    EXPECT_EQ(vq::worlds::worldChallengeAnswer(QStringLiteral("salt"), 12, QStringLiteral("XYZ")),
              QStringLiteral("4E7A4F920D37AC33944614881786B42FEFD450CDBCAC347685EBE8DD6E5F3676"));
    const QString salt = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklm");
    const QString answer = vq::worlds::worldChallengeAnswer(salt, 21, QStringLiteral("C0FFEE"));
    // 64 hexadecimal digits stand for a digest of 32 bytes.
    EXPECT_EQ(answer.size(), 64);
    EXPECT_EQ(answer, WorldCatalogue::expectedAnswer(salt, 21, QStringLiteral("C0FFEE")));
}

} // namespace
