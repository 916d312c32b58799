/*
 * Checks that a process killed while saving leaves a data file that can still be decrypted and
 * parsed. One test is the helper: in a child process it saves a growing store over and over. The
 * other starts this same program with a filter for the helper, kills it at a random moment and
 * reads the file. The folder passes from parent to child in an environment variable, and its
 * absence makes the helper skip itself in an ordinary run.
 */
#include "store/ConfigStore.h"
#include "store/EncryptedData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using vq::store::ConfigStore;
using vq::store::EncryptedData;

namespace {

const QString password = QStringLiteral("kill,password0123456789");
constexpr const char *saveLoopFolderVariable = "VQ_TEST_SAVE_LOOP_FOLDER";

// A file that cannot be opened reads as empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Run by the test below in a child process of this program: saves a growing store until killed,
// giving up on its own after a while should nobody kill it.
TEST(ConfigStoreSaveLoop, SavesUntilKilled)
{
    if (qEnvironmentVariableIsEmpty(saveLoopFolderVariable))
        GTEST_SKIP() << "helper process of the kill test";
    ConfigStore store(qEnvironmentVariable(saveLoopFolderVariable), password, [] { return QString(); });
    ASSERT_TRUE(store.loadConfig());
    QElapsedTimer running;
    running.start();
    for (int round = 0; running.elapsed() < 30000; ++round) {
        // Each round adds an entry, so the saves grow longer and a kill is more likely to fall
        // inside one.
        store.insertConfiguration(QStringLiteral("Server %1").arg(round),
                                  std::make_shared<vq::store::ServerConfiguration>(
                                      QJsonObject{{"_ts", QString::number(round)}}));
        store.saveConfig();
    }
}

TEST(ConfigStoreAtomicSave, KillingASaveLeavesAReadableStore)
{
    const QTemporaryDir documents;
    const QString dataFile = QDir(documents.path()).filePath(ConfigStore::dataFileName);
    // The child's loadConfig() fails without readable core information, so this file is written
    // first, under the same password.
    QFile coreInfo(QDir(documents.path()).filePath(ConfigStore::coreInfoFileName));
    ASSERT_TRUE(coreInfo.open(QIODevice::WriteOnly));
    coreInfo.write(EncryptedData::encrypt(R"({"cmds":[]})", password).value());
    coreInfo.close();

    for (int kill = 0; kill < 5; ++kill) {
        QProcess saver;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(saveLoopFolderVariable, documents.path());
        saver.setProcessEnvironment(environment);
        saver.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=ConfigStoreSaveLoop.SavesUntilKilled"});
        ASSERT_TRUE(saver.waitForStarted());
        // Only the first round really waits here. Later rounds find the file left by the one
        // before, so the kill may also hit a child that is still starting or loading.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dataFile); }, 10000));
        // Waits 20 to 199 milliseconds, to let the kill fall at a different point of the save each
        // time.
        QTest::qWait(QRandomGenerator::global()->bounded(20, 200));
        saver.kill();
        // The child has to be gone before the file is read, or it might still be writing.
        ASSERT_TRUE(saver.waitForFinished());

        const vq::store::DecryptResult stored = EncryptedData::decrypt(readFile(dataFile), password);
        ASSERT_TRUE(stored.ok()) << "kill " << kill;
        // Decrypting is not enough: the content must also be a whole JSON document with its
        // configurations.
        EXPECT_TRUE(QJsonDocument::fromJson(stored.plaintext)
                        .object()
                        .value("hostingConfig")
                        .isObject())
            << "kill " << kill;
    }
}
