#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vq::standin {

struct CorePackOptions
{
    QString dataFilePassword;
    QByteArray launchValue = "varnoquill sample launch value";
    // CPU time the program spends generating a world that does not exist yet.
    double worldGenerationSeconds = 3;
    // With a version, the core information "2.bin" is written too: this internal_version, the
    // program's command catalogue and the digests of "1.bin" and "varnoquill.yml".
    std::optional<QString> coreVersion;
};

// The digests the core information must expect, as uppercase hexadecimal SHA-256.
struct CoreDigests
{
    QString program;  // of "1.bin"
    QString settings; // of "varnoquill.yml"
};

// Writes a set of core files of the sample program into a folder: "1.bin" (the program
// archive), "3.bin" (start code) and "4.bin" (launch value), both encrypted, "varnoquill.yml"
// and, when asked for, "2.bin". No value when a file could not be written.
std::optional<CoreDigests> packCoreFiles(const QString &folder, const CorePackOptions &options);

// The program archive as built.
QString sampleProgramArchive();

} // namespace vq::standin
