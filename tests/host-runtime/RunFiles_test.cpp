/*
 * Checks the files that RunFiles prepares for a run: the text of server.properties made from a
 * JSON configuration, php.ini, and the copy of the settings file in the RUN folder. The text is
 * first tested by itself through a table of cases, then the written files are read back from a
 * temporary documents folder. Every expected text is compared in full, so order and line ends
 * count. The later tests write over files that already exist, because each start has to replace
 * what an earlier run or an edit has left there.
 */
#include "host/RunFiles.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vq::host {
namespace {

// Expected at the end of every properties text, whatever the configuration holds.
constexpr char fixedLines[] =
    "server-port=19131\nwhite-list=off\nenable-query=on\nenable-rcon=off\n"
    "announce-player-achievements=on\nforce-gamemode=on\nhardcore=off\n"
    "generator-settings=\nauto-save=on\nserver-usage=off\ndebug.level=0\n";

// Text that does not parse gives an empty object rather than an error, so a typing mistake in a
// case shows up as missing lines.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

struct PropertiesCase
{
    const char *name;
    const char *configuration;
    const char *expectedOwnLines; // before the fixed lines
};

// A switch is on for the number 1 or for true, and off for 0, for 2 and for the text "1". A server
// port of one's own comes before the fixed lines and does not replace the one there, so both lines
// are in the file. Keys that begin with an underscore are left out.
const PropertiesCase propertiesCases[] = {
    {"pvp as the number 1", R"({"pvp": 1})", "pvp=on\n"},
    {"pvp as the text 1", R"({"pvp": "1"})", "pvp=off\n"},
    {"pvp as the number 0", R"({"pvp": 0})", "pvp=off\n"},
    {"switch stored as true", R"({"spawn-mobs": true})", "spawn-mobs=on\n"},
    {"every switch key", R"({"allow-flight": 1, "spawn-animals": 2})",
     "allow-flight=on\nspawn-animals=off\n"},
    {"no pvp key, no pvp line", R"({"motd": "Hi"})", "motd=Hi\n"},
    {"memory limit with M", R"({"memory-limit": 512})", "memory-limit=512M\n"},
    {"own server port first", R"({"server-port": 20000})", "server-port=20000\n"},
    {"app keys left out", R"({"_name": "n", "_level": 1, "_hostedFriends": {}, "gamemode": 0})",
     "gamemode=0\n"},
    {"text unchanged with its line break", R"({"motd": "a=b\nc"})", "motd=a=b\nc\n"},
    {"fraction kept", R"({"difficulty": 1.5})", "difficulty=1.5\n"},
};

TEST(RunFiles, ServerPropertiesHoldOwnKeysThenTheFixedLines)
{
    for (const PropertiesCase &propertiesCase : propertiesCases) {
        EXPECT_EQ(RunFiles::serverPropertiesText(json(propertiesCase.configuration)),
                  QByteArray(propertiesCase.expectedOwnLines) + fixedLines)
            << propertiesCase.name;
    }
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker keeps a missing file apart from an empty one in the comparisons.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(RunFiles, WritesPropertiesAndIniIntoTheDocumentsFolder)
{
    const test::ScopedAppFolders folders;
    const QString documents = folders.documentsPath();

    RunFiles::writeServerProperties(documents, json(R"({"motd": "Hi"})"));
    const QString iniPath = RunFiles::writePhpIni(documents);

    EXPECT_EQ(readFile(documents + "/RUN/server.properties"), QByteArray("motd=Hi\n") + fixedLines);
    EXPECT_EQ(iniPath, documents + "/php.ini");
    EXPECT_EQ(readFile(iniPath), "opcache.enable=0\npcre.jit=0\n");
}

TEST(RunFiles, EachStartWritesTheValuesOfItsConfiguration)
{
    const test::ScopedAppFolders folders;
    const QString documents = folders.documentsPath();
    const QString properties = documents + "/RUN/server.properties";

    // The repeated "Hi" writes over equal content, "Ho" changes the content but not the length,
    // and "Hello" makes the file longer. Each time the file must match the latest configuration.
    for (const char *motd : {"Hi", "Hi", "Ho", "Hello"}) {
        const QByteArray configuration = QByteArray(R"({"motd": ")") + motd + "\"}";
        RunFiles::writeServerProperties(documents, json(configuration.constData()));
        EXPECT_EQ(readFile(properties), QByteArray("motd=") + motd + "\n" + fixedLines) << motd;
    }
    // The file is not there yet in this test, so this puts an edited one in place, and writePhpIni
    // has to replace it whole.
    writeFile(documents + "/php.ini", "edited=1\n");
    EXPECT_EQ(readFile(RunFiles::writePhpIni(documents)), "opcache.enable=0\npcre.jit=0\n");
}

TEST(RunFiles, FreshSettingsCopyUndoesEditsInRun)
{
    const test::ScopedAppFolders folders;
    const QString documents = folders.documentsPath();
    writeFile(documents + "/varnoquill.yml", "core: 1\n");

    const QString copy = RunFiles::copyFreshSettingsFile(documents);
    // Changes only the copy in RUN. The second call must write over this existing file from the
    // source in the documents folder, which still holds "core: 1".
    writeFile(copy, "edited: 1\n");
    RunFiles::copyFreshSettingsFile(documents);

    EXPECT_EQ(copy, documents + "/RUN/varnoquill.yml");
    EXPECT_EQ(readFile(copy), "core: 1\n");
}

} // namespace
} // namespace vq::host
