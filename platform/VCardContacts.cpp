/*
 * Turns vCard text into contacts in one pass over its lines. The text is first unfolded into whole
 * content lines, then each is cut at its first colon into a property name and an unescaped value.
 * One optional card holds the state: BEGIN opens it, FN and EMAIL fill it, and END moves it to the
 * result.
 */
#include "platform/VCardContacts.h"

#include <QFile>

namespace vq::platform {

namespace {

// Lines beginning with a blank or a tab continue the line before.
QStringList unfoldedLines(const QByteArray &text)
{
    QStringList lines;
    for (QString line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // One leading blank or tab is dropped as the fold mark: "FN:An" followed by " na" becomes
        // "FN:Anna".
        if (!lines.isEmpty() && (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))))
            lines.last().append(line.mid(1));
        else
            lines.append(line);
    }
    return lines;
}

QString unescaped(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and stays as it is.
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            text.append(next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar('\n') : next);
        } else {
            text.append(value.at(i));
        }
    }
    return text;
}

// The property name of a content line without its parameters and group ("item1.EMAIL;TYPE=x").
QString propertyName(const QString &line, qsizetype colon)
{
    QString name = line.left(colon).section(QLatin1Char(';'), 0, 0).toUpper();
    return name.section(QLatin1Char('.'), -1);
}

} // namespace

QList<Contact> parseVCards(const QByteArray &text)
{
    QList<Contact> contacts;
    std::optional<Contact> card;
    for (const QString &line : unfoldedLines(text)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // Without a colon, or with nothing before it, there is no property to read.
        if (colon <= 0)
            continue;
        const QString name = propertyName(line, colon);
        const QString value = unescaped(line.mid(colon + 1)).trimmed();
        if (name == QLatin1String("BEGIN") && value.compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0)
            card = Contact();
        else if (!card)
            continue;
        else if (name == QLatin1String("FN"))
            card->fullName = value;
        else if (name == QLatin1String("EMAIL") && !value.isEmpty())
            card->emailAddresses.append(value);
        else if (name == QLatin1String("END")) {
            // A card enters the result here, so one cut off before its END is dropped.
            contacts.append(*card);
            card.reset();
        }
    }
    return contacts;
}

std::optional<QList<Contact>> readVCardFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseVCards(file.readAll());
}

} // namespace vq::platform
