#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace vq::platform {

// Every value the maker supplies: hosts, tokens, secrets, client ids, contact addresses and the
// names of the interfaces that stand for the phone's Wi-Fi and VPN, and the vCard file that
// stands for the phone's address book. Adding a key is one line here;
// each key gets an accessor of its own name and is required to be present and non-empty.
#define VQ_MAKER_SETTING_KEYS(KEY) \
    KEY(apiHost)                   \
    KEY(apiPathToken)              \
    KEY(apiSigningSalt)            \
    KEY(worldChallengeSalt)        \
    KEY(maxWorldArchiveBytes)      \
    KEY(maxWorldArchiveEntries)    \
    KEY(maxWorldArchiveRatio)      \
    KEY(apiCaCertificateFile)      \
    KEY(relayServerAddress)        \
    KEY(relayControlPassword)      \
    KEY(vpnServerHost)             \
    KEY(vpnSharedSecret)           \
    KEY(dataFilePassword)          \
    KEY(signInClientID)            \
    KEY(accountsServiceHost)       \
    KEY(contactsServiceHost)       \
    KEY(peopleServiceHost)         \
    KEY(pushServiceHost)           \
    KEY(twitterPageUrl)            \
    KEY(facebookPageUrl)           \
    KEY(supportEmailAddress)       \
    KEY(pluginIndexUrl)            \
    KEY(wifiInterfaceName)         \
    KEY(vpnInterfaceName)          \
    KEY(contactsVCardFile)

// The maker's settings, read once at start-up from one INI file.
class MakerSettings
{
public:
    // Names the file; without it the file lies in the app's configuration folder.
    static constexpr const char *pathVariable = "VARNOQUILL_SETTINGS";

    static QString defaultPath();
    // The file the app reads: the environment's choice or the default.
    static QString path();
    static QStringList keys();

    // The settings of the file, or nothing with `error` naming the file and what is wrong.
    static std::optional<MakerSettings> load(const QString &filePath, QString *error);

#define VQ_DECLARE_MAKER_SETTING(name) \
    QString name() const { return m_values.value(QStringLiteral(#name)); }
    VQ_MAKER_SETTING_KEYS(VQ_DECLARE_MAKER_SETTING)
#undef VQ_DECLARE_MAKER_SETTING

    // For tests that need settings without a file.
    static MakerSettings fromValues(QHash<QString, QString> values);

private:
    QHash<QString, QString> m_values;
};

} // namespace vq::platform
