// Encrypts and decrypts files in the app's encrypted format. The password never comes from the
// command line, where other users of the machine could read it.

#include "store/EncryptedData.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

using vq::store::EncryptedData;

constexpr int exitFailure = 1;
// Kept apart from a failed run, so a script can tell a wrong command line from a file or password
// problem.
constexpr int exitUsage = 2;
constexpr const char *passwordVariable = "VARNOQUILL_DATA_PASSWORD";

// The outcome of a successful parseArguments: mode is then "encrypt" or "decrypt". An empty
// passwordFile means that the password comes from the environment.
struct Options
{
    QString mode;
    QString input;
    QString output;
    QString passwordFile;
};

void printError(const QString &message)
{
    // The message is an argument and not the format, so a percent sign in a file name is printed
    // as it is.
    std::fprintf(stderr, "varnoquill-crypt: %s\n", qPrintable(message));
}

int usage()
{
    std::fprintf(stderr,
                 "usage: varnoquill-crypt [--password-file FILE] encrypt|decrypt IN OUT\n"
                 "The password is read from FILE (one trailing line end dropped) or from the\n"
                 "environment variable %s.\n",
                 passwordVariable);
    return exitUsage;
}

// Gives nothing for a command line that does not fit, and main then prints the usage. The option
// may stand before, between or after the three positional arguments, and if repeated the last one
// counts: "encrypt --password-file pw in out" yields encrypt, in and out.
std::optional<Options> parseArguments(const QStringList &arguments)
{
    Options options;
    QStringList positional;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--password-file")) {
            // Steps on to the option's value, so the loop does not take it for a positional
            // argument. An option at the very end has no value.
            if (++i == arguments.size())
                return std::nullopt;
            options.passwordFile = arguments[i];
        } else {
            positional << arguments[i];
        }
    }
    // The count is tested first, which makes reading positional[0] valid.
    if (positional.size() != 3
        || (positional[0] != QLatin1String("encrypt") && positional[0] != QLatin1String("decrypt")))
        return std::nullopt;
    options.mode = positional[0];
    options.input = positional[1];
    options.output = positional[2];
    return options;
}

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

// A password file takes precedence over the environment variable. Failures are already printed
// here or in readFile, so the caller just exits.
std::optional<QString> readPassword(const Options &options)
{
    if (!options.passwordFile.isEmpty()) {
        std::optional<QByteArray> bytes = readFile(options.passwordFile);
        if (!bytes)
            return std::nullopt;
        // One line end is dropped because editors tend to add it: "pw\r\n" and "pw\n" both give
        // "pw", while "pw\n\n" keeps one line feed. Blanks stay, as they may belong to the
        // password.
        if (bytes->endsWith('\n'))
            bytes->chop(bytes->endsWith("\r\n") ? 2 : 1);
        return QString::fromUtf8(*bytes);
    }
    // A variable that is set but empty counts as missing.
    if (qEnvironmentVariableIsEmpty(passwordVariable)) {
        printError(QStringLiteral("no password: give --password-file or set %1")
                       .arg(QLatin1String(passwordVariable)));
        return std::nullopt;
    }
    return qEnvironmentVariable(passwordVariable);
}

enum class Readers { AsCreated, OwnerOnly };

// An owner-only mode is set before a byte is written, so the data is never readable by others,
// even when the file replaced had a wider mode.
bool writeFile(const QString &path, const QByteArray &data, Readers readers)
{
    // QSaveFile writes to a temporary file and puts it in place of the target on commit. If a step
    // before that fails, the destructor discards it and an existing output file stays as it was.
    QSaveFile file(path);
    // The order of this chain matters: permissions come after open, when there is a file to set
    // them on, and before write. A short write stops the chain before commit.
    if (file.open(QIODevice::WriteOnly)
        && (readers == Readers::AsCreated
            || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        && file.write(data) == data.size() && file.commit())
        return true;
    printError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return false;
}

// Prints its own errors and gives nothing on failure. parseArguments lets just two modes through,
// so whatever is not "encrypt" is decrypted.
std::optional<QByteArray> transform(const QString &mode, const QByteArray &input,
                                    const QString &password)
{
    if (mode == QLatin1String("encrypt")) {
        std::optional<QByteArray> encrypted = EncryptedData::encrypt(input, password);
        if (!encrypted)
            printError(QStringLiteral("encryption failed"));
        return encrypted;
    }
    vq::store::DecryptResult result = EncryptedData::decrypt(input, password);
    if (!result.ok()) {
        const auto &error = *result.error;
        // The numeric code is printed for the cipher kind alone; other errors are described by
        // their text.
        printError(error.kind == vq::store::EncryptedDataError::Kind::Cipher
                       ? QStringLiteral("cipher error %1: %2").arg(error.code).arg(error.description)
                       : error.description);
        return std::nullopt;
    }
    // Input shorter than the header is a failure even if decrypt reported none; otherwise a
    // cut-off file would end as a successful run with an output file. Coming after decrypt, the
    // check leaves precedence to the errors that decrypt reports itself.
    if (input.size() < EncryptedData::headerSize) {
        printError(QStringLiteral("input ends before the header is complete"));
        return std::nullopt;
    }
    return std::move(result.plaintext);
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const std::optional<Options> options = parseArguments(arguments);
    if (!options)
        return usage();

    // The password is settled before the input is read, so a missing one is reported without
    // loading a possibly large file.
    const std::optional<QString> password = readPassword(*options);
    if (!password)
        return exitFailure;
    // The input is held in memory as a whole before anything is written, so IN and OUT may name
    // the same file.
    const std::optional<QByteArray> input = readFile(options->input);
    if (!input)
        return exitFailure;
    const std::optional<QByteArray> output = transform(options->mode, *input, *password);
    // The plaintext is the owner's data: nobody else may read it.
    const Readers readers =
        options->mode == QLatin1String("decrypt") ? Readers::OwnerOnly : Readers::AsCreated;
    // When transform gave nothing, the short circuit keeps writeFile from running, and the output
    // path is not touched.
    if (!output || !writeFile(options->output, *output, readers))
        return exitFailure;
    return 0;
}
