#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace vq::platform::webPageMessages {

// The app and the process that shows its web pages talk in JSON objects, one a line.
QByteArray encode(const QJsonObject &message);

// Gathers what arrives and hands out each whole line's message; lines that are no JSON object
// are dropped.
class Reader
{
public:
    QList<QJsonObject> take(const QByteArray &data);

private:
    QByteArray m_partial;
};

} // namespace vq::platform::webPageMessages
