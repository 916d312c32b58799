#pragma once

#include <functional>

namespace vq::platform {

// Runs work on the GUI thread's event loop, from any thread. The one way the app posts to
// the main queue.
void postToMain(std::function<void()> work);

// True on the thread that owns the application object.
bool isMainThread();

} // namespace vq::platform
