#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace QKeychain {
class Job;
}

namespace vq::platform {

// One generic-password item, addressed by its service and account.
struct KeychainItem
{
    QString service;
    QString account;

    friend bool operator==(const KeychainItem &, const KeychainItem &) = default;
};

// The app's keychain over the system's secret service. When no secret service runs, the items
// live in memory for the life of the process, shared by every keychain of the process as the
// system's would be; they are never written to a plain file. Main thread only.
// Items are found again through a persistent reference: opaque bytes that name the item (not
// its secret) and stay valid across launches. All completions run on the main thread.
class Keychain : public QObject
{
    Q_OBJECT
public:
    enum class Storage {
        SystemWithMemoryFallback, // the secret service, or memory when none runs
        MemoryOnly,               // memory only, for tests that must not touch the owner's keychain
    };

    using Done = std::function<void(bool ok)>;
    using ReferenceResult = std::function<void(std::optional<QByteArray> reference)>;
    using SecretResult = std::function<void(std::optional<QByteArray> secret)>;

    explicit Keychain(Storage storage = Storage::SystemWithMemoryFallback,
                      QObject *parent = nullptr);

    // Adds the item or overwrites its secret; ok when the secret is stored.
    void write(const KeychainItem &item, const QByteArray &secret, Done done);
    // Deletes the item; a missing item is no error.
    void remove(const KeychainItem &item, Done done);
    // The persistent reference of the item, or none when the item is missing.
    void persistentReference(const KeychainItem &item, ReferenceResult result);
    // The secret of the item a persistent reference names, or none.
    void secret(const QByteArray &persistentReference, SecretResult result);

    static QByteArray referenceOf(const KeychainItem &item);
    static std::optional<KeychainItem> itemOf(const QByteArray &persistentReference);

private:
    void read(const KeychainItem &item, SecretResult result);
    bool usesMemory() const;
    // Runs a job of the secret service; falls back to memory for good when none runs.
    void runSystemJob(QKeychain::Job *job, std::function<void()> inMemory,
                      std::function<void(QKeychain::Job &)> finished);

    Storage m_storage;
    bool m_noSecretService = false;
};

} // namespace vq::platform
