// A vCard file of the address book.
#include "fuzz/support/FuzzSupport.h"
#include "platform/VCardContacts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vq::platform::parseVCards(vq::fuzz::bytesOf(data, size));
    return 0;
}
