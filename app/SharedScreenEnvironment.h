#pragma once

#include "platform/ScreenEnvironment.h"

namespace vq::app {

class AppDelegate;

// The screens' view of the shared state. On a memory warning the console log becomes one red
// line.
class SharedScreenEnvironment : public platform::ScreenEnvironment
{
public:
    explicit SharedScreenEnvironment(AppDelegate &app);

    bool pushedView() const override;
    void setPushedView(bool pushed) override;
    QWidget *statusTitleView() const override;
    void releaseMemory() override;
    platform::ScreenFactory &storyboard() override;

private:
    AppDelegate &app;
};

} // namespace vq::app
