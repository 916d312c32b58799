#pragma once

#include <QByteArray>

namespace vq::host {

// The 204-byte silent clip the keep-alive player replays: a RIFF/WAVE file of 10 ms of faint
// noise, 8 kHz mono 16-bit.
QByteArray keepAliveClip();

} // namespace vq::host
