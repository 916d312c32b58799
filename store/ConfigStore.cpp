/*
 * Loads the two encrypted files of the documents folder, keeps configurations and permission
 * groups in memory, and writes them back. A load runs readJsonObject(), takeStore(),
 * normalisePermissionGroups() and then saveConfig(), so a successful load tries to rewrite the
 * data file too. Edits change only the maps; the file and the message to the program follow at the
 * next saveConfig(), which also refreshes the sorted lists. storeJson() reverses takeStore() and
 * puts back the entries that could not be read.
 */
#include "store/ConfigStore.h"

#include "platform/FileEntries.h"
#include "store/EncryptedData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <utility>

namespace vq::store {

namespace {

const QString hostingConfigKey = QStringLiteral("hostingConfig");
const QString permissionsConfigKey = QStringLiteral("permissionsConfig");
const QString tsKey = QStringLiteral("_ts");
const QString uidKey = QStringLiteral("_uid");

// Stands in when "data.bin" is missing, empty or was kept aside. Its group "0" still passes
// through normalisePermissionGroups() like a stored one.
QJsonObject defaultStore()
{
    const PermissionGroup defaultGroup{
        QStringLiteral("default"),
        QStringLiteral(" help  version  list  seed  plugins  fr  fa  say  tell  v  vl  vv  give  tp "),
        QString()};
    return {{hostingConfigKey, QJsonObject()},
            {permissionsConfigKey, QJsonObject{{QStringLiteral("0"), defaultGroup.toJson()}}}};
}

// The integer a text starts with, as the stored files were always read: leading white space,
// an optional sign, then digits up to the first other character; 0 without digits.
qint64 integerValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Saturates instead of overflowing. For the digit 8, (limit - 8) / 10 is
        // 922337203685477579, so a value of 922337203685477580 becomes the limit; with the digit 7
        // the same value still fits exactly. Once at the limit, further digits leave it there.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}

qint64 integerValue(const QJsonValue &value)
{
    if (value.isString())
        return integerValue(value.toString());
    constexpr double limit = 9.2e18;
    // toInteger() accepts whole numbers only, so 12.7 falls back to the default given here,
    // truncated to 12. The clamp keeps a huge double inside the qint64 range, outside which the
    // cast is undefined. A missing value gives 0.
    return value.toInteger(qint64(std::clamp(value.toDouble(), -limit, limit)));
}

// `base` with every key of `top` put over it.
QJsonObject overlaid(QJsonObject base, const QJsonObject &top)
{
    for (auto it = top.begin(); it != top.end(); ++it)
        base.insert(it.key(), *it);
    return base;
}

} // namespace

ConfigStore::ConfigStore(QString documentsPath, QString dataFilePassword,
                         SignedInUserId signedInUserId, QObject *parent)
    : QObject(parent),
      m_documentsPath(std::move(documentsPath)),
      m_dataFilePassword(std::move(dataFilePassword)),
      m_signedInUserId(std::move(signedInUserId))
{
}

bool ConfigStore::loadConfig()
{
    // Both files are read before any member changes, so an early return leaves an earlier load as
    // it was.
    const std::optional<QJsonObject> coreInfo = readJsonObject(coreInfoFileName);
    if (!coreInfo)
        return false;
    const std::optional<QJsonObject> stored = readJsonObject(dataFileName);
    QString keptFileName;
    // An empty or missing file holds nothing to lose; any other file is the owner's data.
    const QFileInfo dataFile(QDir(m_documentsPath).filePath(QLatin1String(dataFileName)));
    if (!stored && dataFile.isFile() && dataFile.size() > 0) {
        // Must succeed before saveConfig() below writes to the same path.
        keptFileName = platform::fileEntries::keepUnreadable(dataFile.filePath());
        if (keptFileName.isEmpty()) {
            qWarning("The unreadable configuration store could not be kept aside; it stays untouched.");
            return false;
        }
    }
    m_coreInfo = CoreInfo::fromJson(*coreInfo);
    takeStore(stored.value_or(defaultStore()));
    // Set before saveConfig(), which returns at once while this is false.
    m_loaded = true;
    normalisePermissionGroups();
    saveConfig();
    if (!keptFileName.isEmpty())
        emit unreadableDataFileKept(keptFileName);
    if (!m_pendingUpdateDescription.isEmpty()) {
        // Emptied before the signal goes out, so a load started from a connected slot does not
        // announce the same text again.
        const QString description = std::exchange(m_pendingUpdateDescription, QString());
        emit updateDescriptionReady(m_coreInfo.internal_version, description);
    }
    return true;
}

void ConfigStore::saveConfig()
{
    if (!m_loaded)
        return;
    // A failed write is only logged: the lists and the message below still follow the groups in
    // memory.
    if (!writeDataFile(QJsonDocument(storeJson()).toJson(QJsonDocument::Compact)))
        qWarning("The configuration store could not be written; the previous file stays.");
    syncConfigArrays();
    // An unset optional differs from any map, so the first save sends the groups even when there
    // are none. The new state is recorded before the signal, so a save made from a slot finds no
    // difference and does not send again.
    if (m_oldPermissions != m_permissionsConfig) {
        m_oldPermissions = m_permissionsConfig;
        emit commandPortMessageReady(QStringLiteral("+updatePermissions|%1|").arg(getJSONPermissions()));
    }
}

void ConfigStore::syncConfigArrays()
{
    // An unset callback counts as nobody signed in.
    const QString userId = m_signedInUserId ? m_signedInUserId() : QString();
    m_hostingConfigArray.clear();
    for (auto it = m_hostingConfig.cbegin(); it != m_hostingConfig.cend(); ++it) {
        const ServerConfiguration &configuration = **it;
        // A configuration without "_uid" is listed for everyone, one with it only for that user.
        // When nobody is signed in, every configuration that has the key stays out, even if its
        // value is an empty text.
        if (configuration.contains(uidKey)
            && (userId.isEmpty() || configuration.value(uidKey) != QJsonValue(userId)))
            continue;
        m_hostingConfigArray.append({it.key(), configuration.value(tsKey)});
    }
    // The sort is stable, so equal times keep the map's name order. A missing "_ts" counts as 0
    // and comes before positive times.
    std::stable_sort(m_hostingConfigArray.begin(), m_hostingConfigArray.end(),
                     [](const HostingListEntry &a, const HostingListEntry &b) {
                         return integerValue(a.ts) < integerValue(b.ts);
                     });

    m_permissionsConfigArray = m_permissionsConfig.keys();
    // Compared as numbers, since as text "10" would come before "2". Ids that do not start with a
    // number count as 0.
    std::stable_sort(m_permissionsConfigArray.begin(), m_permissionsConfigArray.end(),
                     [](const QString &a, const QString &b) { return integerValue(a) < integerValue(b); });
}

QString ConfigStore::getJSONPermissions() const
{
    return QString::fromUtf8(QJsonDocument(permissionsJson()).toJson(QJsonDocument::Compact));
}

void ConfigStore::setPendingUpdateDescription(const QString &description)
{
    m_pendingUpdateDescription = description;
}

ServerConfigurationPtr ConfigStore::configuration(const QString &name) const
{
    // An unknown name gives a null pointer, which setConfigurationValues() uses to tell a new
    // record from a stored one.
    return m_hostingConfig.value(name);
}

void ConfigStore::insertConfiguration(const QString &name, ServerConfigurationPtr configuration)
{
    if (!configuration)
        return;
    // A kept entry of this name that was not an object is given up for the new record. Otherwise
    // it would return to the file once the record is removed.
    m_unreadConfigurations.remove(name);
    m_hostingConfig.insert(name, std::move(configuration));
}

void ConfigStore::setConfigurationValues(const QString &name, const QJsonObject &values)
{
    if (const ServerConfigurationPtr stored = configuration(name))
        stored->setValues(values);
    else
        insertConfiguration(name, std::make_shared<ServerConfiguration>(values));
}

void ConfigStore::removeConfiguration(const QString &name)
{
    m_hostingConfig.remove(name);
}

void ConfigStore::setPermissionGroup(const QString &id, const PermissionGroup &group)
{
    // As with configurations, the new group takes the place of a kept entry that could not be
    // read.
    m_unreadGroups.remove(id);
    m_permissionsConfig.insert(id, group);
}

void ConfigStore::removePermissionGroup(const QString &id)
{
    m_permissionsConfig.remove(id);
}

std::optional<QJsonObject> ConfigStore::readJsonObject(const char *fileName) const
{
    QFile file(QDir(m_documentsPath).filePath(QLatin1String(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const DecryptResult decrypted = EncryptedData::decrypt(file.readAll(), m_dataFilePassword);
    // decrypt() answers a file too short for its header with an empty result and no error, so
    // emptiness is tested as well.
    if (!decrypted.ok() || decrypted.plaintext.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(decrypted.plaintext);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

void ConfigStore::takeStore(const QJsonObject &store)
{
    // Built beside m_hostingConfig because the old records are still looked up in the loop. The
    // move afterwards drops the names the new store no longer has; whoever holds such a record
    // keeps it, but later loads do not refill it.
    QMap<QString, ServerConfigurationPtr> hostingConfig;
    m_unreadConfigurations = {};
    const QJsonObject configurations = store.value(hostingConfigKey).toObject();
    for (auto it = configurations.begin(); it != configurations.end(); ++it) {
        if (!it->isObject()) {
            m_unreadConfigurations.insert(it.key(), *it);
            continue;
        }
        ServerConfigurationPtr record = m_hostingConfig.value(it.key());
        if (record)
            record->setValues(it->toObject());
        else
            record = std::make_shared<ServerConfiguration>(it->toObject());
        hostingConfig.insert(it.key(), std::move(record));
    }
    m_hostingConfig = std::move(hostingConfig);

    m_permissionsConfig.clear();
    m_unreadGroups = {};
    const QJsonObject groups = store.value(permissionsConfigKey).toObject();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        if (it->isObject())
            m_permissionsConfig.insert(it.key(), PermissionGroup::fromJson(it->toObject()));
        else
            m_unreadGroups.insert(it.key(), *it);
    }

    m_otherStoreKeys = store;
    m_otherStoreKeys.remove(hostingConfigKey);
    m_otherStoreKeys.remove(permissionsConfigKey);
}

// Needs m_coreInfo from the file just read, so loadConfig() assigns that first. The groups are
// changed in place, and the save that follows stores them and compares them with those last sent.
void ConfigStore::normalisePermissionGroups()
{
    const QStringList commands = m_coreInfo.commandNames();
    const QStringList forcedCommands = m_coreInfo.forcedCommandNames();
    const QStringList options = m_coreInfo.optionNames();
    const QStringList forcedOptions = m_coreInfo.forcedOptionNames();
    for (PermissionGroup &group : m_permissionsConfig) {
        group.perms = normaliseNameList(group.perms, commands, forcedCommands);
        group.options = normaliseNameList(group.options, options, forcedOptions);
    }
}

QJsonObject ConfigStore::storeJson() const
{
    QJsonObject configurations;
    for (auto it = m_hostingConfig.cbegin(); it != m_hostingConfig.cend(); ++it)
        configurations.insert(it.key(), (*it)->values());
    QJsonObject store = m_otherStoreKeys;
    // Readable entries lie on top, so a record in memory wins over a kept entry of the same name.
    store.insert(hostingConfigKey, overlaid(m_unreadConfigurations, configurations));
    store.insert(permissionsConfigKey, overlaid(m_unreadGroups, permissionsJson()));
    return store;
}

// Used for both the file and the message to the program; storeJson() alone adds the kept entries
// that are not groups.
QJsonObject ConfigStore::permissionsJson() const
{
    QJsonObject groups;
    for (auto it = m_permissionsConfig.cbegin(); it != m_permissionsConfig.cend(); ++it)
        groups.insert(it.key(), it->toJson());
    return groups;
}

bool ConfigStore::writeDataFile(const QByteArray &json) const
{
    const std::optional<QByteArray> encrypted = EncryptedData::encrypt(json, m_dataFilePassword);
    if (!encrypted)
        return false;
    // QSaveFile writes to a temporary file and puts it in place of the target in commit(). A short
    // write stops before commit(), so the existing file remains.
    QSaveFile file(QDir(m_documentsPath).filePath(QLatin1String(dataFileName)));
    return file.open(QIODevice::WriteOnly) && file.write(*encrypted) == encrypted->size()
           && file.commit();
}

} // namespace vq::store
