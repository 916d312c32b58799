#pragma once

#include <QString>

#include <optional>

namespace vq::app {

// The network alert types of showVPNAlert.
namespace networkAlert {
inline constexpr int disconnected = 1;
inline constexpr int connected = 2;
inline constexpr int progress = 3;
inline constexpr int access = 4;
inline constexpr int unreachable = 5;
inline constexpr int signInRequired = 6;
} // namespace networkAlert

// The description by which start-up recognises the app's own VPN profile.
inline constexpr const char *secureConnectionDescription = "Vesk Varnoquill Secure Connection";

// What a network alert type shows.
struct NetworkAlertContent
{
    QString title;
    QString message;
    QString button; // empty: the alert has no button and stays until replaced
};

// Whether showing this type stops a running server first.
bool networkAlertStopsServer(int type);
// The alert of this type, or nothing for the progress type and types outside 1 to 6.
std::optional<NetworkAlertContent> networkAlertContent(int type);

} // namespace vq::app
