/*
 * Creates, copies, renames, removes, reads and writes file system entries, treating a link at the
 * end of a path as an entry of its own. kindOf() looks with lstat, and copy() and remove() choose
 * their way by its answer, calling themselves for each child of a folder. The reading functions go
 * through openRegularFile(), which checks the opened descriptor, and then take pieces with
 * readSome(). Descriptor closes what was opened on each way out. Failures come back as false or an
 * empty result.
 */
#include "platform/FileEntries.h"

#include "platform/Utf8Validator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <utility>

namespace vq::platform::fileEntries {

namespace {

constexpr qsizetype readPiece = 64 * 1024;

// The system would end a path at a NUL and act on what comes before it, a parent folder perhaps:
// such a path names nothing, and the empty path fails every call.
QByteArray native(const QString &path)
{
    return path.contains(QChar(0)) ? QByteArray() : QFile::encodeName(path);
}

// Owns one open file descriptor.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    // The source is left at -1, so only one of the two objects closes the descriptor.
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor &operator=(Descriptor &&) = delete;

    void close()
    {
        // m_fd is set to -1 before the system call, so a later close() or the destructor does not
        // close a number that may by then belong to another file.
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Opens a regular file for reading without following a link and without waiting on a pipe
// that might have taken the file's place.
Descriptor openRegularFile(const QString &path, struct stat &status)
{
    // O_NOFOLLOW makes a link at the path fail, and O_NONBLOCK lets a pipe open at once instead of
    // waiting for a writer. The type is then checked with fstat on the descriptor, so what was
    // checked is what gets read.
    Descriptor fd(::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.isOpen() && (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)))
        fd.close();
    return fd;
}

// Reads the next piece; 0 at the end, -1 on an error.
qsizetype readSome(int fd, char *buffer, qsizetype size)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size_t(size));
        // A signal can interrupt the read before any byte came; that is no error, and the read is
        // tried again.
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        // Zero written bytes count as failure; going on would loop without progress.
        if (written <= 0)
            return false;
        // write() may take less than it was given: after 40000 of 65536 bytes, the next round
        // offers the remaining 25536.
        data += written;
        size -= written;
    }
    return true;
}

bool copyFile(const QString &from, const QString &to)
{
    struct stat status;
    const Descriptor source = openRegularFile(from, status);
    if (!source.isOpen())
        return false;
    // O_EXCL refuses an entry that appeared since copy() looked. The source's permission bits are
    // passed on, less those the umask takes away.
    const Descriptor target(::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                   status.st_mode & 07777));
    if (!target.isOpen())
        return false;
    std::array<char, readPiece> buffer;
    for (;;) {
        const qsizetype got = readSome(source.get(), buffer.data(), buffer.size());
        if (got == 0)
            return true;
        // A copy broken off midway is removed, so no shortened file remains under the target name.
        if (got < 0 || !writeAll(target.get(), buffer.data(), got)) {
            ::unlink(native(to).constData());
            return false;
        }
    }
}

bool copyLink(const QString &from, const QString &to)
{
    std::array<char, 4096> target;
    const ssize_t length = ::readlink(native(from).constData(), target.data(), target.size());
    // readlink cuts a long target without saying so. A completely filled buffer is therefore
    // refused, and 4095 bytes is the longest target copied.
    if (length < 0 || size_t(length) >= target.size())
        return false;
    // readlink writes no terminating NUL; the QByteArray supplies it. The target text is kept as
    // it is, so a relative link is resolved from its new place.
    return ::symlink(QByteArray(target.data(), length).constData(), native(to).constData()) == 0;
}

QStringList childNames(const QString &folder)
{
    // QDir::System brings in dangling links, pipes and sockets, which the listing would otherwise
    // leave out. remove() needs them, or its rmdir would find the folder not empty.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool copyFolder(const QString &from, const QString &to)
{
    struct stat status;
    if (::lstat(native(from).constData(), &status) != 0
        || ::mkdir(native(to).constData(), status.st_mode & 07777) != 0)
        return false;
    // Below, copy() stands left of the &&, so it runs for the remaining children even after one
    // has failed; the other way round the first failure would skip them.
    bool whole = true;
    for (const QString &child : childNames(from))
        whole = copy(from + QLatin1Char('/') + child, to + QLatin1Char('/') + child) && whole;
    return whole;
}

} // namespace

Kind kindOf(const QString &path)
{
    struct stat status;
    // lstat reports on a link itself, so a dangling one is found. Any failure of the call gives
    // Missing, a folder that may not be searched included.
    if (path.isEmpty() || ::lstat(native(path).constData(), &status) != 0)
        return Kind::Missing;
    if (S_ISLNK(status.st_mode))
        return Kind::Link;
    if (S_ISDIR(status.st_mode))
        return Kind::Folder;
    if (S_ISREG(status.st_mode))
        return Kind::File;
    return Kind::Other;
}

bool exists(const QString &path)
{
    return kindOf(path) != Kind::Missing;
}

bool createEmptyFile(const QString &path)
{
    // O_EXCL fails on any entry, a dangling link included, so nothing is created through one.
    const Descriptor fd(::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    return fd.isOpen();
}

bool createFolder(const QString &path)
{
    return ::mkdir(native(path).constData(), 0755) == 0;
}

bool makePrivateFolder(const QString &path)
{
    const QByteArray name = native(path);
    // EEXIST is no failure yet: the open below accepts the entry only if it is a folder and not a
    // link, and its owner is checked before the mode is touched.
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    // Judged on the open folder, so that nothing can take its place between check and change.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    return fd.isOpen() && ::fstat(fd.get(), &status) == 0 && status.st_uid == ::geteuid()
        && ((status.st_mode & 07777) == S_IRWXU || ::fchmod(fd.get(), S_IRWXU) == 0);
}

bool rename(const QString &from, const QString &to)
{
    if (!exists(from) || exists(to))
        return false;
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    // RENAME_NOREPLACE makes the test for a free target and the rename one step, so an entry
    // created after the check above is not overwritten.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // File systems without the no-replace form: the check above has to do.
    return errno == EINVAL && ::rename(source.constData(), target.constData()) == 0;
}

QString firstFreeName(const QString &folder, const std::function<QString(int number)> &numbered)
{
    const QDir entries(folder);
    // The loop ends only at a free name, so `numbered` has to give a different name for each
    // number.
    for (int number = 1;; ++number) {
        QString name = numbered(number);
        if (!exists(entries.filePath(name)))
            return name;
    }
}

QString keepUnreadable(const QString &path)
{
    // Only the last suffix is split off: "log.tar.gz" becomes "log.tar-unreadable-1.gz".
    const QFileInfo file(path);
    const QString name = firstFreeName(file.path(), [&file](int number) {
        return QStringLiteral("%1-unreadable-%2.%3")
            .arg(file.completeBaseName())
            .arg(number)
            .arg(file.suffix());
    });
    // If something takes the free name in the meantime, rename() refuses and the answer is empty.
    return rename(path, file.dir().filePath(name)) ? name : QString();
}

bool copy(const QString &from, const QString &to)
{
    if (exists(to))
        return false;
    switch (kindOf(from)) {
    case Kind::File:
        return copyFile(from, to);
    case Kind::Link:
        return copyLink(from, to);
    case Kind::Folder:
        return copyFolder(from, to);
    case Kind::Missing:
    case Kind::Other:
        break;
    }
    return false;
}

bool remove(const QString &path)
{
    switch (kindOf(path)) {
    case Kind::Missing:
        return false;
    case Kind::Folder: {
        // Children go first because rmdir takes only an empty folder. After a failed child the
        // others are still removed, and the result stays false.
        bool whole = true;
        for (const QString &child : childNames(path))
            whole = remove(path + QLatin1Char('/') + child) && whole;
        return ::rmdir(native(path).constData()) == 0 && whole;
    }
    case Kind::File:
    case Kind::Link:
    case Kind::Other:
        break;
    }
    return ::unlink(native(path).constData()) == 0;
}

std::optional<QByteArray> readFile(const QString &path)
{
    struct stat status;
    const Descriptor fd = openRegularFile(path, status);
    if (!fd.isOpen())
        return std::nullopt;
    QByteArray content;
    std::array<char, readPiece> buffer;
    for (;;) {
        const qsizetype got = readSome(fd.get(), buffer.data(), buffer.size());
        if (got == 0)
            return content;
        // An error partway drops the pieces read so far, so a caller never takes part of a file
        // for the whole.
        if (got < 0)
            return std::nullopt;
        content.append(buffer.data(), got);
    }
}

bool isUtf8TextFile(const QString &path)
{
    struct stat status;
    const Descriptor fd = openRegularFile(path, status);
    if (!fd.isOpen())
        return false;
    // One validator sees the pieces in order, so its verdict covers the file as a whole, not each
    // piece alone.
    Utf8Validator validator;
    std::array<char, readPiece> buffer;
    for (;;) {
        const qsizetype got = readSome(fd.get(), buffer.data(), buffer.size());
        if (got == 0)
            return validator.isComplete();
        if (got < 0 || !validator.feed(QByteArrayView(buffer.data(), got)))
            return false;
    }
}

bool writeFileAtomically(const QString &path, const QByteArray &content)
{
    const Kind kind = kindOf(path);
    if (kind != Kind::File && kind != Kind::Missing)
        return false;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit(). When an earlier step
    // fails, commit() is not reached and the old content stays.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

} // namespace vq::platform::fileEntries
