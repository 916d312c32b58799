/*
 * Joins packing and launching: pack writes the core files and, only when that succeeds, builds an
 * object holding the folder, the password and the digests of what was written. Each runRequest is
 * then filled from that state, so its expected digests fit the files as long as nothing changes
 * them after packing.
 */
#include "standin/hosted-program/PackedSampleProgram.h"

#include <utility>

namespace vq::standin {

std::optional<PackedSampleProgram> PackedSampleProgram::pack(const QString &documentsPath,
                                                             const QString &dataFilePassword,
                                                             double worldGenerationSeconds)
{
    // The launch value and the core version keep their defaults, so no core information is
    // written.
    CorePackOptions options;
    options.dataFilePassword = dataFilePassword;
    options.worldGenerationSeconds = worldGenerationSeconds;
    const std::optional<CoreDigests> digests = packCoreFiles(documentsPath, options);
    if (!digests)
        return std::nullopt;
    return PackedSampleProgram(documentsPath, dataFilePassword, *digests);
}

PackedSampleProgram::PackedSampleProgram(const QString &documentsPath,
                                         const QString &dataFilePassword,
                                         const CoreDigests &digests)
    : m_documentsPath(documentsPath), m_dataFilePassword(dataFilePassword), m_digests(digests)
{
}

host::ServerRunRequest PackedSampleProgram::runRequest(host::ServerLaunchGlobals globals) const
{
    host::ServerRunRequest request;
    request.documentsPath = m_documentsPath;
    request.expectedProgramDigest = m_digests.program;
    request.expectedSettingsDigest = m_digests.settings;
    request.dataFilePassword = m_dataFilePassword;
    request.globals = std::move(globals);
    // Must follow the move, which would overwrite it; a folder the caller set in the globals gives
    // way to the packed one.
    request.globals.documentsPath = m_documentsPath;
    return request;
}

} // namespace vq::standin
