// The property list a settings screen is built from.
#include "fuzz/support/FuzzSupport.h"
#include "platform/SettingsSchema.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString error;
    const auto schema = vq::platform::SettingsSchema::fromJson(vq::fuzz::bytesOf(data, size), &error);
    vq::fuzz::require(schema.has_value() || !error.isEmpty(), "a refused property list says why");
    return 0;
}
