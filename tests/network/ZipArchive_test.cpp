#include "platform/ZipArchive.h"
#include "standin/account-service/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using vq::platform::ZipArchive;
using vq::standin::ZipWriter;

namespace {

struct RecordingDelegate : vq::platform::ZipArchiveDelegate
{
    void zipArchiveDidUnzip(const QString &archive, const QString &destination) override
    {
        calls << archive + QLatin1Char('>') + destination;
    }
    QStringList calls;
};

class ZipArchiveTest : public ::testing::Test
{
protected:
    QString archive(const std::function<void(ZipWriter &)> &fill)
    {
        const QString path = scratch.filePath(QStringLiteral("archive.zip"));
        ZipWriter writer(path);
        fill(writer);
        EXPECT_TRUE(writer.close());
        return path;
    }

    QByteArray read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir scratch;
    QString target = scratch.filePath(QStringLiteral("Documents/inner"));
    RecordingDelegate delegate;
};

TEST_F(ZipArchiveTest, UnpacksReplacingFilesAndTellsTheDelegate)
{
    QDir().mkpath(target);
    QFile old(target + QStringLiteral("/1.bin"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and longer program");
    old.close();
    const QString path = archive([](ZipWriter &zip) {
        zip.addFile(QStringLiteral("1.bin"), "program");
        zip.addFile(QStringLiteral("RUN/plugins/a.yml"), "a: 1");
    });

    EXPECT_EQ(ZipArchive::unzip(path, target, &delegate), ZipArchive::Result::Unpacked);
    EXPECT_EQ(read(target + QStringLiteral("/1.bin")), QByteArray("program"));
    EXPECT_EQ(read(target + QStringLiteral("/RUN/plugins/a.yml")), QByteArray("a: 1"));
    EXPECT_EQ(delegate.calls, QStringList{path + QLatin1Char('>') + target});
}

TEST_F(ZipArchiveTest, SomethingThatIsNoArchiveUnpacksNothing)
{
    const QString garbage = scratch.filePath(QStringLiteral("get_update"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"status\":\"NOK\"}");
    file.close();
    const QString whole = archive([](ZipWriter &zip) {
        zip.addFile(QStringLiteral("1.bin"), QByteArray("program ").repeated(1000));
    });
    const QString truncated = scratch.filePath(QStringLiteral("truncated.zip"));
    QFile half(truncated);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    const QByteArray wholeBytes = read(whole);
    half.write(wholeBytes.left(wholeBytes.size() / 2));
    half.close();

    for (const QString &path : {garbage, truncated, scratch.filePath(QStringLiteral("missing"))})
        EXPECT_EQ(ZipArchive::unzip(path, target, &delegate), ZipArchive::Result::NotAnArchive)
            << path.toStdString();
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/1.bin")));
}

struct UnsafeCase
{
    const char *label;
    std::function<void(ZipWriter &)> fill;
};

void PrintTo(const UnsafeCase &c, std::ostream *out)
{
    *out << c.label;
}

class UnsafeEntries : public ZipArchiveTest, public ::testing::WithParamInterface<UnsafeCase>
{
};

// The whole archive is refused before anything is written, inside the target or outside it.
TEST_P(UnsafeEntries, RefuseTheArchive)
{
    const QString outside = scratch.filePath(QStringLiteral("Documents/escaped"));
    QDir().mkpath(scratch.filePath(QStringLiteral("elsewhere")));
    QDir().mkpath(target);
    QFile::link(scratch.filePath(QStringLiteral("elsewhere")), target + QStringLiteral("/linked"));
    const QString path = archive([&](ZipWriter &zip) {
        zip.addFile(QStringLiteral("first.txt"), "harmless");
        GetParam().fill(zip);
    });

    EXPECT_EQ(ZipArchive::unzip(path, target, &delegate), ZipArchive::Result::UnsafeEntry);
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/first.txt")));
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_TRUE(QDir(scratch.filePath(QStringLiteral("elsewhere"))).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsafeEntries,
    ::testing::Values(
        UnsafeCase{"ParentFolder",
                   [](ZipWriter &zip) { zip.addFile(QStringLiteral("../escaped"), "x"); }},
        UnsafeCase{"ParentFolderInside",
                   [](ZipWriter &zip) { zip.addFile(QStringLiteral("RUN/../../escaped"), "x"); }},
        UnsafeCase{"BackslashParent",
                   [](ZipWriter &zip) { zip.addFile(QStringLiteral("..\\escaped"), "x"); }},
        UnsafeCase{"Absolute",
                   [](ZipWriter &zip) { zip.addFile(QStringLiteral("/tmp/escaped"), "x"); }},
        UnsafeCase{"DriveLetter",
                   [](ZipWriter &zip) { zip.addFile(QStringLiteral("C:/escaped"), "x"); }},
        UnsafeCase{"SymbolicLinkEntry",
                   [](ZipWriter &zip) {
                       zip.addSymbolicLink(QStringLiteral("link"), QStringLiteral("/etc"));
                   }},
        UnsafeCase{"ThroughAnExistingLink",
                   [](ZipWriter &zip) { zip.addFile(QStringLiteral("linked/escaped"), "x"); }}),
    [](const auto &testInfo) { return std::string(testInfo.param.label); });

} // namespace

TEST_F(ZipArchiveTest, AnArchiveOverTheSizeLimitIsRefusedBeforeAnythingIsWritten)
{
    const QString path = archive([](ZipWriter &zip) {
        zip.addFile(QStringLiteral("a.bin"), QByteArray(600, 'a'));
        zip.addFile(QStringLiteral("b.bin"), QByteArray(600, 'b'));
    });

    EXPECT_EQ(ZipArchive::unzip(path, target, &delegate, 1199), ZipArchive::Result::TooLarge);
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/a.bin")));

    EXPECT_EQ(ZipArchive::unzip(path, target, &delegate, 1200), ZipArchive::Result::Unpacked);
    EXPECT_EQ(read(target + QStringLiteral("/b.bin")), QByteArray(600, 'b'));
}
