#pragma once

#include <QString>

namespace vq::host {

class RichText;

// What the console screen needs from the central controller and the shared state. The central
// controller implements it; every call comes on the main thread.
class ConsoleHost
{
public:
    virtual ~ConsoleHost() = default;

    // The shared console log: the screen trims it and appends the echo of each command.
    virtual RichText &consoleText() = 0;
    // Sends a command to the program on the command port.
    virtual void sendConsoleCommand(const QString &command) = 0;
};

} // namespace vq::host
