#include "config/EditorSchema.h"

#include <QtGlobal>

// A resource file in a static library is linked in only when something initialises it.
static void initConfigResources()
{
    Q_INIT_RESOURCE(config);
}

namespace vq::config {

platform::SettingsSchema serverConfigurationEditorSchema()
{
    initConfigResources();
    QString error;
    std::optional<platform::SettingsSchema> schema = platform::SettingsSchema::fromFile(
        QStringLiteral(":/settings/ServerConfigurationEditor.json"), &error);
    // The list is part of the program: a broken one is a build fault.
    if (!schema)
        qFatal("Editor property list: %s", qPrintable(error));
    return *schema;
}

} // namespace vq::config
