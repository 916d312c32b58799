#include "config/MemoryLimits.h"

#include "platform/DeviceMemory.h"

#include <algorithm>

namespace vq::config {

MemoryLimits MemoryLimits::forDeviceMemory(int deviceMegabytes)
{
    // 3/8 of the device by default and at most half of it, never below 256 and 384.
    return {std::max(256, int(0.375 * deviceMegabytes)), std::max(384, int(0.5 * deviceMegabytes))};
}

MemoryLimits MemoryLimits::forThisDevice()
{
    return forDeviceMemory(platform::deviceMemoryMegabytes());
}

} // namespace vq::config
