#pragma once

#include <QColor>
#include <QString>

namespace vq::platform {

// The app's one accent green: section headers, selected and marked rows, badges.
inline const QColor accentColor(0, 214, 43);

// The accent for style sheets; `alpha` below 1 lets the row beneath show through.
inline QString accentStyleColor(double alpha = 1.0)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(accentColor.red())
        .arg(accentColor.green())
        .arg(accentColor.blue())
        .arg(alpha);
}

} // namespace vq::platform
