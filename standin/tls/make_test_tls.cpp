// Writes a fresh test CA and a 127.0.0.1 server certificate into the folder given.
#include "standin/tls/TestCertificates.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const auto certificates = vq::standin::TestCertificates::generate();
    return certificates.writeTo(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
