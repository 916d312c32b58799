#pragma once

#include <cstdint>

namespace vq::platform {

// The device's memory in megabytes, rounded to the nearest multiple of 128 (halves away from
// zero), read from the kernel's memory statistics.
int deviceMemoryMegabytes();

// The rounding step on its own, for a byte count.
int roundedMemoryMegabytes(std::uint64_t bytes);

} // namespace vq::platform
