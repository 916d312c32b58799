/*
 * Keeps the VPN profile as a JSON object at one path. load() tells three outcomes apart: a stored
 * profile, an empty one when there is no file or a damaged one was moved aside, and an error text
 * when reading or moving fails. save() replaces the whole file and returns an empty text on
 * success. toJson() and fromJson() must use the same keys, or a field is lost between saving and
 * loading.
 */
#include "platform/VpnPreferencesFile.h"

#include "platform/FileEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace vq::platform {

namespace {

// The secret reference is raw bytes, which a JSON string cannot hold as they are, so it is stored
// as Base64.
QJsonObject toJson(const VpnProfile &profile)
{
    return {
        {"serverAddress", profile.serverAddress},
        {"remoteIdentifier", profile.remoteIdentifier},
        {"localIdentifier", profile.localIdentifier},
        {"sharedSecretReference", QString::fromLatin1(profile.sharedSecretReference.toBase64())},
        {"extendedAuthentication", profile.extendedAuthentication},
        {"disconnectOnSleep", profile.disconnectOnSleep},
        {"onDemand", profile.onDemand},
        {"localizedDescription", profile.localizedDescription},
        {"enabled", profile.enabled},
    };
}

// A key that is missing or of another type reads as empty text or false, so a file with just {}
// gives an empty profile.
VpnProfile fromJson(const QJsonObject &json)
{
    VpnProfile profile;
    profile.serverAddress = json["serverAddress"].toString();
    profile.remoteIdentifier = json["remoteIdentifier"].toString();
    profile.localIdentifier = json["localIdentifier"].toString();
    profile.sharedSecretReference
        = QByteArray::fromBase64(json["sharedSecretReference"].toString().toLatin1());
    profile.extendedAuthentication = json["extendedAuthentication"].toBool();
    profile.disconnectOnSleep = json["disconnectOnSleep"].toBool();
    profile.onDemand = json["onDemand"].toBool();
    profile.localizedDescription = json["localizedDescription"].toString();
    profile.enabled = json["enabled"].toBool();
    return profile;
}

} // namespace

VpnPreferencesFile::VpnPreferencesFile(QString path) : m_path(std::move(path)) {}

std::variant<VpnProfile, QString> VpnPreferencesFile::load() const
{
    QFile file(m_path);
    // No file yet means no profile installed, which is not an error.
    if (!file.exists())
        return VpnProfile{};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read the VPN preferences: %1").arg(file.errorString());
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // An empty file or a JSON array fails this test as well as broken JSON.
    if (document.isObject())
        return fromJson(document.object());
    // A file cut short or damaged from outside counts as no profile, so that installing one
    // writes it anew; the damaged file is kept for the owner to look at.
    file.close();
    const QString kept = fileEntries::keepUnreadable(m_path);
    if (kept.isEmpty())
        return QStringLiteral("The VPN preferences are damaged and cannot be moved aside");
    qWarning("The unreadable VPN preferences were kept as \"%s\".", qUtf8Printable(kept));
    return VpnProfile{};
}

QString VpnPreferencesFile::save(const VpnProfile &profile) const
{
    // QSaveFile does not create missing folders.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return QStringLiteral("Cannot create the folder of the VPN preferences");
    // Writes go to a temporary file that takes the place of the old one at commit(), so a failed
    // save leaves the earlier preferences whole. commit() also reports a failed write().
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write the VPN preferences: %1").arg(file.errorString());
    file.write(QJsonDocument(toJson(profile)).toJson());
    if (!file.commit())
        return QStringLiteral("Cannot write the VPN preferences: %1").arg(file.errorString());
    return {};
}

} // namespace vq::platform
