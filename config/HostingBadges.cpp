/*
 * Decides which hosting images a configuration row shows and paints them into one pixmap. The
 * decision yields plain tiles that can be compared without drawing; the painter then looks up each
 * tile's colour, letter and corner.
 */
#include "config/HostingBadges.h"

#include "config/ConfigurationRecord.h"
#include "platform/AccentColor.h"

#include <QPainter>

namespace vq::config {

namespace {

constexpr int tileSize = 20;

struct TileLook
{
    QColor colour;
    QString letter;
};

TileLook lookOf(BadgeTile::Image image)
{
    switch (image) {
    case BadgeTile::Image::Internet:
        return {QColor(0, 122, 255), QStringLiteral("I")};
    case BadgeTile::Image::InternetIp:
        return {QColor(255, 149, 0), QStringLiteral("IP")};
    case BadgeTile::Image::Private:
        return {QColor(255, 59, 48), QStringLiteral("P")};
    case BadgeTile::Image::Public:
        return {platform::accentColor, QStringLiteral("O")};
    }
    // Reached only by a value outside the enumeration; leaving out a default case lets the
    // compiler warn when a new image is not handled.
    return {};
}

QPoint originOf(BadgeTile::Quarter quarter)
{
    switch (quarter) {
    case BadgeTile::Quarter::UpperLeft:
        return {0, 0};
    case BadgeTile::Quarter::LowerLeft:
        return {0, tileSize};
    case BadgeTile::Quarter::LowerRight:
        return {tileSize, tileSize};
    }
    return {};
}

// The list reads its hosting keys as "not 0", a missing key as 0.
bool notZero(const QJsonValue &value)
{
    return value.isBool() ? value.toBool() : value.toDouble() != 0;
}

} // namespace

QList<BadgeTile> hostingBadgeTiles(const QJsonObject &configuration, bool signedIn,
                                   bool hasHostingAddress)
{
    QList<BadgeTile> tiles;
    if (signedIn && notZero(configuration.value(configKeys::hostingInternet))) {
        tiles.append({BadgeTile::Image::Internet, BadgeTile::Quarter::LowerLeft});
        // A missing private key counts as 0, so such a configuration shows the public tile.
        tiles.append({notZero(configuration.value(configKeys::isPrivate)) ? BadgeTile::Image::Private
                                                                           : BadgeTile::Image::Public,
                      BadgeTile::Quarter::LowerRight});
    }
    // Independent of online hosting: this tile can stand alone in its corner.
    if (signedIn && hasHostingAddress && notZero(configuration.value(configKeys::hostingInternetIp)))
        tiles.append({BadgeTile::Image::InternetIp, BadgeTile::Quarter::UpperLeft});
    return tiles;
}

QPixmap hostingBadge(const QList<BadgeTile> &tiles)
{
    QPixmap badge(2 * tileSize, 2 * tileSize);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    for (const BadgeTile &tile : tiles) {
        const TileLook look = lookOf(tile.image);
        // A lower right tile covers 20 by 20 from (20, 20). Its box is drawn one in from each
        // side, 18 by 18 from (21, 21), which leaves a gap of 2 between neighbours.
        const QRect area(originOf(tile.quarter), QSize(tileSize, tileSize));
        painter.setBrush(look.colour);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 4, 4);
        // The pen is off while the box is filled, so it gets no outline, and must be set again for
        // the letter.
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignCenter, look.letter);
    }
    return badge;
}

} // namespace vq::config
