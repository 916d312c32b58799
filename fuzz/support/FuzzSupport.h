#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace vq::fuzz {

// The application object the code under test needs, made on the first call and kept for the
// whole run. The GUI one runs on the offscreen platform.
void ensureCoreApplication();
void ensureGuiApplication();

// The input as bytes, without a copy; valid during the call only.
QByteArray bytesOf(const std::uint8_t *data, std::size_t size);
// The input read as UTF-8, as the app reads text that comes from outside.
QString textOf(const std::uint8_t *data, std::size_t size);

// Everything below the folder, hidden and system entries and links included, at any depth.
QList<QFileInfo> entriesBelow(const QString &folder);

// A property every input must keep: a broken one is reported like a crash, with the input.
void require(bool holds, const char *property);

} // namespace vq::fuzz
