#pragma once

#include <QString>

namespace vq::host {

// SHA-256 of a whole file as 64 uppercase hexadecimal characters; a missing or unreadable file
// counts as empty input.
QString fileSha256Hex(const QString &path);

// Whether the file's digest equals the expected text exactly; an empty expectation never
// matches.
bool verifySSH(const QString &path, const QString &expectedDigest);

} // namespace vq::host
