#pragma once

#include "platform/ScreenFactory.h"

namespace vq::app {

class AppDelegate;

// Registers every screen of the app under its identifier. Each screen class adds one line.
void registerMainStoryboard(platform::ScreenFactory &storyboard, AppDelegate &app);

} // namespace vq::app
