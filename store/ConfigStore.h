#pragma once

#include "store/CoreInfo.h"
#include "store/PermissionGroup.h"
#include "store/ServerConfiguration.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vq::store {

// One visible configuration in list order.
struct HostingListEntry
{
    QString name;
    QJsonValue ts; // the configuration's "_ts" as stored

    friend bool operator==(const HostingListEntry &, const HostingListEntry &) = default;
};

// The owner's server configurations and permission groups ("data.bin") and the maker's core
// information ("2.bin"), both encrypted with the data-file password. Main thread only.
//
// Each configuration is one shared record: a reload refills the records of configurations that
// are still stored under the same name, so whoever holds one (the selected configuration) sees
// the stored values again. The configuration editor works on a copy of its own, which no reload
// touches and no save writes, until its Done stores it.
class ConfigStore : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *dataFileName = "data.bin";
    static constexpr const char *coreInfoFileName = "2.bin";

    // The signed-in account's user id, or an empty text when none is signed in.
    using SignedInUserId = std::function<QString()>;

    ConfigStore(QString documentsPath, QString dataFilePassword, SignedInUserId signedInUserId,
                QObject *parent = nullptr);

    // Reads "2.bin" and "data.bin", brings every group into line with the catalogues, saves, and
    // announces a pending update description. False, with nothing changed, when the core
    // information cannot be read. An unreadable "data.bin" is kept aside under a new name before
    // the default store takes its place (announced); when it cannot be kept, false as well.
    bool loadConfig();
    // Writes the store to "data.bin" atomically, rebuilds the ordered lists, and asks for
    // "+updatePermissions" when the groups differ from those last sent. Does nothing before the
    // first successful load, so an unread file is never replaced by an empty store.
    void saveConfig();
    void syncConfigArrays();
    // The groups as compact JSON text; entries that are not groups stay out of what the program
    // is given.
    QString getJSONPermissions() const;

    // The text of a core update just downloaded; announced by the next successful load, once.
    void setPendingUpdateDescription(const QString &description);
    const QString &pendingUpdateDescription() const { return m_pendingUpdateDescription; }

    bool isLoaded() const { return m_loaded; }
    const CoreInfo &coreInfo() const { return m_coreInfo; }

    // "hostingConfig": configuration name to record.
    const QMap<QString, ServerConfigurationPtr> &hostingConfig() const { return m_hostingConfig; }
    ServerConfigurationPtr configuration(const QString &name) const;
    void insertConfiguration(const QString &name, ServerConfigurationPtr configuration); // non-null
    // Stores the values under the name: into the record held there, so its holders see them, or
    // into a new record.
    void setConfigurationValues(const QString &name, const QJsonObject &values);
    void removeConfiguration(const QString &name);

    // "permissionsConfig": group id to group; "0" is the default group.
    const QMap<QString, PermissionGroup> &permissionsConfig() const { return m_permissionsConfig; }
    void setPermissionGroup(const QString &id, const PermissionGroup &group);
    void removePermissionGroup(const QString &id);

    // The configurations visible to the signed-in account, oldest "_ts" first.
    const QList<HostingListEntry> &hostingConfigArray() const { return m_hostingConfigArray; }
    // The group ids by integer value, so "0" comes first and the rest in order of creation.
    const QStringList &permissionsConfigArray() const { return m_permissionsConfigArray; }
    // The groups as last sent to the running server; unset until the first save.
    const std::optional<QMap<QString, PermissionGroup>> &oldPermissions() const
    {
        return m_oldPermissions;
    }

signals:
    // Show an alert with this title and message.
    void updateDescriptionReady(const QString &title, const QString &message);
    // "data.bin" could not be read and was kept aside as this file of the documents folder.
    void unreadableDataFileKept(const QString &fileName);
    // Send this text to the hosted program's command port.
    void commandPortMessageReady(const QString &text);

private:
    std::optional<QJsonObject> readJsonObject(const char *fileName) const;
    void takeStore(const QJsonObject &store);
    void normalisePermissionGroups();
    QJsonObject storeJson() const;
    QJsonObject permissionsJson() const;
    bool writeDataFile(const QByteArray &json) const;

    const QString m_documentsPath;
    const QString m_dataFilePassword;
    const SignedInUserId m_signedInUserId;

    bool m_loaded = false;
    CoreInfo m_coreInfo;
    QMap<QString, ServerConfigurationPtr> m_hostingConfig;
    QMap<QString, PermissionGroup> m_permissionsConfig;
    // Kept as found, so nothing of the file is lost on save: keys beside the two maps, and the
    // entries of the two maps that are not objects.
    QJsonObject m_otherStoreKeys;
    QJsonObject m_unreadConfigurations;
    QJsonObject m_unreadGroups;
    std::optional<QMap<QString, PermissionGroup>> m_oldPermissions;
    QList<HostingListEntry> m_hostingConfigArray;
    QStringList m_permissionsConfigArray;
    QString m_pendingUpdateDescription;
};

} // namespace vq::store
