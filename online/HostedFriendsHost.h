#pragma once

#include "store/ServerConfiguration.h"

#include <QJsonObject>

namespace vq::online {

// What the hosted-friends picker needs from the shared state and the configuration editor. The
// central controller implements it; every call comes on the main thread.
class HostedFriendsHost
{
public:
    virtual ~HostedFriendsHost() = default;

    // The last friends load: "f" holds the account's friends.
    virtual QJsonObject friendsData() = 0;
    // The configuration being edited, whose "_hostedFriends" the picker changes; null when none.
    virtual store::ServerConfigurationPtr editingConfig() = 0;
    // Whether the editor currently holds the server as private.
    virtual bool editingPrivateServer() = 0;
    // The editor's online-friends row shows the new count.
    virtual void updateFriendsCell() = 0;
};

} // namespace vq::online
