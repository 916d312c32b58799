/*
 * Converts the home intro between a rich text document and its stored text, with HTML as the step
 * between.
 */
#include "host/HomeText.h"

#include <QTextDocument>

namespace vq::host {

QString encodeHomeString(const QTextDocument &document)
{
    return encodeHomeHtml(document.toHtml());
}

QString encodeHomeHtml(const QString &html)
{
    return QString::fromLatin1(html.toUtf8().toBase64());
}

std::unique_ptr<QTextDocument> decodeHomeString(const QString &stored)
{
    // The strict option rejects a text with foreign characters instead of skipping them.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // An empty text decodes without an error, so it is checked separately.
    if (!decoded || stored.isEmpty())
        return nullptr;
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(QString::fromUtf8(*decoded));
    return document;
}

} // namespace vq::host
