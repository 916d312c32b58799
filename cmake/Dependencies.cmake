# Every dependency comes from the machine's package registries (see scripts/setup).
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network HttpServer WebSockets
             WebEngineWidgets Multimedia NetworkAuth DBus Concurrent Test)
find_package(Qt6Keychain REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(WEBRTC_AUDIO_PROCESSING REQUIRED IMPORTED_TARGET webrtc-audio-processing)
# Qt Test hands every test unit its build and source folders as macros, for QFINDTESTDATA, which
# no test uses: they would make each object depend on where the checkout lies.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# PHP's embed SAPI has no CMake package: ask php-config for its headers.
find_program(PHP_CONFIG NAMES php-config8.2 php-config REQUIRED)
execute_process(COMMAND ${PHP_CONFIG} --include-dir OUTPUT_VARIABLE PHP_INCLUDE_DIR
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${PHP_CONFIG} --version OUTPUT_VARIABLE PHP_VERSION_TEXT
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "^[0-9]+\\.[0-9]+" PHP_MAJOR_MINOR "${PHP_VERSION_TEXT}")
find_library(PHP_EMBED_LIBRARY NAMES php${PHP_MAJOR_MINOR} php REQUIRED)
add_library(php::embed INTERFACE IMPORTED)
target_include_directories(php::embed SYSTEM INTERFACE
  ${PHP_INCLUDE_DIR} ${PHP_INCLUDE_DIR}/main ${PHP_INCLUDE_DIR}/TSRM ${PHP_INCLUDE_DIR}/Zend
  ${PHP_INCLUDE_DIR}/ext ${PHP_INCLUDE_DIR}/ext/date/lib ${PHP_INCLUDE_DIR}/sapi/embed)
target_link_libraries(php::embed INTERFACE ${PHP_EMBED_LIBRARY})
