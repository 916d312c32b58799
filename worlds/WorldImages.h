#pragma once

#include <QImage>

namespace vq::worlds {

// The Worlds screens' small pictures, drawn rather than shipped as files.
QImage worldsIcon();              // "WorldsIcon": a created or downloaded world's row
QImage settingsIcon();            // "SettingsIcon": a created world's settings button
QImage downloadIcon();            // "download": a world that can be downloaded or updated
QImage starTemplate();            // "star-template": an empty star, drawn as a template
QImage starHighlightedTemplate(); // "star-highlighted-template": a full star

} // namespace vq::worlds
