#include "host/HomeText.h"
#include "standin/hosted-program/CorePacker.h"
#include "store/ConfigStore.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace vq::standin {
namespace {

TEST(CorePacker, CoreInformationNamesTheVersionCatalogueAndDigestsOfItsFiles)
{
    const test::ScopedAppFolders folders;
    CorePackOptions options;
    options.dataFilePassword = QStringLiteral("packer,password0123456789");
    options.coreVersion = QStringLiteral("5");

    const std::optional<CoreDigests> digests = packCoreFiles(folders.documentsPath(), options);
    ASSERT_TRUE(digests);
    // Gets the same folder and password as the packer, so loading works on exactly what was just
    // written.
    store::ConfigStore store(folders.documentsPath(), options.dataFilePassword,
                             [] { return QString(); });

    ASSERT_TRUE(store.loadConfig());
    const store::CoreInfo &info = store.coreInfo();
    EXPECT_EQ(info.internal_version, "5");
    // The digests returned by the packer must be the ones recorded in the core information, or the
    // two would describe different files.
    EXPECT_EQ(info.vqSSH, digests->program);
    EXPECT_EQ(info.yamlSSH, digests->settings);
    EXPECT_TRUE(info.commandNames().contains("stop"));
    EXPECT_EQ(info.forcedCommandNames(), QStringList{"help"});
    EXPECT_TRUE(info.optionNames().contains("build"));
    EXPECT_EQ(store.permissionsConfig().value("0").perms, " help  version  list  seed  plugins  fr  fa  say  tell  v  vl  vv  give  tp ")
        << "the default group keeps every name the catalogue knows";
    const std::unique_ptr<QTextDocument> intro = host::decodeHomeString(info.homeString);
    // Stops the test here if the text cannot be decoded, since the next line uses the document.
    ASSERT_TRUE(intro) << "the intro text is in the form the home screen reads";
    EXPECT_EQ(intro->toPlainText(), "A stand-in for the maker's server program.");
}

TEST(CorePacker, WithoutAVersionNoCoreInformationIsWritten)
{
    const test::ScopedAppFolders folders;
    CorePackOptions options;
    options.dataFilePassword = QStringLiteral("packer,password0123456789");

    ASSERT_TRUE(packCoreFiles(folders.documentsPath(), options));
    // Without a version 2.bin is left out, while packing still succeeds and writes 1.bin.
    EXPECT_FALSE(QFile::exists(folders.documentsPath() + "/2.bin"));
    EXPECT_TRUE(QFile::exists(folders.documentsPath() + "/1.bin"));
}

} // namespace
} // namespace vq::standin
