#pragma once

#include "platform/Screen.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace vq::platform {

class ScreenEnvironment;

// A screen following the screen registry convention: it stores itself in its registry entry
// when its view loads; each time it comes on screen it clears `pushedView` and carries the
// status view in its navigation bar; it sets `pushedView` before it shows a child screen that
// takes its place (pushChild, presentChild of a full-screen child); and when it leaves the
// screen while `pushedView` is clear (as it starts to leave) it stops its observers, empties its
// entry and releases its view, so that it builds its content afresh the next time. On a memory
// warning the app releases its memory.
class RegistryScreen : public Screen
{
    Q_OBJECT
public:
    explicit RegistryScreen(ScreenEnvironment &environment, QObject *parent = nullptr);

protected:
    // Names the screen's registry entry; call once, in the constructor.
    template<class ScreenClass>
    void registerIn(QPointer<ScreenClass> &entry)
    {
        m_setEntry = [this, &entry](bool registered) {
            entry = registered ? static_cast<ScreenClass *>(this) : nullptr;
        };
    }

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;
    void viewDidDisappear() override;
    void didReceiveMemoryWarning() override;
    // Leaving the screen for good: drop timers, connections and other observers here.
    virtual void stopObservers() {}

    // For modal screens that neither clear nor test `pushedView`: they leave for good at every
    // disappearance. Call once, in the constructor.
    void leaveOnEveryDisappearance() { m_modal = true; }

    void pushChild(std::unique_ptr<Screen> child, bool animated);
    void presentChild(std::unique_ptr<Screen> child, bool animated, std::function<void()> completion = {});

    ScreenEnvironment &environment;

private:
    std::function<void(bool registered)> m_setEntry;
    bool m_leavingForGood = false;
    bool m_modal = false;
};

} // namespace vq::platform
