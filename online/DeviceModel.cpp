/*
 * Finds a display name for a hardware code in a fixed table, with the code itself as the fallback.
 * The overload without arguments gathers this machine's two inputs and hands them to the other
 * one, which decides which of them counts.
 */
#include "online/DeviceModel.h"

#include <QFile>
#include <QHash>
#include <QSysInfo>

namespace vq::online {
namespace {

const QHash<QString, QString> &modelNames()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QHash<QString, QString> names = [] {
        const std::initializer_list<std::pair<QStringList, QString>> groups = {
            {{"iPhone1,1"}, "iPhone 1G"},
            {{"iPhone1,2"}, "iPhone 3G"},
            {{"iPhone2,1"}, "iPhone 3GS"},
            {{"iPhone3,1", "iPhone3,3"}, "iPhone 4"},
            {{"iPhone4,1"}, "iPhone 4S"},
            {{"iPhone5,1", "iPhone5,2"}, "iPhone 5"},
            {{"iPhone5,3", "iPhone5,4"}, "iPhone 5C"},
            {{"iPhone6,1", "iPhone6,2"}, "iPhone 5S"},
            {{"iPhone7,1"}, "iPhone 6 Plus"},
            {{"iPhone7,2"}, "iPhone 6"},
            {{"iPod1,1"}, "iPod Touch 1G"},
            {{"iPod2,1"}, "iPod Touch 2G"},
            {{"iPod3,1"}, "iPod Touch 3G"},
            {{"iPod4,1"}, "iPod Touch 4G"},
            {{"iPod5,1"}, "iPod Touch 5G"},
            {{"iPad1,1"}, "iPad"},
            {{"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}, "iPad 2"},
            {{"iPad2,5", "iPad2,6", "iPad2,7", "iPad4,4", "iPad4,5"}, "iPad Mini"},
            {{"iPad3,1", "iPad3,2", "iPad3,3"}, "iPad 3"},
            {{"iPad3,4", "iPad3,5", "iPad3,6"}, "iPad 4"},
            {{"iPad4,1", "iPad4,2", "iPad4,3"}, "iPad Air"},
            {{"iPad5,3", "iPad5,4"}, "iPad Air 2"},
            {{"iPad4,7", "iPad4,8", "iPad4,9"}, "iPad Mini 3"},
        };
        // The groups are flattened so that each code is a key of its own: "iPad2,5" and "iPad4,4"
        // both lead to "iPad Mini".
        QHash<QString, QString> byCode;
        for (const auto &[codes, name] : groups)
            for (const QString &code : codes)
                byCode.insert(code, name);
        return byCode;
    }();
    return names;
}

QString firmwareProductName()
{
    QFile file(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly))
        return QSysInfo::prettyProductName();
    // The kernel ends the text with a newline, which trimming removes; a blank name then counts as
    // no name and falls back like an unreadable file.
    const QString name = QString::fromUtf8(file.readAll()).trimmed();
    return name.isEmpty() ? QSysInfo::prettyProductName() : name;
}

} // namespace

QString platformString(const QString &hardwareCode, const QString &deviceModel)
{
    if (hardwareCode == QLatin1String("i386") || hardwareCode == QLatin1String("x86_64"))
        return deviceModel;
    return modelNames().value(hardwareCode, hardwareCode);
}

QString platformString()
{
    // Both arguments are evaluated before the call, so the firmware name is read even when the
    // architecture is not a PC code and the text goes unused.
    return platformString(QSysInfo::currentCpuArchitecture(), firmwareProductName());
}

} // namespace vq::online
