/*
 * Turns JSON objects into newline-ended lines and back, with Reader keeping an unfinished line
 * between calls.
 */
#include "platform/WebPageMessages.h"

#include <QJsonDocument>

namespace vq::platform::webPageMessages {

QByteArray encode(const QJsonObject &message)
{
    // JSON escapes newlines inside strings and the compact form adds none, so the one appended
    // ends the message.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

QList<QJsonObject> Reader::take(const QByteArray &data)
{
    m_partial += data;
    QList<QJsonObject> messages;
    qsizetype start = 0;
    for (qsizetype end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n', start)) {
        const QJsonDocument document = QJsonDocument::fromJson(m_partial.sliced(start, end - start));
        if (document.isObject())
            messages.append(document.object());
        start = end + 1;
    }
    m_partial.remove(0, start);
    return messages;
}

} // namespace vq::platform::webPageMessages
