#include "app/MainStoryboard.h"

#include "app/AppDelegate.h"
#include "host/HomeViewController.h"

namespace vq::app {

void registerMainStoryboard(platform::ScreenFactory &storyboard, AppDelegate &app)
{
    // One line per screen.
    storyboard.add(QStringLiteral("HomeViewController"),
                   [&app] { return std::make_unique<host::HomeViewController>(app); });
}

} // namespace vq::app
