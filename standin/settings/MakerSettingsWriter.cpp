/*
 * Produces the values of a maker's settings file and stores them as an INI file. A caller starts
 * from freshValues, may lay an existing file's values over them with keepExisting, then applies
 * its own assignments, and finally calls write. Each step changes the same hash, so the later one
 * wins. MakerSettings::keys() decides which keys are generated, kept, accepted and written; a key
 * left without a value stops write before it touches the disk.
 */
#include "standin/settings/MakerSettingsWriter.h"

#include "platform/MakerSettings.h"
#include "platform/NetworkInterfaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>

#include <functional>

namespace vq::standin {

namespace {

using platform::MakerSettings;

const QString lowerAlphanumerics = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
const QString alphanumerics =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
const QString lowerHex = QStringLiteral("0123456789abcdef");

// A small address book for the local run's contact picker.
constexpr char sampleContacts[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Alex Sample\r\n"
                                  "EMAIL;TYPE=HOME:alex@example.test\r\n"
                                  "EMAIL;TYPE=WORK:Alex.Sample@work.example.test\r\nEND:VCARD\r\n"
                                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Robin Example\r\n"
                                  "EMAIL:robin@example.test\r\nEND:VCARD\r\n";

// Writes the sample address book unless the named file exists: an owner's own stays.
std::optional<QString> writeSampleContactsIfMissing(const QString &path)
{
    // An existing file counts as success, so nothing is reported and its content is not looked at.
    if (QFileInfo::exists(path))
        return std::nullopt;
    // Opening a file for writing does not create its folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(sampleContacts) < 0)
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

QString randomText(const QString &alphabet, int length)
{
    QString text;
    text.reserve(length);
    // bounded(n) yields 0 to n - 1, so each index is within the alphabet: 0 to 15 for the 16 hex
    // digits. The system generator draws from the operating system's random source, which suits
    // the secrets made here.
    for (int i = 0; i < length; ++i)
        text += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    return text;
}

// The phone's Wi-Fi and VPN interfaces stand for this machine's first outward interface: the
// host ignores loopback interfaces, so naming "lo" would leave the server unable to start.
QString outwardInterfaceName()
{
    // Without an outward interface the name falls back to "lo", so the key still gets a value and
    // write can go on.
    const auto outward = platform::firstIPv4Interface(QString());
    return outward ? outward->interfaceName : QStringLiteral("lo");
}

} // namespace

QHash<QString, QString> MakerSettingsWriter::freshValues(const QString &settingsFolder)
{
    const QString loopback = QStringLiteral("127.0.0.1");
    const QString signInHost = QStringLiteral("127.0.0.1:8443");
    // Each default is a function, so random text is drawn and interfaces are looked up only for
    // keys that are asked for below. The lambdas that capture by reference depend on locals and
    // the parameter, so they must be called before this function returns.
    const QHash<QString, std::function<QString()>> defaults = {
        {QStringLiteral("apiHost"), [&] { return loopback; }},
        {QStringLiteral("apiPathToken"), [] { return randomText(lowerAlphanumerics, 27); }},
        {QStringLiteral("apiSigningSalt"), [] { return randomText(alphanumerics, 84); }},
        {QStringLiteral("worldChallengeSalt"), [] { return randomText(lowerAlphanumerics, 49); }},
        // What a downloaded world may unpack to: 2 GiB.
        {QStringLiteral("maxWorldArchiveBytes"), [] { return QStringLiteral("2147483648"); }},
        {QStringLiteral("maxWorldArchiveEntries"), [] { return QStringLiteral("100000"); }},
        // Unpacked bytes per byte of the archive.
        {QStringLiteral("maxWorldArchiveRatio"), [] { return QStringLiteral("100"); }},
        {QStringLiteral("apiCaCertificateFile"),
         [&] { return QDir(settingsFolder).filePath(QStringLiteral("standin-ca.pem")); }},
        {QStringLiteral("relayServerAddress"), [&] { return loopback; }},
        {QStringLiteral("relayControlPassword"), [] { return randomText(alphanumerics, 32); }},
        {QStringLiteral("vpnServerHost"), [&] { return loopback; }},
        {QStringLiteral("vpnSharedSecret"), [] { return randomText(lowerHex, 64); }},
        {QStringLiteral("dataFilePassword"), [] { return randomText(alphanumerics, 32); }},
        {QStringLiteral("signInClientID"),
         [] { return QStringLiteral("standin-%1.apps.local").arg(randomText(lowerAlphanumerics, 12)); }},
        // The sign-in provider's services share one stand-in beside the account service.
        {QStringLiteral("accountsServiceHost"), [&] { return signInHost; }},
        {QStringLiteral("contactsServiceHost"), [&] { return signInHost; }},
        {QStringLiteral("peopleServiceHost"), [&] { return signInHost; }},
        {QStringLiteral("pushServiceHost"), [] { return QStringLiteral("127.0.0.1:8444"); }},
        {QStringLiteral("twitterPageUrl"), [] { return QStringLiteral("http://127.0.0.1/twitter"); }},
        {QStringLiteral("facebookPageUrl"), [] { return QStringLiteral("http://127.0.0.1/facebook"); }},
        {QStringLiteral("supportEmailAddress"), [] { return QStringLiteral("support@localhost"); }},
        {QStringLiteral("pluginIndexUrl"), [] { return QStringLiteral("http://127.0.0.1/plugins"); }},
        {QStringLiteral("wifiInterfaceName"), outwardInterfaceName},
        {QStringLiteral("vpnInterfaceName"), outwardInterfaceName},
        {QStringLiteral("contactsVCardFile"),
         [&] { return QDir(settingsFolder).filePath(QStringLiteral("contacts.vcf")); }},
    };
    QHash<QString, QString> values;
    for (const QString &key : MakerSettings::keys()) {
        // A key without a default is left out here rather than set empty; write names it later
        // unless an assignment fills it.
        const auto generator = defaults.constFind(key);
        if (generator != defaults.cend())
            values.insert(key, (*generator)());
    }
    return values;
}

void MakerSettingsWriter::keepExisting(QHash<QString, QString> &values, const QString &filePath)
{
    // With no earlier file the fresh values stand as they are.
    if (!QFileInfo::exists(filePath))
        return;
    const QSettings existing(filePath, QSettings::IniFormat);
    for (const QString &key : MakerSettings::keys()) {
        const QString value = existing.value(key).toString();
        // An empty stored value must not replace a generated one, since write refuses empty
        // values.
        if (!value.isEmpty())
            values.insert(key, value);
    }
}

std::optional<QString> MakerSettingsWriter::applyAssignment(QHash<QString, QString> &values,
                                                            const QString &assignment)
{
    const qsizetype equals = assignment.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return QStringLiteral("expected key=value, got \"%1\"").arg(assignment);
    const QString key = assignment.left(equals);
    if (!MakerSettings::keys().contains(key))
        return QStringLiteral("unknown key \"%1\"").arg(key);
    // An empty value, as in "apiHost=", passes here and replaces the default, but write then
    // reports the key as having no value.
    values.insert(key, assignment.mid(equals + 1));
    return std::nullopt;
}

std::optional<QString> MakerSettingsWriter::write(const QString &filePath,
                                                  const QHash<QString, QString> &values)
{
    // All keys are checked before the old file is removed, so a missing value leaves that file as
    // it was.
    for (const QString &key : MakerSettings::keys()) {
        if (values.value(key).isEmpty())
            return QStringLiteral("no value for \"%1\": pass --set %1=VALUE").arg(key);
    }
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // Create the file owner-only first: it holds secrets, and QSettings keeps the permissions.
    QFile::remove(filePath);
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QStringLiteral("cannot create %1: %2").arg(filePath, file.errorString());
    // Closed before QSettings opens the same path, so that only one of them has the file open
    // while the values are written.
    file.close();

    QSettings ini(filePath, QSettings::IniFormat);
    for (const QString &key : MakerSettings::keys())
        ini.setValue(key, values.value(key));
    // Forces the write now, so that status() can report a failure. Otherwise it would happen in
    // the destructor, after the result was returned.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return QStringLiteral("cannot write %1").arg(filePath);
    // Comes last, so the address book is only created once the settings are stored. Its error is
    // returned as this method's own, although the settings file is then already complete.
    return writeSampleContactsIfMissing(values.value(QStringLiteral("contactsVCardFile")));
}

} // namespace vq::standin
