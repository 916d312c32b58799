/*
 * Builds the console palette as opaque colours. Components are written on the 0 to 255 scale and
 * pass through one scaling helper to the fractions that QColor takes, except black, whose zeros
 * need no scaling.
 */
#include "host/AnsiColors.h"

namespace vq::host::AnsiColors {

namespace {

QColor fromComponents(float red, float green, float blue)
{
    return QColor::fromRgbF(getPercent(red), getPercent(green), getPercent(blue), 1.0f);
}

} // namespace

// Returns a fraction from 0 to 1 rather than a percentage: 51 gives 0.2 and 255 gives 1. Nothing
// is clamped, so the caller keeps the component between 0 and 255.
float getPercent(float component)
{
    return component / 255.0f;
}

QColor blackANSIColor() { return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 1.0f); }
QColor redANSIColor() { return fromComponents(194, 54, 33); }
QColor greenANSIColor() { return fromComponents(37, 188, 36); }
QColor yellowANSIColor() { return fromComponents(173, 173, 39); }
QColor blueANSIColor() { return fromComponents(73, 46, 225); }
QColor magentaANSIColor() { return fromComponents(211, 56, 211); }
QColor cyanANSIColor() { return fromComponents(51, 187, 200); }
QColor whiteANSIColor() { return fromComponents(203, 204, 205); }
QColor brightBlackANSIColor() { return fromComponents(129, 131, 131); }
QColor brightRedANSIColor() { return fromComponents(252, 57, 31); }
QColor brightGreenANSIColor() { return fromComponents(85, 255, 85); }
QColor brightYellowANSIColor() { return fromComponents(255, 255, 85); }
QColor brightBlueANSIColor() { return fromComponents(88, 51, 255); }
QColor brightMagentaANSIColor() { return fromComponents(249, 53, 248); }
QColor brightCyanANSIColor() { return fromComponents(20, 240, 240); }
QColor brightWhiteANSIColor() { return fromComponents(255, 255, 255); }

} // namespace vq::host::AnsiColors
