#pragma once

#include <QJsonObject>
#include <QList>
#include <QPixmap>
#include <QString>

namespace vq::config {

// One 20 by 20 point image of a configuration row's 40 by 40 point badge.
struct BadgeTile
{
    enum class Image { Internet, InternetIp, Private, Public };
    enum class Quarter { UpperLeft, LowerLeft, LowerRight };

    Image image;
    Quarter quarter;

    friend bool operator==(const BadgeTile &, const BadgeTile &) = default;
};

// What the row's badge shows: online hosting (with private or public beside it) only while
// signed in, IP hosting only while signed in with a hosting address.
QList<BadgeTile> hostingBadgeTiles(const QJsonObject &configuration, bool signedIn,
                                   bool hasHostingAddress);

// The badge drawn from its tiles; transparent without any.
QPixmap hostingBadge(const QList<BadgeTile> &tiles);

} // namespace vq::config
