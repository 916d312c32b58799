/*
 * Declares the console palette, each colour returned by value, and the scaling of a 0 to 255
 * component to a fraction, which the palette's own definitions also use.
 */
#pragma once

#include <QColor>

namespace vq::host::AnsiColors {

// The sixteen console colours of the server's output.
float getPercent(float component);

QColor blackANSIColor();
QColor redANSIColor();
QColor greenANSIColor();
QColor yellowANSIColor();
QColor blueANSIColor();
QColor magentaANSIColor();
QColor cyanANSIColor();
QColor whiteANSIColor();
QColor brightBlackANSIColor();
QColor brightRedANSIColor();
QColor brightGreenANSIColor();
QColor brightYellowANSIColor();
QColor brightBlueANSIColor();
QColor brightMagentaANSIColor();
QColor brightCyanANSIColor();
QColor brightWhiteANSIColor();

} // namespace vq::host::AnsiColors
