#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vq::online {

// The messages that tell the hosted program who stands behind a player socket's local port.

// "+newAdminPlayer|..." for the device owner's own game client, "+newSrvPlayer|..." otherwise,
// and always while no one is signed in (no owner's user id).
QString newPlayerMessage(std::uint16_t localPort, const QString &pID, const QString &nickname,
                         const QString &sessionId, const std::optional<QString> &ownerUserId);

// The program splits these messages at "|" and reads one per line, with no escape: a field
// holding "|" or a line break would forge fields, so such a field cannot be announced.
bool isPlayerMessageField(const QString &field);

// "+removePlayer|<port>|" for a player dropped by its removal timer.
QString removePlayerMessage(std::uint16_t localPort);

} // namespace vq::online
