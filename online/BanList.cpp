/*
 * Parses the ban file as one JSON object and filters its entries through isInternetBan into a new
 * object.
 */
#include "online/BanList.h"

#include "host/HostedProgramContract.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace vq::online {
namespace {

bool isInternetBan(const QJsonValue &value)
{
    if (!value.isString())
        return false;
    const QStringList fields = value.toString().split(QLatin1Char('|'));
    // The size check guards the index: "x|Internet|y" matches, a value without "|" does not.
    return fields.size() >= 2 && fields[1] == QLatin1String("Internet");
}

} // namespace

QJsonObject getBanIDs(const QString &documentsPath)
{
    QFile file(QDir(documentsPath).filePath(QString::fromLatin1(host::contract::bansFile)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Broken JSON or a top level that is not an object yields an empty object here, so the loop
    // adds nothing.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    QJsonObject bans;
    const QJsonObject entries = document.object();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
        if (isInternetBan(entry.value()))
            bans.insert(entry.key(), QStringLiteral("ba"));
    return bans;
}

} // namespace vq::online
