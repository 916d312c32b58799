/*
 * Starts the built program as a child process and judges it from outside, by its error output,
 * exit code and state. The fixture writes a fresh settings file into a temporary folder, and
 * environment variables point the program at that file and at folders beside it, so a test touches
 * nothing of the user's own. Alerts are traced to the error output, where the tests wait for them.
 * Starting a second process with the same environment shows how two copies on one store behave.
 */
#include "standin/settings/MakerSettingsWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using vq::standin::MakerSettingsWriter;

namespace {

// Runs the real program offscreen with its own settings and folders.
class LaunchTest : public ::testing::Test
{
protected:
    // The result of write counts as true when writing failed, hence the ASSERT_FALSE.
    void SetUp() override
    {
        settingsPath = run.filePath(QStringLiteral("maker.ini"));
        ASSERT_FALSE(MakerSettingsWriter::write(settingsPath, MakerSettingsWriter::freshValues(run.path())));
    }

    // Also runs after a failed ASSERT, so a program still waiting in its alert is ended before its
    // temporary folder is removed.
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }

    void start() { start(app); }

    // Another start of the program, on the same settings and folders.
    void start(QProcess &copy)
    {
        // Starts from the inherited environment, so the program keeps the search paths it needs,
        // and then replaces single entries.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VARNOQUILL_SETTINGS"), settingsPath);
        environment.insert(QStringLiteral("VARNOQUILL_TRACE_ALERTS"), QStringLiteral("1"));
        environment.insert(QStringLiteral("VARNOQUILL_DOCUMENTS_DIR"), run.filePath(QStringLiteral("Documents")));
        environment.insert(QStringLiteral("VARNOQUILL_TEMP_DIR"), run.filePath(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("VARNOQUILL_CONFIG_DIR"), run.filePath(QStringLiteral("Config")));
        copy.setProcessEnvironment(environment);
        copy.start(QStringLiteral(VQ_APP_BINARY), {});
        ASSERT_TRUE(copy.waitForStarted());
    }

    // Whether the copy got as far as its first alert, that of a first launch.
    static bool asksForAccess(QProcess &copy)
    {
        // The output arrives in pieces and reading takes it away, so the pieces are joined here. A
        // test that calls this cannot read the same text again later.
        QByteArray errors;
        const bool seen = QTest::qWaitFor(
            [&] {
                errors += copy.readAllStandardError();
                return errors.contains("alert: Access to the Vesk Network\n");
            },
            20000);
        EXPECT_TRUE(seen) << errors.constData();
        return seen;
    }

    QTemporaryDir run;
    QString settingsPath;
    QProcess app;
};

} // namespace

TEST_F(LaunchTest, FirstLaunchAsksForAccessToTheVeskNetwork)
{
    start();
    EXPECT_TRUE(asksForAccess(app));
    EXPECT_EQ(app.state(), QProcess::Running);
}

TEST_F(LaunchTest, MissingSettingEndsTheAppNamingFileAndKey)
{
    // The temporary QSettings writes its change to the file when it is destroyed at the end of
    // this statement, which is before the program starts.
    QSettings(settingsPath, QSettings::IniFormat).remove(QStringLiteral("vpnSharedSecret"));
    start();
    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_NE(app.exitCode(), 0);
    const QByteArray errors = app.readAllStandardError();
    EXPECT_TRUE(errors.contains(settingsPath.toUtf8())) << errors.constData();
    EXPECT_TRUE(errors.contains("\"vpnSharedSecret\"")) << errors.constData();
}

TEST_F(LaunchTest, ASecondStartOnTheSameFoldersEndsWithoutTouchingTheStore)
{
    const QString dataFile = run.filePath(QStringLiteral("Documents/data.bin"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dataFile).path()));
    const QByteArray stored("the running copy's configurations");
    {
        // The inner scope closes the file, so the bytes are on disk before its modification time
        // is noted.
        QFile file(dataFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }
    const QDateTime storedAt = QFileInfo(dataFile).lastModified();
    start();
    // The first copy must have got as far as its alert before the second starts, or the two would
    // race for the folders.
    ASSERT_TRUE(asksForAccess(app));

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(20000)) << "the second copy quits";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QByteArray errors = second.readAllStandardError();
    EXPECT_TRUE(errors.contains("Vesk Varnoquill is already running.")) << errors.constData();
    EXPECT_FALSE(errors.contains("alert:")) << errors.constData();
    QFile file(dataFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored);
    // The time is compared as well as the bytes, because rewriting the same content would change
    // only the time.
    EXPECT_EQ(QFileInfo(dataFile).lastModified(), storedAt);
    EXPECT_EQ(app.state(), QProcess::Running) << "the first copy goes on";
}

TEST_F(LaunchTest, ACopyKilledWithoutCleaningUpDoesNotBlockTheNextStart)
{
    start();
    ASSERT_TRUE(asksForAccess(app));
    app.kill();
    // A QProcess can be started again only after it has finished, and app is reused for the next
    // start.
    ASSERT_TRUE(app.waitForFinished());

    start();
    EXPECT_TRUE(asksForAccess(app));
    EXPECT_EQ(app.state(), QProcess::Running);
}
