/*
 * Writes a small set of core files and builds a run request that fits them. The constructor fills
 * in defaults through the same setters the tests use, so a test replaces just the file it cares
 * about. Program and settings are stored as plain bytes and matched by digest, while start code
 * and launch value are encrypted with the password that the request carries.
 */
#include "tests/host-runtime/TestCore.h"

#include "host/FileDigest.h"
#include "store/EncryptedData.h"

#include <QFile>

namespace vq::test {

namespace {

// Shared by seal() and request(); with two different values the sealed files could not be
// decrypted during a run.
const QString password = QStringLiteral("test,password0123456789");

} // namespace

TestCore::TestCore(QString documentsPath) : m_documentsPath(std::move(documentsPath))
{
    setProgram("<?php echo 'program ran';");
    setStartCode("$GLOBALS['start_code_ran'] = true;");
    setLaunchValue("launch value");
    setSettingsFile("settings: 1\n");
}

void TestCore::setProgram(const QByteArray &php)
{
    writeFile(QStringLiteral("1.bin"), php);
}

void TestCore::setStartCode(const QByteArray &php)
{
    writeFile(QStringLiteral("3.bin"), seal(php));
}

void TestCore::setLaunchValue(const QByteArray &text)
{
    writeFile(QStringLiteral("4.bin"), seal(text));
}

void TestCore::setSettingsFile(const QByteArray &yml)
{
    writeFile(QStringLiteral("varnoquill.yml"), yml);
}

QByteArray TestCore::seal(const QByteArray &plain)
{
    return store::EncryptedData::encrypt(plain, password).value();
}

host::ServerRunRequest TestCore::request() const
{
    host::ServerRunRequest request;
    request.documentsPath = m_documentsPath;
    // Digests are taken from the files as they are now, so a request built before a later
    // setProgram() or setSettingsFile() no longer fits.
    request.expectedSettingsDigest =
        host::fileSha256Hex(filePath(QStringLiteral("varnoquill.yml")));
    request.expectedProgramDigest = host::fileSha256Hex(filePath(QStringLiteral("1.bin")));
    request.dataFilePassword = password;
    host::ServerLaunchGlobals &globals = request.globals;
    globals.appVersion = QStringLiteral("1.0");
    globals.coreVersion = QStringLiteral("7");
    globals.documentsPath = m_documentsPath;
    globals.configDirectory = QStringLiteral("Config_1");
    globals.worldName = QStringLiteral("world");
    globals.userId = QStringLiteral("owner");
    globals.nickname = QStringLiteral("Owner");
    globals.permissionGroups = QStringLiteral("{}");
    globals.defaultPermissionGroup = QStringLiteral("0");
    return request;
}

QString TestCore::filePath(const QString &name) const
{
    return m_documentsPath + QLatin1Char('/') + name;
}

void TestCore::writeFile(const QString &name, const QByteArray &content) const
{
    // WriteOnly truncates, so a shorter replacement leaves no old tail. QFile creates no folders:
    // a name like "RUN/go" needs "RUN" to exist.
    QFile file(filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace vq::test
