// Writes the core files of the sample hosted program into a folder and prints the digests the
// core information must expect. The password comes from the environment, never the command line.

#include "standin/hosted-program/CorePacker.h"

#include <QString>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *passwordVariable = "VARNOQUILL_DATA_PASSWORD";

int usage()
{
    std::fprintf(stderr,
                 "usage: varnoquill-core-packer [--generation-seconds N] FOLDER\n"
                 "The data-file password is read from the environment variable %s.\n",
                 passwordVariable);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    vq::standin::CorePackOptions options;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--generation-seconds") == 0 && i + 1 < argc) {
            bool valid = false;
            options.worldGenerationSeconds = QString::fromLocal8Bit(argv[++i]).toDouble(&valid);
            if (!valid)
                return usage();
        } else if (folder.isEmpty()) {
            folder = QString::fromLocal8Bit(argv[i]);
        } else {
            return usage();
        }
    }
    if (folder.isEmpty() || qEnvironmentVariableIsEmpty(passwordVariable))
        return usage();
    options.dataFilePassword = qEnvironmentVariable(passwordVariable);

    const std::optional<vq::standin::CoreDigests> digests =
        vq::standin::packCoreFiles(folder, options);
    if (!digests) {
        std::fprintf(stderr, "varnoquill-core-packer: cannot write the core files into %s\n",
                     qPrintable(folder));
        return 1;
    }
    std::printf("vqSSH=%s\nyamlSSH=%s\n", qPrintable(digests->program),
                qPrintable(digests->settings));
    return 0;
}
