#pragma once

// What the app sends the maker's account, relay and VPN servers and relies on in their answers.
namespace vq::store::contract {

// Relay server ports.
inline constexpr unsigned short relayControlPort = 1025;
inline constexpr unsigned short relayChannelPort = 1027;
inline constexpr unsigned short relayDefaultPort = 60000;  // when "insertServer" names none
inline constexpr int relayKeepAliveSeconds = 10;

// The VPN interface's name contains this; IP hosting needs its address to begin with the prefix.
inline constexpr const char *vpnInterfaceMarker = "ipsec";
inline constexpr const char *ipHostingAddressPrefix = "10.";

// Account API request names.
namespace request {
inline constexpr const char *getUpdate = "get_update";
inline constexpr const char *getNick = "get_nick";
inline constexpr const char *setNick = "set_nick";
inline constexpr const char *getDirectIP = "get_directIP";
inline constexpr const char *getFriends = "get_friends";
inline constexpr const char *signOut = "signOut";
inline constexpr const char *noPlayers = "noPlayers";
inline constexpr const char *insertServer = "insertServer";
inline constexpr const char *startServerIP = "startServer_IP";
inline constexpr const char *ping = "ping";
inline constexpr const char *deleteServer = "deleteServer";
inline constexpr const char *addFriend = "add_friend";
inline constexpr const char *acceptFriendRequest = "accept_fr";
inline constexpr const char *addFriendById = "add_friend_by_id";
inline constexpr const char *sendMail = "sendmail_VQ";
inline constexpr const char *setToken = "set_token";
inline constexpr const char *getWorlds = "get_worlds";
inline constexpr const char *getImage = "get_image";
inline constexpr const char *setRating = "set_rating";
inline constexpr const char *getWorldRequest1 = "get_world_request1";
inline constexpr const char *getWorldRequest2 = "get_world_request2";
} // namespace request

// Reply fields and values of the account API.
inline constexpr const char *replyStatus = "status";
inline constexpr const char *replyData = "data";
inline constexpr const char *replySession = "ses";
inline constexpr const char *replyStatusOk = "OK";
inline constexpr const char *replyStatusNotOk = "NOK";
inline constexpr const char *replyVqStatus = "vqstatus";
inline constexpr const char *replyLoggedOut = "LOGGED OUT";
inline constexpr const char *replyLocation = "location";
inline constexpr const char *contentLength = "Content-Length";
inline constexpr const char *contentMessage = "Content-Message";

} // namespace vq::store::contract
