#pragma once

#include <QString>

namespace vq::standin {

// The folder of the sample worlds made when the stand-ins were built.
QString builtSampleWorldsFolder();

} // namespace vq::standin
