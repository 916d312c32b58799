#pragma once

// What the host gives the hosted server program and what it relies on: ports, file and folder
// names fixed between the two.
namespace vq::host::contract {

inline constexpr const char *commandHost = "127.0.0.1";
inline constexpr unsigned short commandPort = 19000;   // console commands and "+" messages
inline constexpr unsigned short gamePort = 19131;      // the program's "server-port"
inline constexpr unsigned short lanDiscoveryPort = 19132;

// Core files, in the documents folder.
inline constexpr const char *programArchiveFile = "1.bin";  // the main script, a PHP archive
inline constexpr const char *coreInfoFile = "2.bin";
inline constexpr const char *startCodeFile = "3.bin";       // evaluated before the main script
inline constexpr const char *launchValueFile = "4.bin";     // handed to the program
inline constexpr const char *programSettingsFile = "varnoquill.yml";

inline constexpr const char *phpIniFile = "php.ini";
inline constexpr const char *bansFile = "veskBans.cfg";
inline constexpr const char *runFolder = "RUN";
inline constexpr const char *serverPropertiesFile = "RUN/server.properties";
inline constexpr const char *runWorldsFolder = "RUN/worlds";
inline constexpr const char *runPluginsFolder = "RUN/plugins";
inline constexpr const char *downloadedWorldsFolder = "tworlds";
inline constexpr const char *configFolderPattern = "Config_%1";
inline constexpr const char *pluginsFolder = "plugins";

} // namespace vq::host::contract
