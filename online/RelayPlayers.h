#pragma once

#include "online/MCPlayer.h"
#include "online/PlayerTable.h"
#include "online/RelayPackets.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace vq::online {

// What the internal commands and voice chat use of the relay: the player table, a player by
// its relay id, a datagram to a player, and dropping a player that left. Main thread, except
// that the audio thread may walk srvPlayers().
class RelayPlayers
{
public:
    virtual ~RelayPlayers() = default;

    virtual PlayerTable<MCPlayer> &srvPlayers() = 0;
    virtual std::shared_ptr<MCPlayer> getPlayerBySRVpID(const QString &pID) const = 0;
    virtual void sendtoSRV(const std::optional<QString> &pID, const QByteArray &data,
                           RelayPacketType type) = 0;
    // The player under the key quit: it goes with its socket and removal watch, and the relay's
    // identity of its id is forgotten, as a return may come under another; the program is not told.
    virtual void dropPlayer(const QString &key) = 0;
};

} // namespace vq::online
