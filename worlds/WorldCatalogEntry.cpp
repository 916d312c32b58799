/*
 * Reads fields out of a catalogue world's JSON object and searches lists of such objects. The
 * field readers go through a few tolerant converters that turn missing or unusable values into 0
 * or an empty text instead of reporting an error. List searches compare ids after that conversion,
 * so an id of 7 and an id of "7" are the same world.
 */
#include "worlds/WorldCatalogEntry.h"

#include <QRegularExpression>

namespace vq::worlds::catalogEntry {

namespace {

QString text(const QJsonObject &entry, const char *key)
{
    // Going through QVariant lets a number come out as text too: 1500 gives "1500", while a
    // missing key gives an empty string.
    return entry.value(QLatin1String(key)).toVariant().toString();
}

} // namespace

qint64 integerValue(const QJsonValue &value)
{
    if (value.isDouble()) {
        // Like a text too long for one, a number outside qint64 (or not finite) has no value.
        constexpr double limit = 9223372036854775808.0; // 2^63
        const double number = value.toDouble();
        // The upper bound is exclusive because 2^63 itself does not fit, while -2^63 does. NaN
        // fails both comparisons and gives 0. The cast drops the fraction, so -2.7 becomes -2.
        return number >= -limit && number < limit ? qint64(number) : 0;
    }
    // " 42abc" gives 42 and "3.9" gives 3; a text with no leading digits gives 0, as does one too
    // long for qint64.
    static const QRegularExpression leadingInteger(QStringLiteral(R"(^\s*[-+]?\d+)"));
    const QRegularExpressionMatch match = leadingInteger.match(value.toString());
    return match.hasMatch() ? match.captured().trimmed().toLongLong() : 0;
}

double floatValue(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    // Unlike integerValue(), the whole text must be a number: "4.5" gives 4.5, but "4.5 stars"
    // gives 0.
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : 0;
}

qint64 id(const QJsonObject &entry)
{
    return integerValue(entry.value(QLatin1String("id")));
}

qint64 version(const QJsonObject &entry)
{
    return integerValue(entry.value(QLatin1String("version")));
}

qint64 downloadCount(const QJsonObject &entry)
{
    return integerValue(entry.value(QLatin1String("download_count")));
}

double rating(const QJsonObject &entry)
{
    return floatValue(entry.value(QLatin1String("rating")));
}

QString name(const QJsonObject &entry)
{
    return text(entry, "name");
}

QString description(const QJsonObject &entry)
{
    return text(entry, "description");
}

QString downloads(const QJsonObject &entry)
{
    return text(entry, "downloads");
}

QString filename(const QJsonObject &entry)
{
    return entry.value(QLatin1String("filename")).toString();
}

QStringList images(const QJsonObject &entry)
{
    QStringList names;
    for (const QJsonValue &image : entry.value(QLatin1String("images")).toArray()) {
        if (image.isString())
            names.append(image.toString());
    }
    return names;
}

qsizetype getIndexByID(qint64 wanted, const QList<QJsonObject> &list)
{
    for (qsizetype index = 0; index < list.size(); ++index) {
        // An entry without a usable id reads as 0, so searching for 0 finds the first such entry.
        if (id(list[index]) == wanted)
            return index;
    }
    return -1;
}

std::optional<QJsonObject> getDictByID(qint64 wanted, const QList<QJsonObject> &list)
{
    const qsizetype index = getIndexByID(wanted, list);
    return index < 0 ? std::nullopt : std::optional(list[index]);
}

QList<QJsonObject> objectsOf(const QJsonArray &array)
{
    QList<QJsonObject> objects;
    for (const QJsonValue &value : array) {
        if (value.isObject())
            objects.append(value.toObject());
    }
    return objects;
}

} // namespace vq::worlds::catalogEntry
