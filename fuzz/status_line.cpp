// The status line the hosted program prints as its terminal title.
#include "fuzz/support/FuzzSupport.h"
#include "host/StatusTitleLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto line = vq::host::StatusTitleLine::parse(vq::fuzz::textOf(data, size));
    if (!line)
        return 0;
    vq::fuzz::require(line->players >= 0 && line->maximumPlayers >= 0 && line->ticksPerSecond >= 0,
                      "the figures read are never negative");
    line->consoleHeader(vq::host::residentMemoryText(quint64(size) << 20));
    return 0;
}
