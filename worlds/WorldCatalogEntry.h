#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace vq::worlds {

// Reading one world of the catalogue (a JSON object, as the account server and a downloaded
// world's "data/config" hold it). Numbers may come as numbers or as texts.
namespace catalogEntry {

// The integer value of a number (truncated) or of a text's leading integer; 0 otherwise.
qint64 integerValue(const QJsonValue &value);
// The value of a number or of a text holding one; 0 otherwise.
double floatValue(const QJsonValue &value);

qint64 id(const QJsonObject &entry);
qint64 version(const QJsonObject &entry);
qint64 downloadCount(const QJsonObject &entry);
double rating(const QJsonObject &entry);
QString name(const QJsonObject &entry);
QString description(const QJsonObject &entry);
QString downloads(const QJsonObject &entry);
QString filename(const QJsonObject &entry);
QStringList images(const QJsonObject &entry);

// The first entry of the list with the same id (by integer value), or nothing.
std::optional<QJsonObject> getDictByID(qint64 id, const QList<QJsonObject> &list);
// Its index, or -1.
qsizetype getIndexByID(qint64 id, const QList<QJsonObject> &list);

// The objects of a JSON array; other values are left out.
QList<QJsonObject> objectsOf(const QJsonArray &array);

} // namespace catalogEntry
} // namespace vq::worlds
