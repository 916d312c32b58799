#include "app/MainStoryboard.h"

#include "app/AppDelegate.h"

namespace vq::app {

void registerMainStoryboard(platform::ScreenFactory &storyboard, AppDelegate &app)
{
    // One line per screen, e.g.:
    //   storyboard.add("HomeViewController", [&app] { return std::make_unique<HomeViewController>(app); });
    Q_UNUSED(storyboard);
    Q_UNUSED(app);
}

} // namespace vq::app
