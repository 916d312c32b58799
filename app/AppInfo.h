#pragma once

namespace vq::app {

inline constexpr const char *appName = "Vesk Varnoquill";
// The short version string the app shows and reports (support mail, launch values).
inline constexpr const char *appShortVersion = "1.0";
inline constexpr const char *appBundleIdentifier = "com.vesk.varnoquill";

} // namespace vq::app
