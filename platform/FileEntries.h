#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace vq::platform::fileEntries {

// File operations that act on the entry at a path itself. A symbolic link is an entry of its
// own: it is copied, renamed and removed as a link, and never read, written or walked through,
// so an operation inside a folder stays inside it whatever a link there points to.

enum class Kind { Missing, Folder, File, Link, Other };

// What stands at the path; a dangling link is a Link, not Missing.
Kind kindOf(const QString &path);
bool exists(const QString &path);

// Each fails, changing nothing, when anything already stands at the target.
bool createEmptyFile(const QString &path);
bool createFolder(const QString &path);
bool rename(const QString &from, const QString &to);
// The first of the names `numbered(1)`, `numbered(2)`, ... at which nothing stands in `folder`.
QString firstFreeName(const QString &folder, const std::function<QString(int number)> &numbered);
// Moves a file that could not be read out of the way, for the owner to look at: renamed beside
// itself to the first free name of the kind "data-unreadable-1.bin" for "data.bin". Answers the
// new file name, or an empty text when it could not be moved.
QString keepUnreadable(const QString &path);
// A file, a link (as a link) or a folder with everything in it; pipes, sockets and devices are
// left out. Goes on past an entry it cannot copy and then answers false.
bool copy(const QString &from, const QString &to);

// A folder only this process's user can enter (mode 0700): made when missing; an existing entry
// is taken only when it is a folder of this user, not a link, and is then narrowed to 0700.
bool makePrivateFolder(const QString &path);

// The entry itself; a folder with everything in it.
bool remove(const QString &path);

// The content of a regular file; nothing for a link or any other kind of entry.
std::optional<QByteArray> readFile(const QString &path);
// Whether a regular file reads whole as UTF-8 (an empty file does). The file is read in pieces
// and reading stops at the first byte that is not UTF-8, so a file of any size costs little
// memory; links, unreadable files and other entries are not text.
bool isUtf8TextFile(const QString &path);
// Replaces a regular file's content atomically (or makes a new file); refuses when a link or
// another kind of entry stands there.
bool writeFileAtomically(const QString &path, const QByteArray &content);

} // namespace vq::platform::fileEntries
