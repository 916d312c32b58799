/*
 * Runs the configuration screens' host interface over a real store, with the data file encrypted
 * under a fixed test password. The constructor writes that file and then loads the store from it.
 * Paths handed in are relative and resolved against the temporary documents folder. A friends load
 * can succeed, fail or be held back until the test calls the kept handlers.
 */
#include "tests/config/FakeSettingsHost.h"

#include "store/EncryptedData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace vq::test {

namespace {

const QString password = QStringLiteral("config-screens-test-password");

bool copyRecursively(const QString &from, const QString &to)
{
    const QFileInfo source(from);
    if (source.isFile())
        return QFile::copy(from, to);
    if (!source.isDir() || !QDir().mkpath(to))
        return false;
    bool copied = true;
    // Hidden is asked for because Qt otherwise leaves such entries out. The recursive call stands
    // before the && so that one failed entry does not keep the rest from being copied.
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        copied = copyRecursively(entry.filePath(), QDir(to).filePath(entry.fileName())) && copied;
    return copied;
}

} // namespace

// The store gets a function rather than a value, so it sees a userId that a test sets later.
// m_folders is declared before m_store and is therefore ready when its path is read here.
FakeSettingsHost::FakeSettingsHost()
    : m_store(m_folders.documentsPath(), password, [this] { return userId; })
{
    writeDocument(QStringLiteral("2.bin"),
                  store::EncryptedData::encrypt(QJsonDocument(QJsonObject{{"internal_version", "1"}}).toJson(),
                                                password)
                      .value());
    m_store.loadConfig();
}

void FakeSettingsHost::loadCoreInfo(const QJsonObject &info)
{
    writeDocument(QStringLiteral("2.bin"),
                  store::EncryptedData::encrypt(QJsonDocument(info).toJson(), password).value());
    m_store.loadConfig();
}

// A failing load neither saves nor touches the lists. Otherwise the store is saved first, then
// listsLoaded runs before success, or both are kept for the test to call.
void FakeSettingsHost::getFriends(std::function<void()> success, std::function<void()> failure,
                                  std::function<void()> listsLoaded)
{
    if (!friendsLoadSucceeds) {
        failure();
        return;
    }
    m_store.saveConfig(); // as the account's friends load does, whatever an editor holds
    if (holdFriendsLoad) {
        heldFriendsLists = std::move(listsLoaded);
        heldFriendsLoad = std::move(success);
    } else {
        listsLoaded();
        success();
    }
}

bool FakeSettingsHost::copyDirectory(const QString &from, const QString &to)
{
    // QFile::copy refuses to overwrite, so an old target has to go first. The result is ignored
    // because there may be no target.
    deleteDirectory(to);
    return copyRecursively(documentFile(from), documentFile(to));
}

bool FakeSettingsHost::createDirectory(const QString &path)
{
    return QDir().mkpath(documentFile(path));
}

bool FakeSettingsHost::deleteDirectory(const QString &path)
{
    const QFileInfo target(documentFile(path));
    if (target.isDir())
        return QDir(target.filePath()).removeRecursively();
    return QFile::remove(target.filePath());
}

QString FakeSettingsHost::documentFile(const QString &relativePath) const
{
    return QDir(m_folders.documentsPath()).filePath(relativePath);
}

void FakeSettingsHost::writeDocument(const QString &relativePath, const QByteArray &content) const
{
    const QString path = documentFile(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

store::ServerConfigurationPtr FakeSettingsHost::addConfiguration(const QString &name, QJsonObject values)
{
    // The name given here replaces a "_name" already in the values, which keeps the record and its
    // key in the store alike.
    values.insert(QStringLiteral("_name"), name);
    auto record = std::make_shared<store::ServerConfiguration>(values);
    m_store.insertConfiguration(name, record);
    m_store.saveConfig();
    return record;
}

QStringList FakeSettingsHost::listedNames() const
{
    QStringList names;
    for (const store::HostingListEntry &entry : m_store.hostingConfigArray())
        names.append(entry.name);
    return names;
}

QStringList FakeSettingsHost::alertTitles() const
{
    QStringList titles;
    for (const auto &alert : alerts)
        titles.append(alert.first);
    return titles;
}

} // namespace vq::test
