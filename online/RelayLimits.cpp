/*
 * Derives the two relay bounds from the configured "max-players", or from a default when that is
 * no number.
 */
#include "online/RelayLimits.h"

#include <QJsonValue>

#include <algorithm>

namespace vq::online {
namespace {

constexpr int editorMaxPlayers = 50;
constexpr std::size_t statusQueryMargin = 16;

int maxPlayersOf(const QJsonObject &configuration)
{
    bool isNumber = false;
    const int stored = configuration.value(QStringLiteral("max-players")).toVariant().toInt(&isNumber);
    // Clamping comes before the cast to size_t, where -1 would become a huge bound.
    return isNumber ? std::max(stored, 0) : editorMaxPlayers;
}

} // namespace

RelayLimits relayLimitsFor(const QJsonObject &configuration)
{
    const auto maxPlayers = static_cast<std::size_t>(maxPlayersOf(configuration));
    // For 20 players this gives 56 and 36.
    return {2 * maxPlayers + statusQueryMargin, maxPlayers + statusQueryMargin};
}

} // namespace vq::online
