#pragma once

#include "host/ConsoleHost.h"

namespace vq::app {

class AppDelegate;

// The console screen's view of the shared state and the central controller. Commands go
// nowhere while there is no central controller.
class ConsoleServices : public host::ConsoleHost
{
public:
    explicit ConsoleServices(AppDelegate &app);

    host::RichText &consoleText() override;
    void sendConsoleCommand(const QString &command) override;

private:
    AppDelegate &app;
};

} // namespace vq::app
