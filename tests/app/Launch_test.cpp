#include "standin/settings/MakerSettingsWriter.h"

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
    void SetUp() override
    {
        settingsPath = run.filePath(QStringLiteral("maker.ini"));
        ASSERT_FALSE(MakerSettingsWriter::write(settingsPath, MakerSettingsWriter::freshValues(run.path())));
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }

    void start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VARNOQUILL_SETTINGS"), settingsPath);
        environment.insert(QStringLiteral("VARNOQUILL_TRACE_ALERTS"), QStringLiteral("1"));
        environment.insert(QStringLiteral("VARNOQUILL_DOCUMENTS_DIR"), run.filePath(QStringLiteral("Documents")));
        environment.insert(QStringLiteral("VARNOQUILL_TEMP_DIR"), run.filePath(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("VARNOQUILL_CONFIG_DIR"), run.filePath(QStringLiteral("Config")));
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(VQ_APP_BINARY), {});
        ASSERT_TRUE(app.waitForStarted());
    }

    QTemporaryDir run;
    QString settingsPath;
    QProcess app;
};

} // namespace

TEST_F(LaunchTest, FirstLaunchAsksForAccessToTheVeskNetwork)
{
    start();
    QByteArray errors;
    const bool seen = QTest::qWaitFor(
        [&] {
            errors += app.readAllStandardError();
            return errors.contains("alert: Access to the Vesk Network\n");
        },
        20000);
    EXPECT_TRUE(seen) << errors.constData();
    EXPECT_EQ(app.state(), QProcess::Running);
}

TEST_F(LaunchTest, MissingSettingEndsTheAppNamingFileAndKey)
{
    QSettings(settingsPath, QSettings::IniFormat).remove(QStringLiteral("vpnSharedSecret"));
    start();
    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_NE(app.exitCode(), 0);
    const QByteArray errors = app.readAllStandardError();
    EXPECT_TRUE(errors.contains(settingsPath.toUtf8())) << errors.constData();
    EXPECT_TRUE(errors.contains("\"vpnSharedSecret\"")) << errors.constData();
}
