#pragma once

#include <QString>

#include <optional>

namespace vq::host {

// The launch values handed to the hosted program before it runs, and the one line of PHP that
// sets them in the namespace varnoquill. An unset value is written as the text "(null)".
struct ServerLaunchGlobals
{
    using Value = std::optional<QString>;

    Value pp;                     // the text of the decrypted 4.bin
    Value appVersion;
    Value coreVersion;            // internal_version of the core information
    Value documentsPath;          // also gives the run folder and the working directory
    Value configDirectory;        // the configuration's own folder, relative to the documents
    Value worldName;              // level-name
    Value userId;                 // the signed-in account
    Value nickname;
    Value session;
    Value permissionGroups;       // JSON text of every permission group
    Value defaultPermissionGroup; // _default-permission-group
    Value timeZone;               // e.g. a region/city name
    // Only with IP hosting: the account's public address and port.
    Value hostingAddress;
    qint64 hostingPort = 0;

    QString toPhp() const;
};

} // namespace vq::host
