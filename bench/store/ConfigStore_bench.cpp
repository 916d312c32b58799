// A save and a load of a store of 50 configurations, against the two bare key derivations that
// every encrypted write pays, measured in the same run. Prints the ratio of the two.

#include "bench/support/RecordingReporter.h"
#include "store/ConfigStore.h"
#include "store/EncryptedData.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <cstdio>

namespace {

using vq::store::ConfigStore;
using vq::store::EncryptedData;

const QString password = QStringLiteral("bench,password0123456789");

// Builds one configuration whose name, timestamp and directory all derive from the index, so no
// two entries share them: index 3 gives "Server 3", "1700000003" and "Config_1700000003". The
// remaining fields are the same for every index, apart from the level names, which repeat the
// name.
QJsonObject configuration(int index)
{
    const QString name = QStringLiteral("Server %1").arg(index);
    return {{"_name", name},
            {"_ts", QString::number(1700000000 + index)},
            {"_config_directory", QStringLiteral("Config_%1").arg(1700000000 + index)},
            {"_level", QJsonObject{{"name", name + " (DEFAULT)"}, {"action", "none"}}},
            {"_hosting_modes_Internet", 1},
            {"_hosting_modes_Internet_ip", 0},
            {"_private", 0},
            {"_default-permission-group", "0"},
            {"_hostedFriends", QJsonObject()},
            {"server-name", "Vesk Varnoquill Server"},
            {"description", "A server for the benchmark"},
            {"motd", "Vesk Varnoquill Server"},
            {"level-name", name + " (DEFAULT)"},
            {"level-type", "DEFAULT"},
            {"gamemode", 0},
            {"max-players", 10},
            {"difficulty", 1},
            {"pvp", 1},
            {"allow-flight", 0},
            {"spawn-protection", 16},
            {"spawn-animals", 1},
            {"spawn-mobs", 1},
            {"view-distance", 8},
            {"memory-limit", 512}};
}

// A documents folder holding core information and a store of 50 configurations.
class StoreFolder
{
public:
    // Writes both encrypted files in the constructor, so the folder is complete before a
    // ConfigStore is pointed at it.
    StoreFolder()
    {
        QJsonArray cmds;
        for (const char *name : {"help", "version", "list", "seed", "plugins", "say", "tell", "tp"})
            cmds.append(QJsonObject{{"cmd", name}, {"sdesc", "short"}, {"ldesc", "long"}});
        write("2.bin", QJsonObject{{"internal_version", "1"}, {"cmds", cmds}, {"options", QJsonArray()}});
        QJsonObject hostingConfig;
        // The key matches the "_name" that configuration(i) sets. Keys must stay distinct, since
        // inserting an existing key into a QJsonObject replaces its value and the benchmark's
        // check for 50 entries would then fail.
        for (int i = 0; i < 50; ++i)
            hostingConfig.insert(QStringLiteral("Server %1").arg(i), configuration(i));
        write("data.bin", QJsonObject{{"hostingConfig", hostingConfig}, {"permissionsConfig", QJsonObject()}});
    }

    QString path() const { return m_dir.path(); }

private:
    // Encrypts with the same password the benchmark passes to ConfigStore. A file that can't be
    // opened ends the program, as there would be no store to measure.
    void write(const char *name, const QJsonObject &content) const
    {
        QFile file(QDir(m_dir.path()).filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(EncryptedData::encrypt(QJsonDocument(content).toJson(), password).value());
    }

    // Deletes the folder when destroyed, so a StoreFolder has to outlive the store that uses its
    // path.
    QTemporaryDir m_dir;
};

// Times one save followed by one load per iteration. The folder is declared before the store and
// is therefore destroyed after it.
void saveAndLoadFiftyConfigurations(benchmark::State &state)
{
    const StoreFolder folder;
    ConfigStore store(folder.path(), password, [] { return QString(); });
    // This first load runs outside the timed loop and confirms that all 50 configurations arrived,
    // so an empty or partial store is reported as an error instead of a fast result.
    if (!store.loadConfig() || store.hostingConfig().size() != 50) {
        state.SkipWithError("the store could not be loaded");
        return;
    }
    for (auto _ : state) {
        store.saveConfig();
        benchmark::DoNotOptimize(store.loadConfig());
    }
}

// The baseline: both derivations happen within one iteration, so its time compares directly with
// one save and load. The password conversion and the salt stay outside the timed loop.
void twoKeyDerivations(benchmark::State &state)
{
    const QByteArray secret = password.toUtf8();
    const std::array<unsigned char, EncryptedData::saltSize> salt{1, 2, 3, 4, 5, 6, 7, 8};
    std::array<unsigned char, EncryptedData::keySize> key{};
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            PKCS5_PBKDF2_HMAC_SHA1(secret.constData(), int(secret.size()), salt.data(), int(salt.size()),
                                   EncryptedData::pbkdf2Iterations, int(key.size()), key.data());
            // Makes the compiler treat the derived key as used, although nothing reads it.
            benchmark::DoNotOptimize(key);
        }
    }
}

// The function names become the run names that main looks up, so renaming one, or adding an option
// that extends the run name, means changing main too. Both use the same unit because the ratio
// divides the recorded times as they are.
BENCHMARK(saveAndLoadFiftyConfigurations)->Unit(benchmark::kMillisecond);
BENCHMARK(twoKeyDerivations)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    vq::bench::RecordingReporter reporter;
    vq::bench::runRecordedBenchmarks(argc, argv, reporter);
    // Empty when either benchmark was filtered out on the command line or ended in an error; the
    // program then exits with 1. Times of 30 ms and 20 ms would print 1.50.
    const auto ratio = reporter.ratio("saveAndLoadFiftyConfigurations", "twoKeyDerivations");
    if (!ratio)
        return 1;
    std::printf("ratio: save + load of 50 configurations / two PBKDF2-HMAC-SHA1 derivations: %.2f\n",
                *ratio);
    return 0;
}
