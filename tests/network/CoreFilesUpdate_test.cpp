#include "tests/support/StandInAccount.h"
#include "tests/support/TestEnvironment.h"

#include "host/CoreFilesUpdate.h"
#include "standin/account-service/ZipWriter.h"
#include "store/ConfigStore.h"
#include "store/EncryptedData.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

using vq::host::CoreFilesUpdate;
using vq::standin::Answer;

namespace {

// Used for writing "2.bin" and for the store that reads it; the two have to match for the version
// to be found.
const QString password = QStringLiteral("data-file-password");

QByteArray coreInfo(const QString &version)
{
    // The encrypted content of "2.bin". The version is what these tests depend on; the two lists
    // are present but empty.
    return vq::store::EncryptedData::encrypt(
               QJsonDocument(QJsonObject{{"internal_version", version},
                                         {"cmds", QJsonArray()},
                                         {"options", QJsonArray()}})
                   .toJson(),
               password)
        .value();
}

// Returns void because the ASSERT macros require it. A failed ASSERT leaves just this function,
// and the calling test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    // A missing file reads as empty, so comparing with the expected content also fails when the
    // file is not there.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A set of core files of one version in a folder.
void writeCore(const QString &folder, const QString &version)
{
    writeFile(folder + QStringLiteral("/2.bin"), coreInfo(version));
    // The version is part of the program text, so a test can tell which core is installed by
    // reading "1.bin".
    writeFile(folder + QStringLiteral("/1.bin"), "program " + version.toUtf8());
    writeFile(folder + QStringLiteral("/varnoquill.yml"), "motd: hello");
}

// The central controller as the update sees it, over the real configuration store. Records
// what the owner would see.
class RecordingHost : public vq::host::CoreFilesUpdateHost
{
public:
    explicit RecordingHost(const QString &documents)
        : store(documents, password, [] { return QString(); })
    {
        // The store announces the description by signal. Logging it in the same list shows its
        // place among the other steps.
        QObject::connect(&store, &vq::store::ConfigStore::updateDescriptionReady,
                         [this](const QString &title, const QString &message) {
                             events << QStringLiteral("message:") + title + u'|' + message;
                         });
    }

    void showUpdateOverlay(const QString &label) override { events << "overlay:" + label; }
    void setUpdateOverlayLabel(const QString &label) override { events << "label:" + label; }
    void showUpdateOverlayRing() override { events << QStringLiteral("ring"); }
    // Kept out of the event list: the number of progress steps depends on how the data arrives,
    // and it would make the sequences unstable. Only the latest value remains.
    void setUpdateOverlayProgress(double fraction) override { progress = fraction; }
    void dismissNetworkAlert() override { events << QStringLiteral("dismissNetworkAlert"); }
    void showNetworkAlert(const QString &title, const QString &) override
    {
        events << "networkAlert:" + title;
    }
    void showCorruptCoreAlert(const QString &title, const QString &) override
    {
        events << "corruptCoreAlert:" + title;
    }
    // Answers "0" until the store has loaded a core, and that is what a first start reports to the
    // service.
    QString internalVersion() const override
    {
        return store.isLoaded() ? store.coreInfo().internal_version : QStringLiteral("0");
    }
    void loadConfig() override
    {
        events << QStringLiteral("loadConfig");
        store.loadConfig();
    }
    void setUpdateDescription(const QString &description) override
    {
        // Nothing is shown yet. The store holds the text back, and the message appears once a
        // configuration has been loaded.
        store.setPendingUpdateDescription(description);
    }
    void appStartup() override
    {
        // Logged before loading, so each start-up shows up as the pair "appStartup", "loadConfig".
        events << QStringLiteral("appStartup");
        loadConfig();
    }

    // The two ways an update can end: the server app starts up, or it waits for a connection. The
    // corrupt core alert is not one of them, so that test waits for its own event.
    bool ended() const
    {
        return events.contains(QStringLiteral("appStartup"))
            || events.contains(QStringLiteral("label:Waiting for internet..."));
    }

    vq::store::ConfigStore store;
    QStringList events;
    double progress = 0;
};

class CoreFilesUpdateTest : public ::testing::Test
{
protected:
    CoreFilesUpdateTest()
    {
        writeCore(served.path(), QStringLiteral("5"));
        // The description holds a backslash and an "n" as two characters; the message shown later
        // has a real line break in their place.
        account.service().setCoreUpdate({served.path(), QStringLiteral("5"),
                                         QStringLiteral("Fixes\\nMore")});
    }

    // One check, as confirming the "Connected" alert starts it, run to its end.
    QStringList check()
    {
        // Necessary for a second check as well: an old "appStartup" in the list would make ended()
        // true at once.
        host.events.clear();
        update.checkForUpdates();
        EXPECT_TRUE(vq::test::waitUntil([&] { return host.ended(); }))
            << host.events.join(u' ').toStdString();
        return host.events;
    }

    const vq::standin::ReceivedRequest &lastRequest()
    {
        return account.service().requests().constLast();
    }

    QString documentsFile(const char *name) const
    {
        return QDir(folders.documentsPath()).filePath(QLatin1String(name));
    }

    // The download's file goes once the download has ended, however it ended.
    bool archiveRemoved() const
    {
        // The removal may come slightly later than the end of the update, so this waits instead of
        // looking once. The file is named after the request, "get_update".
        const QString archive = QDir(folders.tempPath()).filePath(QStringLiteral("get_update"));
        return vq::test::waitUntil([&] { return !QFile::exists(archive); });
    }

    void useUnreachableServer()
    {
        // Opened and closed again to obtain a local port on which nobody listens.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        auto settings = account.clientSettings();
        settings.host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        // The fixture's update was built with the client replaced here. A test that calls this has
        // to create its own CoreFilesUpdate afterwards and cannot use check().
        client = std::make_unique<vq::store::AccountApiClient>(settings, account.identity());
    }

    // Order matters: host needs the documents path from folders, client comes from account, and
    // update is built from host and client.
    vq::test::ScopedAppFolders folders;
    vq::test::StandInAccount account;
    QTemporaryDir served;
    std::unique_ptr<vq::store::AccountApiClient> client = account.makeClient();
    RecordingHost host{folders.documentsPath()};
    CoreFilesUpdate update{host, *client};
};

TEST_F(CoreFilesUpdateTest, FirstStartDownloadsUnpacksStartsAndShowsTheMessageOnce)
{
    const QStringList first = check();
    // The first loadConfig finds no core. The second follows unpacking and loads version 5, after
    // which the held description appears with the version as its title.
    EXPECT_EQ(first,
              (QStringList{"dismissNetworkAlert", "overlay:Checking for data...", "loadConfig",
                           "label:Downloading...", "ring", "appStartup", "loadConfig",
                           "message:5|Fixes\nMore"}));
    EXPECT_EQ(host.progress, 1.0);
    EXPECT_EQ(readFile(documentsFile("1.bin")), QByteArray("program 5"));
    EXPECT_TRUE(archiveRemoved());
    EXPECT_EQ(lastRequest().name, QStringLiteral("get_update"));
    EXPECT_EQ(lastRequest().query.value(QStringLiteral("VQInternalVersion")), QStringLiteral("0"));
    EXPECT_EQ(lastRequest().query.value(QStringLiteral("VQ_v3")), QStringLiteral("YES"));
    EXPECT_EQ(lastRequest().query.value(QStringLiteral("VQ_32BIT")), QStringLiteral("NO"));

    // Up to date now: no archive, start-up with the present core, and no message again.
    const QStringList second = check();
    // The version is known now, so the overlay speaks of updates, and the steps between the two
    // loads are gone.
    EXPECT_EQ(second, (QStringList{"dismissNetworkAlert", "overlay:Checking for updates...",
                                   "loadConfig", "appStartup", "loadConfig"}));
    // Holds without an archive too: a reply that brings no update must not leave a file behind.
    EXPECT_TRUE(archiveRemoved());
    EXPECT_EQ(lastRequest().query.value(QStringLiteral("VQInternalVersion")), QStringLiteral("5"));
}

TEST_F(CoreFilesUpdateTest, InstalledCoreIsAskedAboutWithItsVersion)
{
    writeCore(folders.documentsPath(), QStringLiteral("5"));
    const QStringList events = check();
    // The label comes before anything has read "2.bin".
    EXPECT_EQ(events.at(1), QStringLiteral("overlay:Checking for data..."));
    EXPECT_FALSE(events.contains(QStringLiteral("label:Downloading...")));
    EXPECT_TRUE(events.contains(QStringLiteral("appStartup")));
    // The loadConfig after the overlay reads the installed version in time for the request.
    EXPECT_EQ(lastRequest().query.value(QStringLiteral("VQInternalVersion")), QStringLiteral("5"));
}

TEST_F(CoreFilesUpdateTest, NoNetworkWithoutACoreWaitsForInternet)
{
    useUnreachableServer();
    // Built after the client was replaced, so it talks to the closed port.
    CoreFilesUpdate offline(host, *client);
    offline.checkForUpdates();
    ASSERT_TRUE(vq::test::waitUntil([&] { return host.ended(); }));

    // No core and no download leave nothing to start. The alert comes first, then the overlay
    // stays and changes its label.
    EXPECT_EQ(host.events, (QStringList{"dismissNetworkAlert", "overlay:Checking for data...",
                                        "loadConfig", "networkAlert:Download Failed!",
                                        "label:Waiting for internet..."}));
    EXPECT_TRUE(archiveRemoved());
}

TEST_F(CoreFilesUpdateTest, NoNetworkWithACoreStartsWithIt)
{
    // Version 4 is older than the one on offer, yet it is enough to start with when the service
    // cannot be reached.
    writeCore(folders.documentsPath(), QStringLiteral("4"));
    useUnreachableServer();
    CoreFilesUpdate offline(host, *client);
    offline.checkForUpdates();
    ASSERT_TRUE(vq::test::waitUntil([&] { return host.ended(); }));

    EXPECT_TRUE(host.events.contains(QStringLiteral("appStartup")));
    EXPECT_FALSE(host.events.contains(QStringLiteral("networkAlert:Download Failed!")));
}

TEST_F(CoreFilesUpdateTest, LeftoverDownloadIsReplacedNotResumed)
{
    const QString leftover = QDir(folders.tempPath()).filePath(QStringLiteral("get_update"));
    // Placed exactly where the download stores its archive, as an interrupted earlier run could
    // leave it.
    writeFile(leftover, "half of an earlier archive");

    check();
    EXPECT_TRUE(host.events.contains(QStringLiteral("appStartup")));
    // A resumed download would ask for the remaining bytes with a Range header, and new bytes
    // would be joined to the old half.
    for (const auto &[name, value] : lastRequest().headers)
        EXPECT_NE(name.toLower(), QByteArray("range"));
    // Passes whether the file has been removed or overwritten, since a missing file reads as
    // empty.
    EXPECT_FALSE(readFile(leftover).startsWith("half of"));
}

TEST_F(CoreFilesUpdateTest, HalfADownloadIsAFailedDownload)
{
    writeCore(folders.documentsPath(), QStringLiteral("4"));
    // The body need not be a real archive, because the connection closes halfway. The content type
    // makes it look like an update.
    Answer halfway = Answer::raw(readFile(served.filePath(QStringLiteral("2.bin"))).repeated(50),
                                 "application/zip");
    // The description travels in this header, so it arrives before the body breaks off. It must
    // not be announced for an update that was not installed.
    halfway.headers.append(std::pair(QByteArray("Content-Message"), QByteArray("never shown")));
    halfway.delivery = Answer::Delivery::HalfThenClose;
    account.service().answerNext(QStringLiteral("get_update"), halfway);

    const QStringList events = check();
    // Exactly one start-up: the data received so far and the error that follows must not each
    // trigger one.
    EXPECT_EQ(events.count(QStringLiteral("appStartup")), 1);
    EXPECT_TRUE(events.filter(QStringLiteral("message:")).isEmpty());
    // The core from before is untouched, so the start-up above used version 4.
    EXPECT_EQ(readFile(documentsFile("1.bin")), QByteArray("program 4"));
    EXPECT_TRUE(archiveRemoved());
}

TEST_F(CoreFilesUpdateTest, ArchiveClimbingOutOfTheFolderIsRefused)
{
    const QString archive = served.filePath(QStringLiteral("evil.zip"));
    {
        // The inner scope ends the writer's life before the archive is read back, and close()
        // confirms that it was written completely.
        vq::standin::ZipWriter zip(archive);
        // The ordinary entry comes first on purpose. An unpacker that noticed the bad path only on
        // reaching it would already have installed this program, and the check for "1.bin" below
        // would fail.
        zip.addFile(QStringLiteral("1.bin"), "evil program");
        zip.addFile(QStringLiteral("../escaped.txt"), "outside");
        ASSERT_TRUE(zip.close());
    }
    account.service().answerNext(QStringLiteral("get_update"),
                                 Answer::raw(readFile(archive), "application/zip"));

    const QStringList events = check();
    EXPECT_TRUE(events.contains(QStringLiteral("networkAlert:Download Failed!")));
    // With no earlier core and the archive refused, the update ends in waiting for internet
    // instead of a start-up.
    EXPECT_FALSE(events.contains(QStringLiteral("appStartup")));
    EXPECT_FALSE(QFile::exists(documentsFile("1.bin")));
    EXPECT_TRUE(archiveRemoved());
    EXPECT_FALSE(
        QFile::exists(QDir(folders.documentsPath()).filePath(QStringLiteral("../escaped.txt"))));
}

TEST_F(CoreFilesUpdateTest, CorruptCoreDeletesTheCoreInformationAndTheNextLaunchAsksForAll)
{
    writeCore(folders.documentsPath(), QStringLiteral("5"));
    // Called from a worker thread, while the test waits on its own thread for the alert to be
    // recorded.
    std::unique_ptr<QThread> worker(QThread::create([&] { update.failSSH(); }));
    worker->start();
    ASSERT_TRUE(vq::test::waitUntil(
        [&] { return host.events.contains(QStringLiteral("corruptCoreAlert:Corrupt Core")); }));
    // The thread has to finish before its object is destroyed and before the host and update it
    // uses go away.
    worker->wait();
    // Only the file holding the version is deleted. The program stays, but without a version the
    // service is asked as on a first start.
    EXPECT_FALSE(QFile::exists(documentsFile("2.bin")));
    EXPECT_TRUE(QFile::exists(documentsFile("1.bin")));

    // The next launch: a fresh controller knows no core version.
    RecordingHost relaunched(folders.documentsPath());
    // Built over the new host, whose store has loaded nothing; the former one could still know
    // version 5.
    CoreFilesUpdate again(relaunched, *client);
    again.checkForUpdates();
    ASSERT_TRUE(vq::test::waitUntil([&] { return relaunched.ended(); }));
    // Reporting "0" makes the service send the complete set, which replaces the damaged files and
    // leads to a normal start-up.
    EXPECT_EQ(lastRequest().query.value(QStringLiteral("VQInternalVersion")), QStringLiteral("0"));
    EXPECT_TRUE(relaunched.events.contains(QStringLiteral("appStartup")));
}

} // namespace
