#pragma once

#include <QString>

namespace vq::config {

// The configuration file editor's page: CodeMirror with its YAML mode, full-screen add-on and
// "night" theme, built into the app, with a start script that fills the editor from the string
// literal around the marker.
namespace editorPage {

inline constexpr QLatin1StringView marker("REPLACEMENT_MARKER");

// The page as the app holds it, decoded afresh at every call; empty when it cannot be read.
QString pageTemplate();

// The page with `text` put in place of the marker, ready to load without a base address.
QString withText(const QString &text);

} // namespace editorPage

// The body of a JavaScript string literal that reads back as `text` exactly: the text written by
// the JSON writer, with the solidus written as "\/" so that no "</script" of the text ends the
// page's script early, and the "<" of "<!--" written as "\u003c" so that no "<!--" sends the
// page's parser into the escaped state that would swallow the script's end.
QString stringEscapedForJavasacript(const QString &text);

} // namespace vq::config
