/*
 * Checks the line of PHP that ServerLaunchGlobals::toPhp produces to hand the launch values to the
 * program. One test compares the whole line for a fully filled set of values. The other takes the
 * same set, changes one value per case and looks for the one statement that must differ. That
 * covers escaping, values that are missing, and the hosting address on which the port depends.
 */
#include "host/ServerLaunchGlobals.h"

#include <gtest/gtest.h>

namespace vq::host {
namespace {

// The common starting point: every value is set, and none of them contains a semicolon, which the
// count of statements below relies on.
ServerLaunchGlobals completeGlobals()
{
    ServerLaunchGlobals globals;
    globals.pp = QStringLiteral("secret");
    globals.appVersion = QStringLiteral("1.2");
    globals.coreVersion = QStringLiteral("37");
    globals.documentsPath = QStringLiteral("/docs");
    globals.configDirectory = QStringLiteral("Config_1700000000");
    globals.worldName = QStringLiteral("My World");
    globals.userId = QStringLiteral("u1");
    globals.nickname = QStringLiteral("Nick");
    globals.session = QStringLiteral("s1");
    globals.permissionGroups = QStringLiteral("{\"0\":{}}");
    globals.defaultPermissionGroup = QStringLiteral("0");
    globals.timeZone = QStringLiteral("Europe/Berlin");
    globals.hostingAddress = QStringLiteral("203.0.113.7");
    globals.hostingPort = 19133;
    return globals;
}

// Fourteen values make sixteen statements because the documents path is used on its own, for the
// run folder and for chdir, besides being the front part of the configuration path. The port is
// written as quoted text like the rest.
TEST(ServerLaunchGlobals, WritesSixteenStatementsInOneNamespaceLine)
{
    EXPECT_EQ(completeGlobals().toPhp(),
              QStringLiteral(
                  "namespace varnoquill {    $GLOBALS['pp'] = 'secret';    "
                  "$GLOBALS['app_version'] = '1.2';    $GLOBALS['vesk_version'] = '37';    "
                  "$GLOBALS['vesk_dir'] = '/docs';    $GLOBALS['vesk_run_dir'] = '/docs/RUN';    "
                  "$GLOBALS['vesk_config'] = '/docs/Config_1700000000';    "
                  "$GLOBALS['vesk_world_name'] = 'My World';    chdir('/docs/RUN');    "
                  "$GLOBALS['vesk_serverPid'] = 'u1';    $GLOBALS['vesk_serverNick'] = 'Nick';    "
                  "$GLOBALS['vesk_serverSes'] = 's1';    "
                  "$GLOBALS['vesk_permissionGroups'] = '{\"0\":{}}';    "
                  "$GLOBALS['vesk_default_permission_group'] = '0';    "
                  "ini_set('date.timezone', 'Europe/Berlin');    "
                  "$GLOBALS['vesk_dip'] = '203.0.113.7';    $GLOBALS['vesk_dport'] = '19133';}"));
}

struct ValueCase
{
    const char *name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(ServerLaunchGlobals &);
    const char *expectedStatement;
};

// The name it's a\b becomes 'it\'s a\\b' in PHP. A missing value is written as the text (null),
// and for the configuration folder that replaces the whole path, not just its last part. Without a
// hosting address the port is empty too, although 19133 is still stored.
const ValueCase valueCases[] = {
    {"quote and backslash escaped",
     [](ServerLaunchGlobals &g) { g.worldName = QStringLiteral("it's a\\b"); },
     "$GLOBALS['vesk_world_name'] = 'it\\'s a\\\\b';"},
    {"escaped inside joined paths",
     [](ServerLaunchGlobals &g) { g.documentsPath = QStringLiteral("/o'k"); },
     "chdir('/o\\'k/RUN');"},
    {"missing session", [](ServerLaunchGlobals &g) { g.session.reset(); },
     "$GLOBALS['vesk_serverSes'] = '(null)';"},
    {"missing configuration folder", [](ServerLaunchGlobals &g) { g.configDirectory.reset(); },
     "$GLOBALS['vesk_config'] = '(null)';"},
    {"missing default group",
     [](ServerLaunchGlobals &g) { g.defaultPermissionGroup.reset(); },
     "$GLOBALS['vesk_default_permission_group'] = '(null)';"},
    {"no hosting address leaves the address empty",
     [](ServerLaunchGlobals &g) { g.hostingAddress.reset(); }, "$GLOBALS['vesk_dip'] = '';"},
    {"no hosting address leaves the port empty although one is stored",
     [](ServerLaunchGlobals &g) { g.hostingAddress.reset(); }, "$GLOBALS['vesk_dport'] = '';"},
};

TEST(ServerLaunchGlobals, WritesEachValueAsAnEscapedLiteralOrNull)
{
    for (const ValueCase &valueCase : valueCases) {
        // A new set for each case, so one change does not carry over into the next.
        ServerLaunchGlobals globals = completeGlobals();
        valueCase.change(globals);
        const QString php = globals.toPhp();
        EXPECT_TRUE(php.contains(QLatin1String(valueCase.expectedStatement)))
            << valueCase.name << ": " << php.toStdString();
        // A missing value must change its statement, not drop it, and escaping must not add one.
        EXPECT_EQ(php.count(QLatin1Char(';')), 16) << valueCase.name;
    }
}

} // namespace
} // namespace vq::host
