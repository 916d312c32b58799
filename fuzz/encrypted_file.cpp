// The encrypted file format. The first byte chooses: read the rest as a file, or encrypt the
// rest and read it back whole and with one byte changed, which must fail.
#include "fuzz/support/FuzzSupport.h"
#include "store/EncryptedData.h"

#include <fuzzer/FuzzedDataProvider.h>

using vq::store::EncryptedData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString password = QStringLiteral("fuzz password");
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        const std::string file = input.ConsumeRemainingBytesAsString();
        const auto result = EncryptedData::decrypt(QByteArray::fromStdString(file), password);
        vq::fuzz::require(result.ok() || result.plaintext.isEmpty(), "a failed read gives no plaintext");
        return 0;
    }
    const auto position = input.ConsumeIntegral<std::uint32_t>();
    const auto flip = input.ConsumeIntegralInRange<std::uint8_t>(1, 255);
    const QByteArray plaintext = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    const auto file = EncryptedData::encrypt(plaintext, password);
    vq::fuzz::require(file.has_value(), "encryption runs");
    const auto whole = EncryptedData::decrypt(*file, password);
    vq::fuzz::require(whole.ok() && whole.plaintext == plaintext, "a file reads back as written");

    QByteArray changed = *file;
    changed[position % changed.size()] = char(changed[position % changed.size()] ^ flip);
    vq::fuzz::require(!EncryptedData::decrypt(changed, password).ok(), "a changed file is refused");
    return 0;
}
