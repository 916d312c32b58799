#pragma once

#include <QStringList>

namespace vq::bench {

// The console-text chunks (neither status lines nor "+" lines) of a recorded run of the sample
// program: start-up, world generation and a few commands. Empty when the recording is missing.
QStringList sampleConsoleChunks();

} // namespace vq::bench
