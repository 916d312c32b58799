#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vq::platform {

// One person of the address book with the e-mail addresses the picker offers.
struct Contact
{
    QString fullName;
    QStringList emailAddresses;

    friend bool operator==(const Contact &, const Contact &) = default;
};

// The contacts of vCard text (3.0 and 4.0): each card's "FN" and "EMAIL" properties, with
// folded lines joined and escaped characters restored. Cards without an e-mail address are
// kept; the picker shows what it can.
QList<Contact> parseVCards(const QByteArray &text);

// The contacts of a vCard file, or nothing when it cannot be read.
std::optional<QList<Contact>> readVCardFile(const QString &path);

} // namespace vq::platform
