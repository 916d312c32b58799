/*
 * Stores secrets in the system's secret service through QtKeychain, or in process memory when that
 * is chosen or no service answers. write(), remove() and read() each prepare an in-memory variant
 * of their work and run it at once if usesMemory() holds; otherwise runSystemJob() starts a job
 * and falls back on that variant if the service turns out to be missing. persistentReference() and
 * secret() build on read(), with a text form of service and account as the reference.
 */
#include "platform/Keychain.h"

#include "platform/MainThread.h"

#include <qt6keychain/keychain.h>

#include <QHash>

namespace vq::platform {

namespace {

constexpr char referencePrefix[] = "vq-keychain:";

// The errors by which QtKeychain says that there is no secret service to talk to.
bool meansNoSecretService(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
           || error == QKeychain::OtherError;
}

// The items kept in memory, secrets by persistent reference.
QHash<QByteArray, QByteArray> &memoryItems()
{
    // One map for the whole process, shared by the Keychain objects in it; its items are gone when
    // the process ends.
    static QHash<QByteArray, QByteArray> items;
    return items;
}

template<typename Result, typename Value>
void completeLater(Result result, Value value)
{
    postToMain([result = std::move(result), value = std::move(value)] { result(value); });
}

} // namespace

Keychain::Keychain(Storage storage, QObject *parent)
    : QObject(parent), m_storage(storage)
{
}

QByteArray Keychain::referenceOf(const KeychainItem &item)
{
    // Percent-encoding turns a colon inside a name into %3A, so the one between the parts stays
    // the only separator: service "mail:eu" and account "main" give "vq-keychain:mail%3Aeu:main".
    return referencePrefix + item.service.toUtf8().toPercentEncoding() + ':'
           + item.account.toUtf8().toPercentEncoding();
}

std::optional<KeychainItem> Keychain::itemOf(const QByteArray &persistentReference)
{
    if (!persistentReference.startsWith(referencePrefix))
        return std::nullopt;
    const QList<QByteArray> parts
        = persistentReference.mid(qsizetype(sizeof referencePrefix) - 1).split(':');
    if (parts.size() != 2)
        return std::nullopt;
    return KeychainItem{QString::fromUtf8(QByteArray::fromPercentEncoding(parts[0])),
                        QString::fromUtf8(QByteArray::fromPercentEncoding(parts[1]))};
}

bool Keychain::usesMemory() const
{
    // Once a job has found no secret service, m_noSecretService sends later calls straight to
    // memory.
    return m_storage == Storage::MemoryOnly || m_noSecretService;
}

void Keychain::runSystemJob(QKeychain::Job *job, std::function<void()> inMemory,
                            std::function<void(QKeychain::Job &)> finished)
{
    job->setInsecureFallback(false); // never a plain settings file
    connect(job, &QKeychain::Job::finished, this,
            [this, inMemory = std::move(inMemory), finished = std::move(finished)](
                QKeychain::Job *done) {
                if (meansNoSecretService(done->error())) {
                    m_noSecretService = true;
                    // The operation that discovered the missing service is done again in memory,
                    // so its caller still gets an answer.
                    inMemory();
                    return;
                }
                finished(*done);
            });
    job->start();
}

void Keychain::write(const KeychainItem &item, const QByteArray &secret, Done done)
{
    const QByteArray reference = referenceOf(item);
    // Captured by value, because this may run long after write() has returned, when the job
    // reports back.
    auto inMemory = [reference, secret, done] {
        memoryItems().insert(reference, secret);
        completeLater(done, true);
    };
    if (usesMemory()) {
        inMemory();
        return;
    }
    auto *job = new QKeychain::WritePasswordJob(item.service, this);
    job->setKey(item.account);
    job->setBinaryData(secret);
    runSystemJob(job, std::move(inMemory), [done](QKeychain::Job &finished) {
        done(finished.error() == QKeychain::NoError);
    });
}

void Keychain::remove(const KeychainItem &item, Done done)
{
    const QByteArray reference = referenceOf(item);
    auto inMemory = [reference, done] {
        memoryItems().remove(reference);
        completeLater(done, true);
    };
    if (usesMemory()) {
        inMemory();
        return;
    }
    auto *job = new QKeychain::DeletePasswordJob(item.service, this);
    job->setKey(item.account);
    runSystemJob(job, std::move(inMemory), [done](QKeychain::Job &finished) {
        // An item that was not there counts as removed, as it does in memory.
        done(finished.error() == QKeychain::NoError
             || finished.error() == QKeychain::EntryNotFound);
    });
}

void Keychain::read(const KeychainItem &item, SecretResult result)
{
    const QByteArray reference = referenceOf(item);
    auto inMemory = [reference, result] {
        const auto found = memoryItems().constFind(reference);
        // The secret is copied out now, so a change to the map before the result is delivered does
        // not matter.
        completeLater(result, found == memoryItems().cend() ? std::optional<QByteArray>()
                                                            : std::optional(*found));
    };
    if (usesMemory()) {
        inMemory();
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(item.service, this);
    job->setKey(item.account);
    runSystemJob(job, std::move(inMemory), [result](QKeychain::Job &finished) {
        if (finished.error() != QKeychain::NoError) {
            result(std::nullopt);
            return;
        }
        // The cast holds because the job handed to runSystemJob() above is a ReadPasswordJob.
        result(static_cast<QKeychain::ReadPasswordJob &>(finished).binaryData());
    });
}

void Keychain::persistentReference(const KeychainItem &item, ReferenceResult result)
{
    // Reads the secret only to learn whether it can be had. A missing item and a failed read both
    // give no reference.
    read(item, [result = std::move(result), reference = referenceOf(item)](
                   const std::optional<QByteArray> &secret) {
        result(secret ? std::optional(reference) : std::nullopt);
    });
}

void Keychain::secret(const QByteArray &persistentReference, SecretResult result)
{
    const std::optional<KeychainItem> item = itemOf(persistentReference);
    if (!item) {
        // A malformed reference is answered through completeLater(), the same way as the in-memory
        // results.
        completeLater(std::move(result), std::optional<QByteArray>());
        return;
    }
    read(*item, std::move(result));
}

} // namespace vq::platform
