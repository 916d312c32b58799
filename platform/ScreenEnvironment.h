#pragma once

class QWidget;

namespace vq::platform {

class ScreenFactory;

// What every screen of the registry convention needs from the app's shared state. The app
// implements it; every call comes on the main thread.
class ScreenEnvironment
{
public:
    virtual ~ScreenEnvironment() = default;

    // Set while a screen opens a child: the screen that leaves for it keeps its content.
    virtual bool pushedView() const = 0;
    virtual void setPushedView(bool pushed) = 0;
    // The view every screen carries in its navigation bar in place of its title.
    virtual QWidget *statusTitleView() const = 0;
    // What the app releases when memory runs low; every screen calls it on a memory warning.
    virtual void releaseMemory() = 0;
    // The app's screens by identifier, for the children a screen opens.
    virtual ScreenFactory &storyboard() = 0;
};

} // namespace vq::platform
