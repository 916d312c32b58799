#include "config/EditorPage.h"

#include "platform/Utf8.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace vq::config {

QString editorPage::pageTemplate()
{
    QFile page(QStringLiteral(":/editor/fileEditPage.html"));
    if (!page.open(QIODevice::ReadOnly))
        return {};
    return platform::decodeStrictUtf8(page.readAll()).value_or(QString());
}

QString editorPage::withText(const QString &text)
{
    // One pass over the page: the inserted text is never searched again.
    return pageTemplate().replace(marker, stringEscapedForJavasacript(text));
}

QString stringEscapedForJavasacript(const QString &text)
{
    const QByteArray written = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // ["..."]: the string's body lies between the first two and the last two characters.
    QString body = QString::fromUtf8(written.mid(2, written.size() - 4));
    body.replace(QLatin1Char('/'), QStringLiteral("\\/"));
    body.replace(QStringLiteral("<!--"), QStringLiteral("\\u003c!--"));
    return body;
}

} // namespace vq::config
