/*
 * Writes settings files with MakerSettingsWriter and reads them back with MakerSettings, so the
 * two have to agree on keys and format. A test starts from freshValues, may alter the set with
 * applyAssignment or keepExisting, and then calls write before load. The two sides report failure
 * differently: the writer's calls return an optional error, so a false result means success, while
 * load returns an empty result and fills in the error text.
 */
#include "platform/MakerSettings.h"
#include "platform/NetworkInterfaces.h"
#include "standin/settings/MakerSettingsWriter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vq::platform::MakerSettings;
using vq::standin::MakerSettingsWriter;

namespace {

class MakerSettingsTest : public ::testing::Test
{
protected:
    // Uses the same path on every call, so a second call replaces the first file. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    QString writeFresh()
    {
        const QString path = folder.filePath(QStringLiteral("maker.ini"));
        const auto error = MakerSettingsWriter::write(path, MakerSettingsWriter::freshValues(folder.path()));
        EXPECT_FALSE(error) << qPrintable(error.value_or(QString()));
        return path;
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(MakerSettingsTest, GeneratedFileLoadsWithFreshSecretsOfTheRightShape)
{
    const QString path = writeFresh();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // A single bit in common with the mask fails the test, so neither the group nor others may
    // read or write the file.
    EXPECT_FALSE(QFile::permissions(path) & others) << "the file holds secrets";

    QString error;
    const auto settings = MakerSettings::load(path, &error);
    ASSERT_TRUE(settings) << qPrintable(error);
    // The patterns are anchored at both ends, so they fix the length as well as the characters; 64
    // hexadecimal digits stand for 32 bytes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9]{27}$")).match(settings->apiPathToken()).hasMatch());
    EXPECT_EQ(settings->apiSigningSalt().size(), 84);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(settings->vpnSharedSecret()).hasMatch());
    // The interfaces that stand for Wi-Fi and VPN must be ones the host does not ignore.
    const auto outward = vq::platform::firstIPv4Interface(QString());
    // A host without an outward interface, such as an isolated build machine, falls back to the
    // loopback interface.
    const QString expectedInterface = outward ? outward->interfaceName : QStringLiteral("lo");
    EXPECT_EQ(settings->wifiInterfaceName(), expectedInterface);
    EXPECT_EQ(settings->vpnInterfaceName(), expectedInterface);

    // This overwrites the file that the first settings came from. They were loaded before that and
    // must still hold the old secret for the comparison to mean anything.
    const auto again = MakerSettings::load(writeFresh(), &error);
    ASSERT_TRUE(again);
    EXPECT_NE(again->vpnSharedSecret(), settings->vpnSharedSecret());
}

TEST_F(MakerSettingsTest, MissingOrEmptyKeyIsNamedWithTheFile)
{
    for (const bool empty : {false, true}) {
        const QString path = writeFresh();
        {
            // The inner block matters: QSettings writes its changes to disk at the latest when it
            // is destroyed, and load has to see them.
            QSettings ini(path, QSettings::IniFormat);
            if (empty)
                ini.setValue(QStringLiteral("relayControlPassword"), QString());
            else
                ini.remove(QStringLiteral("relayControlPassword"));
        }
        QString error;
        EXPECT_FALSE(MakerSettings::load(path, &error));
        EXPECT_TRUE(error.contains(path)) << qPrintable(error);
        EXPECT_TRUE(error.contains(QStringLiteral("\"relayControlPassword\""))) << qPrintable(error);
    }
}

TEST_F(MakerSettingsTest, MissingFileIsNamed)
{
    const QString path = folder.filePath(QStringLiteral("absent.ini"));
    QString error;
    EXPECT_FALSE(MakerSettings::load(path, &error));
    EXPECT_TRUE(error.contains(path) && error.contains(QStringLiteral("not found")))
        << qPrintable(error);
}

TEST_F(MakerSettingsTest, AssignmentsReplaceValuesAndRefuseUnknownKeys)
{
    auto values = MakerSettingsWriter::freshValues(folder.path());
    // False means accepted here, because the return value is the error. The next two are refused,
    // one for an unknown key and one for having no equals sign.
    EXPECT_FALSE(MakerSettingsWriter::applyAssignment(values, QStringLiteral("apiHost=127.0.0.1:8443")));
    EXPECT_TRUE(MakerSettingsWriter::applyAssignment(values, QStringLiteral("noSuchKey=1")));
    EXPECT_TRUE(MakerSettingsWriter::applyAssignment(values, QStringLiteral("apiHost")));
    // The value has its own equals sign and a comma. Only the first equals sign may split key from
    // value, and the comma needs quoting in the file, since QSettings reads a bare one as a list
    // separator.
    EXPECT_FALSE(MakerSettingsWriter::applyAssignment(
        values, QStringLiteral("twitterPageUrl=https://example.invalid/a,b?c=d")));

    const QString path = folder.filePath(QStringLiteral("set.ini"));
    ASSERT_FALSE(MakerSettingsWriter::write(path, values));
    QString error;
    const auto settings = MakerSettings::load(path, &error);
    ASSERT_TRUE(settings) << qPrintable(error);
    EXPECT_EQ(settings->apiHost(), QStringLiteral("127.0.0.1:8443"));
    EXPECT_EQ(settings->twitterPageUrl(), QStringLiteral("https://example.invalid/a,b?c=d"));
}

TEST_F(MakerSettingsTest, KeepingExistingValuesKeepsTheSecretsOfTheLastRun)
{
    const QString path = writeFresh();
    QString error;
    const auto first = MakerSettings::load(path, &error);
    ASSERT_TRUE(first) << qPrintable(error);

    auto values = MakerSettingsWriter::freshValues(folder.path());
    // Has to come before write, which replaces the file holding the old secrets. Without this step
    // the fresh set would bring new ones.
    MakerSettingsWriter::keepExisting(values, path);
    ASSERT_FALSE(MakerSettingsWriter::write(path, values));
    const auto second = MakerSettings::load(path, &error);
    ASSERT_TRUE(second) << qPrintable(error);
    EXPECT_EQ(second->dataFilePassword(), first->dataFilePassword());
    EXPECT_EQ(second->vpnSharedSecret(), first->vpnSharedSecret());
}
