#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace vq::host {

// The files written in the documents folder at each server start.
namespace RunFiles {

// A file given relative to the documents folder.
QString documentsFile(const QString &documentsPath, const char *relativePath);

// Whether a configuration value is the number 1 (a stored true counts as 1; the text "1" does
// not).
bool equalsNumberOne(const QJsonValue &value);

// The text of "RUN/server.properties" for a server configuration: its own keys (those not
// beginning with "_"), then the fixed lines.
QByteArray serverPropertiesText(const QJsonObject &configuration);

// Writes "RUN/server.properties" atomically; a failed write leaves the previous file.
void writeServerProperties(const QString &documentsPath, const QJsonObject &configuration);

// Writes "php.ini" atomically and answers its absolute path.
QString writePhpIni(const QString &documentsPath);

// Replaces "RUN/varnoquill.yml" by a fresh copy of the core's "varnoquill.yml", undoing edits
// made in RUN; answers the copy's path (also when the copy failed).
QString copyFreshSettingsFile(const QString &documentsPath);

} // namespace RunFiles

} // namespace vq::host
