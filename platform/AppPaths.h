#pragma once

#include <QString>

namespace vq::platform {

// The app's documents and temporary folders. Tests and the local run point them elsewhere
// through the environment so that they never touch a real owner's files.
class AppPaths
{
public:
    static constexpr const char *documentsOverrideVariable = "VARNOQUILL_DOCUMENTS_DIR";
    static constexpr const char *tempOverrideVariable = "VARNOQUILL_TEMP_DIR";
    static constexpr const char *configOverrideVariable = "VARNOQUILL_CONFIG_DIR";

    static QString documentsPath();
    static QString tempPath();
    // Where the app keeps what stands for the system's own settings (the VPN profile).
    static QString configPath();
};

} // namespace vq::platform
