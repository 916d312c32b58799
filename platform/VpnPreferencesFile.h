#pragma once

#include "platform/VpnManager.h"

#include <QString>

#include <variant>

namespace vq::platform {

// Keeps the VPN profile across launches in a small JSON file. The shared secret is not in it:
// only the persistent reference of its keychain item.
class VpnPreferencesFile
{
public:
    explicit VpnPreferencesFile(QString path);

    // The saved profile, an empty profile when none was saved, or an error text when the file
    // cannot be read. A file that is not a profile is renamed aside and counts as none.
    std::variant<VpnProfile, QString> load() const;
    // An empty text on success, else the error.
    QString save(const VpnProfile &profile) const;

private:
    QString m_path;
};

} // namespace vq::platform
