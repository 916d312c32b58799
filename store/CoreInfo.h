#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vq::store {

// The maker's core information from "2.bin": version texts, the command and option catalogues,
// the home screen's texts and the expected digests of the server files.
//
// Catalogue items are kept as stored: a text is a section heading; an object is a command entry
// ("cmd", "sdesc", "ldesc", "usage", optional "group" and "force_enabled") or an option entry
// ("option", "name", "sdesc", "ldesc", "italic", optional "group" and "force_enabled").
struct CoreInfo
{
    QString list_version;
    QString internal_version = QStringLiteral("0"); // "0" until a file names one
    QJsonArray cmdsTextArray;
    QJsonArray optionsTextArray;
    QString vesk_mp_name;
    QString homeTitle;
    QString homeString;
    QString vqSSH;   // upper-case hex SHA-256 of "1.bin"
    QString yamlSSH; // upper-case hex SHA-256 of the server's yml file

    // Every key is taken, a missing one as empty.
    static CoreInfo fromJson(const QJsonObject &object);

    // The lower-cased names that permission lists may hold, and those every group must hold.
    QStringList commandNames() const;
    QStringList forcedCommandNames() const;
    QStringList optionNames() const;
    QStringList forcedOptionNames() const;
};

} // namespace vq::store
