#pragma once

#include "host/ServerLauncher.h"
#include "standin/hosted-program/CorePacker.h"

#include <QString>

#include <optional>

namespace vq::standin {

// The sample program's core files packed into a documents folder, and the run requests that
// launch them from there: each expects the digests just packed and the password they were
// encrypted with.
class PackedSampleProgram
{
public:
    // Packs the core files into the folder; no value when a file could not be written.
    static std::optional<PackedSampleProgram> pack(const QString &documentsPath,
                                                   const QString &dataFilePassword,
                                                   double worldGenerationSeconds);

    // A run of these core files with the given launch values, from this documents folder.
    host::ServerRunRequest runRequest(host::ServerLaunchGlobals globals) const;

private:
    PackedSampleProgram(const QString &documentsPath, const QString &dataFilePassword,
                        const CoreDigests &digests);

    QString m_documentsPath;
    QString m_dataFilePassword;
    CoreDigests m_digests;
};

} // namespace vq::standin
