#pragma once

#include <QJsonObject>
#include <QString>

class QSettings;

namespace vq::config {

// The editor's copy of one configuration in the settings store, which the settings screen's own
// rows edit. Editor-only keys live only here.
namespace editorMirror {

inline const QString worldName = QStringLiteral("world-name");
inline const QString levelSeed = QStringLiteral("level-seed");
inline const QString spawnProtectionEnabled = QStringLiteral("spawn-protection-enabled");
inline const QString defaultPermissionGroup = QStringLiteral("default-permission-group");

// Empties the store and fills it from the configuration.
void fill(QSettings &mirror, const QJsonObject &configuration);

// Writes the mirrored values back into the configuration at Done; `descriptionText` is the
// description row's text. Empty texts become their defaults.
void readBack(const QSettings &mirror, const QString &descriptionText, QJsonObject &configuration);

} // namespace editorMirror

} // namespace vq::config
