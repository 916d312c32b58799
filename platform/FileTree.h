#pragma once

#include <QString>

namespace vq::platform {

// Files and folders as whole trees, on absolute paths; links are copied and removed as links,
// never followed.
namespace fileTree {

// True when `path` is `folder` or lies inside it; both are clean paths of one kind (cleaned
// or canonical), compared as text.
bool isWithin(const QString &folder, const QString &path);
// True for anything at the path, a dangling link included.
bool exists(const QString &path);
// Removes the file, link or folder with its contents.
bool remove(const QString &path);
// Copies a file or a folder with its contents to a path where nothing stands yet; a failed
// copy leaves nothing half-made behind.
bool copy(const QString &from, const QString &to);
// Renames, or across file systems copies and then removes the source.
bool move(const QString &from, const QString &to);

} // namespace fileTree
} // namespace vq::platform
