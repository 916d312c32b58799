#include "platform/RegistryScreen.h"

#include "platform/NavigationStack.h"
#include "platform/ScreenEnvironment.h"

namespace vq::platform {

RegistryScreen::RegistryScreen(ScreenEnvironment &screenEnvironment, QObject *parent)
    : Screen(parent), environment(screenEnvironment)
{
}

void RegistryScreen::viewDidLoad()
{
    if (m_setEntry)
        m_setEntry(true);
}

void RegistryScreen::viewWillAppear()
{
    if (!m_modal)
        environment.setPushedView(false);
    setTitleView(environment.statusTitleView());
}

void RegistryScreen::viewWillDisappear()
{
    // Decided before the next screen comes on screen and clears the flag.
    m_leavingForGood = m_modal || !environment.pushedView();
}

void RegistryScreen::viewDidDisappear()
{
    if (!m_leavingForGood)
        return;
    stopObservers();
    if (m_setEntry)
        m_setEntry(false);
    releaseView();
}

void RegistryScreen::didReceiveMemoryWarning()
{
    environment.releaseMemory();
}

void RegistryScreen::pushChild(std::unique_ptr<Screen> child, bool animated)
{
    environment.setPushedView(true);
    navigationStack()->pushScreen(std::move(child), animated);
}

void RegistryScreen::presentChild(std::unique_ptr<Screen> child, bool animated,
                                  std::function<void()> completion)
{
    // A screen shown over this one does not make it disappear, so it needs no flag.
    if (child->presentationStyle() == PresentationStyle::FullScreen)
        environment.setPushedView(true);
    presentScreen(std::move(child), animated, std::move(completion));
}

} // namespace vq::platform
