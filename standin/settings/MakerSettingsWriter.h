#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace vq::standin {

// Builds a maker's settings file that the stand-in services and the app share: loopback hosts,
// fresh random secrets, and whatever the caller sets explicitly.
class MakerSettingsWriter
{
public:
    // Fresh values for every key the app requires. Keys without a generated default must be set.
    static QHash<QString, QString> freshValues(const QString &settingsFolder);

    // Keeps the non-empty values an existing file already has, so that secrets stay the same
    // from one run to the next (the data file is encrypted with one of them).
    static void keepExisting(QHash<QString, QString> &values, const QString &filePath);

    // Applies "key=value" assignments; answers an error text for a malformed or unknown key.
    static std::optional<QString> applyAssignment(QHash<QString, QString> &values,
                                                  const QString &assignment);

    // Writes the file readable by its owner only; answers an error text on failure.
    static std::optional<QString> write(const QString &filePath,
                                        const QHash<QString, QString> &values);
};

} // namespace vq::standin
