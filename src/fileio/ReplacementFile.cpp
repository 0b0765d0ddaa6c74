#include "fileio/ReplacementFile.h"

#include "fileio/FileId.h"
#include "fileio/Reasons.h"

#include <QFile>
#include <QIODevice>
#include <QList>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdio.h>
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

// `old`'s owner, group and mode onto the new file `fd`. The owner first: a
// change of owner clears the set-id bits of the mode. Strict: all of them,
// or the errno of the first refusal. Otherwise what the system refuses
// stays as a new file of this user has it: the group alone where this user
// is in it, and no set-id bits, which belong to the owner that set them.
int keepOwnerAndMode(int fd, const struct stat& old, bool strict)
{
    const bool owned = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    if (!owned && strict)
        return errno;
    [[maybe_unused]] const bool grouped = owned || ::fchown(fd, uid_t(-1), old.st_gid) == 0;
    if (::fchmod(fd, old.st_mode & (owned ? 07777 : 01777)) != 0 && strict)
        return errno;
    return 0;
}

std::function<void(const QString&)>& beforeRename()
{
    static std::function<void(const QString&)> act;
    return act;
}

void actBeforeRename(const QString& target)
{
    if (const auto& act = beforeRename())
        act(target);
}

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

QString ReplacementFile::reason(int error) const
{
    const QString why = reasonText(error);
    return m_leftBehind.isEmpty() ? why : why + QStringLiteral("; ") + m_leftBehind;
}

QString ReplacementFile::tempPath() const
{
    return QFile::decodeName(m_folder->path + '/' + m_temp);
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
            m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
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
    struct stat from {};
    int error = ::fstat(original, &from) != 0 ? errno : keepOwnerAndMode(fd(), from, true);
    if (!error)
        error = copyAttributes(original, fd(), true);
    if (error)
        discard();
    return error;
}

int ReplacementFile::createOver(const QString& target)
{
    discard();
    Entry entry;
    if (const int error = openEntry(QFile::encodeName(target), true, entry))
        return error;
    m_folder = std::move(entry.folder);
    m_name = std::move(entry.name);
    return createBesideEntry();
}

int ReplacementFile::createForEntry(const QString& target)
{
    discard();
    Entry entry;
    if (const int error = openEntry(QFile::encodeName(target), false, entry))
        return error;
    m_folder = std::move(entry.folder);
    m_name = std::move(entry.name);
    return createBesideEntry();
}

int ReplacementFile::createBesideEntry()
{
    const int folder = m_folder->fd.get();
    // The entry as it is now is the one the rename may replace.
    UniqueFd entry(::openat(folder, m_name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!entry.valid())
        return errno == ENOENT ? open(0666) : errno;
    if (::fstat(entry.get(), &st) != 0)
        return errno;
    m_replaces = PlannedFile::of(m_folder, m_name, st);
    m_replacesFd = std::move(entry);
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
    const bool sameFile = source.valid() && FileId::of(opened) == FileId::of(st);
    // Private until it has the old file's mode.
    if (const int error = open(0600))
        return error;
    keepOwnerAndMode(fd(), st, false);
    if (sameFile)
        copyAttributes(source.get(), fd(), false);
    return 0;
}

int ReplacementFile::append(const QByteArray& bytes)
{
    const int error = writeAt(fd(), bytes.constData(), bytes.size(), m_written);
    if (!error) {
        m_written += bytes.size();
        m_hash->addData(bytes);
    }
    return error;
}

int ReplacementFile::holdsWhatWasWritten() const
{
    struct stat st {};
    if (::fstat(fd(), &st) != 0)
        return errno;
    if (qint64(st.st_size) != m_written)
        return kNewFileChanged;
    QCryptographicHash read(QCryptographicHash::Md5);
    QByteArray piece(qMin<qint64>(m_written, 1 << 20), Qt::Uninitialized);
    for (qint64 pos = 0; pos < m_written;) {
        const qint64 got = readAt(fd(), piece.data(), qMin<qint64>(piece.size(), m_written - pos), pos);
        if (got < 0)
            return errno;
        if (got == 0)
            return kNewFileChanged;
        read.addData(QByteArrayView(piece.constData(), got));
        pos += got;
    }
    return read.result() == m_hash->result() ? 0 : kNewFileChanged;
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
    if (!m_replaces)
        return renameIntoEmpty();
    Meanwhile found = Meanwhile::Unchanged;
    if (const int error = renameOver(*m_replaces, m_replacesFd.get(), found))
        return error;
    switch (found) {
    case Meanwhile::Changed:
        return kChangedMeanwhile;
    case Meanwhile::Replaced:
        return kReplacedMeanwhile;
    default:
        return 0;
    }
}

int ReplacementFile::renameIntoEmpty()
{
    actBeforeRename(QFile::decodeName(m_folder->path + '/' + m_name));
    const int folder = m_folder->fd.get();
    if (::renameat2(folder, m_temp.constData(), folder, m_name.constData(), RENAME_NOREPLACE) == 0) {
        // Read once more now that it is in place, as renameOver reads it;
        // one that does not hold the write goes back under its own name.
        const int held = holdsWhatWasWritten();
        struct stat there {}, mine {};
        const bool stillMine = held && ::fstatat(folder, m_name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
                            && ::fstat(fd(), &mine) == 0 && FileId::of(there) == FileId::of(mine);
        if (stillMine && ::renameat2(folder, m_name.constData(), folder, m_temp.constData(), RENAME_NOREPLACE) == 0) {
            discard();
            return held;
        }
        if (stillMine)
            m_leftBehind = QStringLiteral("the new file could not be removed and stays as %1")
                               .arg(QFile::decodeName(m_folder->path + '/' + m_name));
        m_temp.clear();
        m_fd.reset();
        return held;
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // No such rename here: the new file read back, then renamed right
        // after a look finds no entry at the path.
        error = holdsWhatWasWritten();
        struct stat st {};
        if (!error && ::fstatat(folder, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            error = EEXIST;
        else if (!error && errno != ENOENT)
            error = errno;
        if (!error)
            return moveIntoPlace();
    }
    discard();
    return error == EEXIST ? kMadeMeanwhile : error;
}

int ReplacementFile::moveIntoPlace()
{
    const int folder = m_folder->fd.get();
    if (::renameat(folder, m_temp.constData(), folder, m_name.constData()) != 0) {
        const int error = errno;
        discard();
        return error;
    }
    m_temp.clear();
    m_fd.reset();
    m_replacesFd.reset();
    return 0;
}

int ReplacementFile::renameOver(const PlannedFile& planned, int plannedFd, Meanwhile& found)
{
    int error = 0;
    struct stat seen {};
    found = checkMeanwhile(planned, plannedFd, error, &seen);
    if (found != Meanwhile::Unchanged) {
        discard();
        return error;
    }
    actBeforeRename(QFile::decodeName(planned.path()));
    const int folder = m_folder->fd.get();
    if (::renameat2(folder, m_temp.constData(), folder, m_name.constData(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) {
            error = errno;
            // Gone since the check: the path is another program's now.
            if (error == ENOENT && ::faccessat(folder, m_temp.constData(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
                found = Meanwhile::Replaced;
                error = 0;
            }
            discard();
            return error;
        }
        // No exchange here: the rename right after the checks.
        if ((error = holdsWhatWasWritten()) != 0) {
            discard();
            return error;
        }
        return moveIntoPlace();
    }
    // A write changes the modification time, which a rename leaves; the
    // change time is the exchange's own now.
    struct stat old {};
    const bool there = ::fstatat(folder, m_temp.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    const bool same = there && FileId::of(old) == planned.id;
    const bool oldAsChecked = same && qint64(old.st_size) == planned.size && sameTime(old.st_mtim, seen.st_mtim);
    // The new file is read once more only now that it is in place: a write
    // into it before the exchange shows.
    const int held = oldAsChecked ? holdsWhatWasWritten() : 0;
    if (oldAsChecked && held == 0) {
        m_fd.reset(); // the old file is the temporary one now, and goes
        m_replacesFd.reset();
        if (::unlinkat(folder, m_temp.constData(), 0) != 0) {
            m_leftBehind = QStringLiteral("the old file could not be removed and stays as %1 (%2)")
                               .arg(tempPath(), qt_error_string(errno));
        }
        m_temp.clear();
        return 0;
    }
    found = oldAsChecked ? Meanwhile::Unchanged : same ? Meanwhile::Changed : Meanwhile::Replaced;
    if (::renameat2(folder, m_temp.constData(), folder, m_name.constData(), RENAME_EXCHANGE) != 0) {
        // The old file stays under the temporary name, and the new one in
        // its place: both are named, neither removed.
        error = errno;
        m_leftBehind = (oldAsChecked ? QStringLiteral("the old file could not be put back and stays as %1")
                                     : QStringLiteral("another program's file could not be put back and stays as %1"))
                           .arg(tempPath());
        m_temp.clear();
        m_fd.reset();
        found = Meanwhile::Unchanged;
        return error;
    }
    discard();
    return held;
}

void ReplacementFile::discard()
{
    if (!m_temp.isEmpty() && ::unlinkat(m_folder->fd.get(), m_temp.constData(), 0) != 0 && errno != ENOENT)
        m_leftBehind = QStringLiteral("the new file could not be removed and stays as %1").arg(tempPath());
    m_temp.clear();
    m_fd.reset();
    m_replacesFd.reset();
    m_replaces.reset();
}

QString replaceFileWith(const QString& target, const QByteArray& bytes)
{
    ReplacementFile file;
    int error = file.createOver(target);
    if (!error)
        error = file.append(bytes);
    if (!error)
        error = file.commit(target);
    return error ? file.reason(error) : QString();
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

void setBeforeRenameForTesting(std::function<void(const QString& path)> act)
{
    beforeRename() = std::move(act);
}

} // namespace fileio
