/*
 * Turns the kernel's total RAM figure into megabytes rounded to steps of 128, or 0 when sysinfo
 * fails.
 */
#include "platform/DeviceMemory.h"

#include <sys/sysinfo.h>

#include <cmath>

namespace vq::platform {

int deviceMemoryMegabytes()
{
    struct sysinfo info = {};
    if (sysinfo(&info) != 0)
        return 0;
    return roundedMemoryMegabytes(std::uint64_t(info.totalram) * info.mem_unit);
}

int roundedMemoryMegabytes(std::uint64_t bytes)
{
    const double megabytes = double(bytes) / 1024.0 / 1024.0;
    // 8,000,000,000 bytes are 7629.4 MB, or 59.6 steps, giving 60 * 128 = 7680.
    return int(std::round(megabytes / 128.0)) * 128;
}

} // namespace vq::platform
