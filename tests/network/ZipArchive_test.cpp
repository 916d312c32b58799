/*
 * Checks how archives are unpacked or refused, using archives built on the fly in a temporary
 * folder. Each test writes an archive, unzips it into a nested target folder and then compares the
 * result code, the files on disk and the calls the delegate received. Refusals are checked on all
 * three, because a refused archive must leave no files and tell the delegate nothing. The last
 * test edits the bytes of a finished archive so that its headers disagree with its contents.
 */
#include "platform/ZipArchive.h"
#include "standin/account-service/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using vq::platform::ZipArchive;
using vq::platform::ZipLimits;
using vq::standin::ZipWriter;

namespace {

// Keeps one "archive>destination" string per call, so a single list comparison checks the number
// of calls and both paths.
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
    // Each call writes to the same path, so a second archive in one test replaces the first. The
    // entries are added before the writer is closed, and the file is ready to read only once this
    // returns.
    QString archive(const std::function<void(ZipWriter &)> &fill)
    {
        const QString path = scratch.filePath(QStringLiteral("archive.zip"));
        ZipWriter writer(path);
        fill(writer);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed close is
        // recorded and the test goes on.
        EXPECT_TRUE(writer.close());
        return path;
    }

    QByteArray read(const QString &path) const
    {
        QFile file(path);
        // The marker tells a file that cannot be opened from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir scratch;
    // Must stay below scratch, whose path its initialiser uses. Being two levels deep, a name that
    // climbs one folder out of the target still lands inside the temporary folder, where a test
    // can look for it.
    QString target = scratch.filePath(QStringLiteral("Documents/inner"));
    RecordingDelegate delegate;
};

TEST_F(ZipArchiveTest, UnpacksReplacingFilesAndTellsTheDelegate)
{
    QDir().mkpath(target);
    QFile old(target + QStringLiteral("/1.bin"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // 27 bytes against the 7 of the new entry: without truncation, 20 old bytes would remain after
    // "program".
    old.write("an older and longer program");
    old.close();
    const QString path = archive([](ZipWriter &zip) {
        zip.addFile(QStringLiteral("1.bin"), "program");
        zip.addFile(QStringLiteral("RUN/plugins/a.yml"), "a: 1");
    });

    EXPECT_EQ(ZipArchive::unzip(path, target, &delegate), ZipArchive::Result::Unpacked);
    EXPECT_EQ(read(target + QStringLiteral("/1.bin")), QByteArray("program"));
    EXPECT_EQ(read(target + QStringLiteral("/RUN/plugins/a.yml")), QByteArray("a: 1"));
    // One call for the whole archive, not one per entry, with both paths just as they were passed
    // in.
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
    // A ZIP file keeps its central directory at the end, so the first half of the bytes has lost
    // it.
    const QString truncated = scratch.filePath(QStringLiteral("truncated.zip"));
    QFile half(truncated);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    const QByteArray wholeBytes = read(whole);
    half.write(wholeBytes.left(wholeBytes.size() / 2));
    half.close();

    // Other data, a cut-off archive and a missing file share one result, so a caller cannot tell
    // them apart by it.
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

// ZipArchiveTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UnsafeEntries : public ZipArchiveTest, public ::testing::WithParamInterface<UnsafeCase>
{
};

// The whole archive is refused before anything is written, inside the target or outside it.
TEST_P(UnsafeEntries, RefuseTheArchive)
{
    // Where the climbing names lead: "../escaped" from Documents/inner gives Documents/escaped,
    // and "RUN/../../escaped" goes into RUN, back to inner and up to the same place.
    const QString outside = scratch.filePath(QStringLiteral("Documents/escaped"));
    QDir().mkpath(scratch.filePath(QStringLiteral("elsewhere")));
    QDir().mkpath(target);
    // The target must exist before the link can be created in it. An entry named "linked/escaped"
    // has no parent step, yet writing it would follow the link into the elsewhere folder.
    QFile::link(scratch.filePath(QStringLiteral("elsewhere")), target + QStringLiteral("/linked"));
    const QString path = archive([&](ZipWriter &zip) {
        // Comes before the unsafe entry, so code that checked and wrote entry by entry would
        // already have left this file behind.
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
                       // The entry's own name stays within the target; it is refused for being a
                       // link.
                       zip.addSymbolicLink(QStringLiteral("link"), QStringLiteral("/etc"));
                   }},
        UnsafeCase{"ThroughAnExistingLink",
                   [](ZipWriter &zip) { zip.addFile(QStringLiteral("linked/escaped"), "x"); }}),
    [](const auto &testInfo) { return std::string(testInfo.param.label); });

} // namespace

// Each limit in turn, the others out of the way: an archive just within it unpacks, one past
// it is refused before anything is written.
TEST_F(ZipArchiveTest, AnArchivePastALimitIsRefusedBeforeAnythingIsWritten)
{
    const QString path = archive([](ZipWriter &zip) {
        zip.addFile(QStringLiteral("a.bin"), QByteArray(600, 'a'));
        zip.addFile(QStringLiteral("b.bin"), QByteArray(600, 'b'));
    });
    // The fewest unpacked bytes per archive byte that let 1200 bytes through.
    const qint64 archiveBytes = QFileInfo(path).size();
    // Division rounded up. For an archive of 250 bytes this gives (1200 + 249) / 250 = 5: five
    // times 250 is 1250, enough for 1200 bytes, while four times is only 1000.
    const qint64 ratio = (1200 + archiveBytes - 1) / archiveBytes;
    // In order: entries, unpacked bytes and compression ratio, each far above what this archive of
    // 2 entries and 1200 bytes needs, so only the limit replaced in a case can refuse it.
    const ZipLimits open{100, 1 << 20, 1000};
    const struct
    {
        const char *limit;
        // Limits are inclusive: 2 entries pass a limit of 2, and 1200 bytes pass 1200. The byte
        // limit counts the entries together, as 1199 refuses two files of 600.
        ZipLimits atTheLimit;
        ZipLimits pastTheLimit;
    } cases[]{
        {"entries", {2, open.maxUnpackedBytes, open.maxCompressionRatio},
         {1, open.maxUnpackedBytes, open.maxCompressionRatio}},
        {"unpacked bytes", {open.maxEntries, 1200, open.maxCompressionRatio},
         {open.maxEntries, 1199, open.maxCompressionRatio}},
        {"compression ratio", {open.maxEntries, open.maxUnpackedBytes, ratio},
         {open.maxEntries, open.maxUnpackedBytes, ratio - 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        // The unpacking at the end of the previous case leaves files and a delegate call, which
        // would break the checks for emptiness below. For the same reason the refused attempt
        // comes before the accepted one.
        QDir(target).removeRecursively();
        delegate.calls.clear();

        EXPECT_EQ(ZipArchive::unzip(path, target, &delegate, c.pastTheLimit),
                  ZipArchive::Result::TooLarge);
        EXPECT_TRUE(delegate.calls.isEmpty());
        EXPECT_TRUE(QDir(target).isEmpty());

        EXPECT_EQ(ZipArchive::unzip(path, target, &delegate, c.atTheLimit),
                  ZipArchive::Result::Unpacked);
        EXPECT_EQ(read(target + QStringLiteral("/b.bin")), QByteArray(600, 'b'));
    }
}

// An entry that announces fewer bytes than it holds passes the limits by its announcement; its
// inflating stops at the announced size and the entry is not kept.
TEST_F(ZipArchiveTest, AnEntryHoldingMoreThanItAnnouncesIsNotWritten)
{
    const QString path = archive([](ZipWriter &zip) {
        zip.addFile(QStringLiteral("a.bin"), QByteArray(600, 'a'));
    });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const quint32 announced = 100;
    // A ZIP file states the unpacked size twice, 22 bytes into the local header and 24 bytes into
    // the central directory entry. Both are changed so that they agree with each other. With a
    // single entry, the first match of each signature is the one wanted.
    for (const auto &[signature, sizeOffset] :
         {std::pair{QByteArray("PK\x03\x04"), 22}, std::pair{QByteArray("PK\x01\x02"), 24}}) {
        const qsizetype header = bytes.indexOf(signature);
        ASSERT_GE(header, 0);
        // Confirms that the offset really points at the size, 600, before it is overwritten with
        // 100.
        ASSERT_EQ(qFromLittleEndian<quint32>(bytes.constData() + header + sizeOffset), 600u);
        qToLittleEndian(announced, bytes.data() + header + sizeOffset);
    }
    // Reading left the position at the end, where writing would append a second copy. The length
    // is unchanged, so nothing has to be cut off.
    file.seek(0);
    file.write(bytes);
    file.close();

    // The announced 100 bytes fit the limit of 300 and the real 600 do not, so the refusal has to
    // come from the unpacking itself. The exact failure code is left open.
    EXPECT_NE(ZipArchive::unzip(path, target, &delegate, ZipLimits{10, 300, 1000}),
              ZipArchive::Result::Unpacked);
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_TRUE(QDir(target).isEmpty());
}
