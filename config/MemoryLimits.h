#pragma once

namespace vq::config {

// The memory the server may use, in megabytes, worked out from the device's memory.
struct MemoryLimits
{
    int defaultLimit = 0;
    int maxLimit = 0;

    static MemoryLimits forDeviceMemory(int deviceMegabytes);
    static MemoryLimits forThisDevice();
};

} // namespace vq::config
