#include "fileio/ReplacementFile.h"

#include "fileio/FileId.h"
#include "fileio/FileMetadata.h"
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

std::function<RenameSteps(const QString&)>& renameSteps()
{
    static std::function<RenameSteps(const QString&)> steps;
    return steps;
}

RenameSteps stepsFor(const QString& target)
{
    const auto& steps = renameSteps();
    return steps ? steps(target) : RenameSteps{};
}

void take(const std::function<void()>& step)
{
    if (step)
        step();
}

// renameat2, or its EINVAL where the test seam says the system knows none.
int renameAt2(const RenameSteps& steps, int folder, const char* from, const char* to, unsigned flags)
{
    if (steps.noExchange) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(folder, from, folder, to, flags);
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
    m_notKept.clear(); // all of it is kept, or there is no new file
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
    m_notKept.clear();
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
    // Unreadable to this user (or no /proc to open it by): what it keeps is
    // read from the entry by name, which opens nothing.
    int openError = 0;
    struct stat opened {};
    const UniqueFd source = openFile(folder, m_name.constData(), O_RDONLY | O_NOFOLLOW, opened, openError);
    const bool sameFile = source.valid() && FileId::of(opened) == FileId::of(st);
    // Private until it has the old file's mode.
    if (const int error = open(0600))
        return error;
    m_notKept = keepWhatTheSystemAllows(
        fd(), {st, folder, m_name.constData(), m_replacesFd.get(), sameFile ? source.get() : -1});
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

int ReplacementFile::holdsWhatWasWritten()
{
    struct stat st {};
    if (::fstat(fd(), &st) != 0)
        return errno;
    if (qint64(st.st_size) != m_written)
        return kNewFileChanged;
    // Taken before the read: a write into a part already read shows in it.
    m_heldSince = st.st_mtim;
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

bool ReplacementFile::unchangedSinceReadBack() const
{
    struct stat st {};
    return ::fstat(fd(), &st) == 0 && qint64(st.st_size) == m_written && sameTime(st.st_mtim, m_heldSince);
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
    return m_replaces ? renameOver(*m_replaces, m_replacesFd.get()) : renameIntoEmpty();
}

int ReplacementFile::readBack(const RenameSteps& steps)
{
    take(steps.beforeReadBack);
    const int error = holdsWhatWasWritten();
    take(steps.afterReadBack);
    return error;
}

int ReplacementFile::renameIntoEmpty()
{
    const QString target = QFile::decodeName(m_folder->path + '/' + m_name);
    const RenameSteps steps = stepsFor(target);
    // Read back while only this run knows the new file's name: once at the
    // path, a change to it is the work of whoever made it.
    int error = readBack(steps);
    if (error) {
        discard();
        return error;
    }
    actBeforeRename(target);
    const int folder = m_folder->fd.get();
    if (renameAt2(steps, folder, m_temp.constData(), m_name.constData(), RENAME_NOREPLACE) == 0)
        return tookPath(steps);
    error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // No such rename here: the plain rename right after a look finds
        // no entry at the path.
        struct stat st {};
        if (::fstatat(folder, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            error = EEXIST;
        else if (errno != ENOENT)
            error = errno;
        else
            return moveIntoPlace(steps);
    }
    discard();
    return error == EEXIST ? kMadeMeanwhile : error;
}

int ReplacementFile::moveIntoPlace(const RenameSteps& steps)
{
    const int folder = m_folder->fd.get();
    if (::renameat(folder, m_temp.constData(), folder, m_name.constData()) != 0) {
        const int error = errno;
        discard();
        return error;
    }
    return tookPath(steps);
}

int ReplacementFile::tookPath(const RenameSteps& steps)
{
    m_temp.clear(); // the new file is at the path, and stays
    take(steps.afterRename);
    return stillInPlace();
}

int ReplacementFile::stillInPlace()
{
    struct stat there {}, mine {};
    const int folder = m_folder->fd.get();
    int error = 0;
    if (::fstat(fd(), &mine) != 0)
        error = errno;
    else if (::fstatat(folder, m_name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        error = errno == ENOENT ? kReplacedAfterSave : errno;
    else if (FileId::of(there) != FileId::of(mine))
        error = kReplacedAfterSave;
    else if (!unchangedSinceReadBack())
        error = kChangedAfterSave;
    m_fd.reset();
    m_replacesFd.reset();
    m_replaces.reset();
    return error;
}

int ReplacementFile::renameOver(const PlannedFile& planned, int plannedFd)
{
    const RenameSteps steps = stepsFor(QFile::decodeName(planned.path()));
    // Read back while only this run knows the new file's name, then the
    // check, then the rename, with nothing between those two.
    int error = readBack(steps);
    struct stat seen {};
    if (!error)
        error = meanwhileReason(checkMeanwhile(planned, plannedFd, error, &seen), error);
    if (error) {
        discard();
        return error;
    }
    actBeforeRename(QFile::decodeName(planned.path()));
    const int folder = m_folder->fd.get();
    if (renameAt2(steps, folder, m_temp.constData(), m_name.constData(), RENAME_EXCHANGE) != 0) {
        error = errno;
        if (error == EINVAL || error == ENOSYS)
            return moveIntoPlace(steps); // no exchange here: the rename right after the check
        // Gone since the check: the path is another program's now.
        if (error == ENOENT && ::faccessat(folder, m_temp.constData(), F_OK, AT_SYMLINK_NOFOLLOW) == 0)
            error = kReplacedMeanwhile;
        discard();
        return error;
    }
    take(steps.afterRename);
    // Only the old file, now under the temporary name, is compared with the
    // plan. A write changes the modification time, which a rename leaves;
    // the change time is the exchange's own now.
    struct stat old {};
    const bool there = ::fstatat(folder, m_temp.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    const bool same = there && FileId::of(old) == planned.id;
    if (same && qint64(old.st_size) == planned.size && sameTime(old.st_mtim, seen.st_mtim)) {
        if (::unlinkat(folder, m_temp.constData(), 0) != 0) {
            m_leftBehind = QStringLiteral("the old file could not be removed and stays as %1 (%2)")
                               .arg(tempPath(), qt_error_string(errno));
        }
        m_temp.clear();
        return stillInPlace();
    }
    // Another program's file: put back at its path.
    if (::renameat2(folder, m_temp.constData(), folder, m_name.constData(), RENAME_EXCHANGE) != 0) {
        // The other program's file stays under the temporary name, and the
        // new one in its place: both are named, neither removed.
        error = errno;
        m_leftBehind = QStringLiteral("another program's file could not be put back and stays as %1").arg(tempPath());
        m_temp.clear();
        m_fd.reset();
        return error;
    }
    // What was written into the new file while it held the path is kept.
    if (!unchangedSinceReadBack()) {
        m_leftBehind = QStringLiteral("the new file, changed by another program while it held the path, stays as %1")
                           .arg(tempPath());
        m_temp.clear();
    }
    discard();
    return same ? kChangedMeanwhile : kReplacedMeanwhile;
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

QString replaceFileWith(const QString& target, const QByteArray& bytes, QString* leftBehind, int* code,
                        QString* notKept)
{
    ReplacementFile file;
    int error = file.createOver(target);
    if (!error)
        error = file.append(bytes);
    if (!error)
        error = file.commit(target);
    if (leftBehind)
        *leftBehind = error ? QString() : file.leftBehind();
    if (code)
        *code = error;
    if (notKept)
        *notKept = error ? QString() : file.notKept();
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

void setRenameStepsForTesting(std::function<RenameSteps(const QString& path)> steps)
{
    renameSteps() = std::move(steps);
}

} // namespace fileio
