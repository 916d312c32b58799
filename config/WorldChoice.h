#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace vq::config {

class SettingsHost;

// Why the editor's Done refuses the world choice: the alert to show.
struct WorldRefusal
{
    QString title;
    QString message;

    friend bool operator==(const WorldRefusal &, const WorldRefusal &) = default;
};

// The characters a new world's typed name keeps.
QString filteredWorldName(const QString &typed);

// Done's world steps on the configuration being edited. `typedWorldName` is given while the
// new world's name row is shown. Answers the refusal and leaves everything as it was, or makes
// the new world's folder (empty, or a copy with its level name rewritten) and points
// "level-name", "level-type" and "_level" at the world.
std::optional<WorldRefusal> settleWorldChoice(QJsonObject &configuration,
                                              const std::optional<QString> &typedWorldName,
                                              SettingsHost &host);

} // namespace vq::config
