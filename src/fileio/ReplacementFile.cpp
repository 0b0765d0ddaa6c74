#include "fileio/ReplacementFile.h"

#include <QFile>
#include <QIODevice>
#include <QList>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace fileio {

namespace {

// A hidden name beside the target, ending in '.' and room for seven more
// characters; a long name is cut so that the temporary one stays a valid name.
QByteArray hiddenStem(const QByteArray& name)
{
    return '.' + name.left(NAME_MAX - 9) + '.';
}

// Whether the system follows `link`, the entry at `path`: in a sticky folder
// that everyone may write, only a link of the folder's owner or of this user.
bool followedBySystem(const QByteArray& path, const struct stat& link)
{
    struct stat folder {};
    if (::stat(splitPath(path).folder.constData(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == folder.st_uid || link.st_uid == ::geteuid();
}

// The file a chain of links ends at, also where nothing is there yet: a save
// through a link writes the file it names and leaves the link alone. Each
// link is followed only where the system would follow it.
int followLinks(QByteArray& path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (!followedBySystem(path, st))
            return ReplacementFile::kLinkNotFollowed;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), to, sizeof to);
        if (n < 0)
            return errno;
        if (size_t(n) == sizeof to)
            return ENAMETOOLONG;
        const QByteArray link(to, n);
        path = link.startsWith('/') ? link : path.left(path.lastIndexOf('/') + 1) + link;
    }
    return ELOOP;
}

// The names of a file's extended attributes, each ended by a NUL; empty
// where the file system keeps none. 0, or the errno of the failure.
int attributeNames(int fd, QByteArray& names)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0 && errno == ENOTSUP) {
            names.clear();
            return 0;
        }
        if (size < 0)
            return errno;
        names.resize(size);
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, names.data(), size_t(size));
        if (got >= 0) {
            names.resize(got);
            return 0;
        }
        if (errno != ERANGE) // grown since: asked again
            return errno;
    }
}

QList<QByteArray> splitNames(const QByteArray& names)
{
    QList<QByteArray> out = names.split('\0');
    out.removeAll(QByteArray());
    return out;
}

int attributeValue(int fd, const QByteArray& name, QByteArray& value)
{
    for (;;) {
        ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(size);
        size = size == 0 ? 0 : ::fgetxattr(fd, name.constData(), value.data(), size_t(value.size()));
        if (size >= 0) {
            value.resize(size);
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

// Every extended attribute of `from` onto `to`, and none other: the ACL is
// one of them (system.posix_acl_access), so is a default ACL the new file
// took from its folder. Strict: 0, or the errno of the first failure. Not
// strict: what the system refuses is left out, and 0.
int copyAttributes(int from, int to, bool strict)
{
    QByteArray names;
    if (const int error = attributeNames(from, names))
        return strict ? error : 0;
    const QList<QByteArray> kept = splitNames(names);
    QByteArray value;
    for (const QByteArray& name : kept) {
        int error = attributeValue(from, name, value);
        if (!error && ::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            error = errno;
        if (error && strict)
            return error;
    }
    QByteArray taken;
    if (const int error = attributeNames(to, taken))
        return strict ? error : 0;
    for (const QByteArray& name : splitNames(taken))
        if (!kept.contains(name) && ::fremovexattr(to, name.constData()) != 0 && strict)
            return errno;
    return 0;
}

// What of `old` the system lets the new file `fd` keep; `source`, when open,
// gives the attributes.
void keepWhatIsAllowed(int fd, const struct stat& old, int source)
{
    // The owner first: a change of owner clears the set-id bits of the mode.
    const bool owned = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    // Else the group alone, where this user is in it; what is refused stays
    // as a new file of this user has it.
    [[maybe_unused]] const bool grouped = owned || ::fchown(fd, uid_t(-1), old.st_gid) == 0;
    // Set-id bits belong to the owner that set them.
    [[maybe_unused]] const bool moded = ::fchmod(fd, old.st_mode & (owned ? 07777 : 01777)) == 0;
    if (source >= 0)
        copyAttributes(source, fd, false);
}

} // namespace

QString ReplacementFile::reason(int error)
{
    switch (error) {
    case kNotARegularFile:
        return QStringLiteral("It is not a regular file.");
    case kLinkNotFollowed:
        return QStringLiteral("It is another user's link in a folder that everyone may write, "
                              "which the system does not follow.");
    }
    return qt_error_string(error);
}

int ReplacementFile::openFolderOf(const QByteArray& target)
{
    PathParts parts = splitPath(target);
    m_name = std::move(parts.name);
    if (m_name.isEmpty()) {
        struct stat st {};
        return ::stat(target.constData(), &st) == 0 ? kNotARegularFile : errno;
    }
    return openFolder(parts.folder, m_folder);
}

int ReplacementFile::open(mode_t mode)
{
    const QByteArray stem = hiddenStem(m_name);
    // Made with O_EXCL rather than mkostemp, so that the system gives it the
    // mode asked for; a name another file took is tried again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temp = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd =
            ::openat(m_folder->fd.get(), m_temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            m_fd.reset(fd);
            m_written = 0;
            return 0;
        }
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    m_temp.clear();
    return error;
}

int ReplacementFile::create(std::shared_ptr<const Folder> folder, const QByteArray& name, int original)
{
    discard();
    m_folder = std::move(folder);
    m_name = name;
    if (const int error = open(0600))
        return error;
    // The owner first: a change of owner clears the set-id bits of the mode.
    struct stat from {};
    int error = 0;
    if (::fstat(original, &from) != 0 || ::fchown(fd(), from.st_uid, from.st_gid) != 0
        || ::fchmod(fd(), from.st_mode & 07777) != 0)
        error = errno;
    else
        error = copyAttributes(original, fd(), true);
    if (error)
        discard();
    return error;
}

int ReplacementFile::createOver(const QString& target)
{
    discard();
    QByteArray resolved = QFile::encodeName(target);
    if (const int error = followLinks(resolved))
        return error;
    if (const int error = openFolderOf(resolved))
        return error;
    return createBesideEntry();
}

int ReplacementFile::createForEntry(const QString& target)
{
    discard();
    if (const int error = openFolderOf(QFile::encodeName(target)))
        return error;
    return createBesideEntry();
}

int ReplacementFile::createBesideEntry()
{
    const int folder = m_folder->fd.get();
    struct stat st {};
    if (::fstatat(folder, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? open(0666) : errno;
    if (S_ISLNK(st.st_mode))
        return open(0666);
    if (!S_ISREG(st.st_mode))
        return kNotARegularFile;
    if (::faccessat(folder, m_name.constData(), W_OK, AT_EACCESS) != 0)
        return errno;
    // Unreadable to this user: owner and mode still come from the folder
    // entry, only the attributes are lost.
    int openError = 0;
    struct stat opened {};
    const UniqueFd source = openFile(folder, m_name.constData(), O_RDONLY | O_NOFOLLOW, opened, openError);
    const bool sameFile = source.valid() && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
    // Private until it has the old file's mode.
    if (const int error = open(0600))
        return error;
    keepWhatIsAllowed(fd(), st, sameFile ? source.get() : -1);
    return 0;
}

int ReplacementFile::append(const QByteArray& bytes)
{
    const int error = writeAt(fd(), bytes.constData(), bytes.size(), m_written);
    if (!error)
        m_written += bytes.size();
    return error;
}

int ReplacementFile::sync(const QString& target)
{
    const int error = syncWrittenFile(m_fd.get(), target);
    if (error)
        discard();
    return error;
}

int ReplacementFile::rename()
{
    const int folder = m_folder->fd.get();
    if (::renameat(folder, m_temp.constData(), folder, m_name.constData()) != 0) {
        const int error = errno;
        discard();
        return error;
    }
    m_temp.clear();
    m_fd.reset();
    return 0;
}

void ReplacementFile::discard()
{
    if (!m_temp.isEmpty())
        ::unlinkat(m_folder->fd.get(), m_temp.constData(), 0);
    m_temp.clear();
    m_fd.reset();
}

QString replaceFileWith(const QString& target, const QByteArray& bytes)
{
    ReplacementFile file;
    int error = file.createOver(target);
    if (!error)
        error = file.append(bytes);
    if (!error)
        error = file.commit(target);
    return error ? ReplacementFile::reason(error) : QString();
}

bool writeFully(QIODevice& out, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace fileio
