#pragma once

#include "platform/ScreenEnvironment.h"
#include "platform/ScreenFactory.h"

#include <QLabel>
#include <QPointer>

namespace vq::test {

// The shared state as a screen sees it, for screens tested without the app: the flag and the
// storyboard are plain members, memory releases are counted.
class FakeScreenEnvironment : public platform::ScreenEnvironment
{
public:
    // The status view goes with the environment, or earlier with the navigation bar showing it.
    ~FakeScreenEnvironment() override { delete statusView; }

    bool pushedView() const override { return pushed; }
    void setPushedView(bool value) override { pushed = value; }
    QWidget *statusTitleView() const override { return statusView; }
    void releaseMemory() override { ++memoryReleases; }
    platform::ScreenFactory &storyboard() override { return screens; }

    bool pushed = false;
    QPointer<QLabel> statusView = new QLabel(QStringLiteral("status"));
    int memoryReleases = 0;
    platform::ScreenFactory screens;
};

} // namespace vq::test
