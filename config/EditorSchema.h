#pragma once

#include "platform/SettingsSchema.h"

namespace vq::config {

// The configuration editor's property list, built into the app.
platform::SettingsSchema serverConfigurationEditorSchema();

} // namespace vq::config
