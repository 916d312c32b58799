#pragma once

#include <QString>

#include <memory>

class QTextDocument;

namespace vq::host {

// The stored form of the home screen's intro text ("homeString" of the core information): the
// base64 of the UTF-8 HTML of a rich text document, which carries its fonts, colours and
// paragraph styles.
QString encodeHomeString(const QTextDocument &document);
// The same form for a text given as HTML, for writers that have no document at hand.
QString encodeHomeHtml(const QString &html);
// Nothing when the text is not in that form.
std::unique_ptr<QTextDocument> decodeHomeString(const QString &stored);

} // namespace vq::host
