#pragma once

#include <QJsonObject>
#include <QString>

namespace vq::online {

// The players the hosted program banned from the online network, read from its ban file
// "veskBans.cfg": each player id whose value's second "|"-field is exactly "Internet", mapped
// to "ba". Anything unreadable contributes nothing, so a broken file never stops hosting.
QJsonObject getBanIDs(const QString &documentsPath);

} // namespace vq::online
