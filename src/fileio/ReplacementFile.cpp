#include "fileio/ReplacementFile.h"

#include "fileio/AccountNames.h"
#include "fileio/BackupCopies.h"
#include "fileio/ContentDigest.h"
#include "fileio/FileId.h"
#include "fileio/FileMetadata.h"
#include "fileio/Reasons.h"
#include "fileio/WholeFileWrite.h"

#include <QFile>
#include <QIODevice>
#include <QList>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace fileio {

namespace {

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

// The lock a new file is held by from right after it is made until it is
// renamed (or left), so that a hidden file a killed save left is told from
// it (BackupCopies.h): flock(2)'s, or where the file system keeps none, an
// open file's own lock of fcntl's, which that look sees as well. 0, also
// where it keeps neither; EWOULDBLOCK where another program locked the file
// first; or the errno of the refusal.
int lockWhileWritten(int fd, bool& byFcntl)
{
    const int error = lockWholeFile(fd, LockKinds::One, &byFcntl);
    if (error == EAGAIN || error == EACCES)
        return EWOULDBLOCK;
    return noLocksHere(error) ? 0 : error;
}

// A lock of fcntl's stays until the file is closed: a WAV edit holds one
// of its own on the new file (EditLock.h), which that is.
void unlockWhileWritten(int fd, bool byFcntl)
{
    if (!byFcntl)
        ::flock(fd, LOCK_UN);
}

// The first `length` bytes of the open file `from` (fewer where it ends
// before) in a new file of this user's alone (0600) beside `name` in the
// open folder `folder`, at the first of its names for another program's
// change (keptName) that no entry holds, synced: 0 with `kept` its name, or
// the errno of the failure, a copy begun then removed.
int copyBeside(int folder, const QByteArray& name, int from, qint64 length, QByteArray& kept)
{
    UniqueFd copy;
    for (int n = 0; n < kKeptNames && !copy.valid(); ++n) {
        kept = keptName(name, n);
        copy.reset(::openat(folder, kept.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!copy.valid() && errno != EEXIST)
            return errno;
    }
    if (!copy.valid())
        return EEXIST;
    struct stat made {};
    if (::fstat(copy.get(), &made) != 0)
        return errno; // not known as this run's: left where it is
    QByteArray block(1 << 20, Qt::Uninitialized);
    int error = 0;
    for (qint64 at = 0; !error && at < length;) {
        const qint64 got = readAt(from, block.data(), std::min<qint64>(block.size(), length - at), at);
        if (got < 0)
            error = errno;
        else if (got == 0)
            break;
        else if (!(error = writeAt(copy.get(), block.constData(), got, at)))
            at += got;
    }
    if (!error)
        error = syncData(copy.get());
    // Only the copy this run made goes: another program's file at its name stays.
    struct stat there {};
    if (error && ::fstatat(folder, kept.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
        && FileId::of(there) == FileId::of(made))
        ::unlinkat(folder, kept.constData(), 0);
    return error;
}

// For a note: the old file, which another program changed as the exchange
// took it from the path, is at `path` with that change.
QString changedOldStays(const QString& path)
{
    return QStringLiteral("the old file, which another program changed while the new one took its place, stays with "
                          "that change as %1")
        .arg(path);
}

// The old file `fd` holds, open for reading: `fd` itself, or where that
// opens nothing (O_PATH), the same file opened anew through /proc into
// `held`; -1 with `error` set where it cannot be read.
int readableOld(int fd, const FileId& id, UniqueFd& held, int& error)
{
    error = 0;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) {
        error = errno;
        return -1;
    }
    if (!(flags & O_PATH) && (flags & O_ACCMODE) != O_WRONLY)
        return fd;
    // The descriptor reaches this regular file whatever its name reaches.
    held.reset(::open(heldPath(fd).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (!held.valid() || ::fstat(held.get(), &st) != 0) {
        error = errno == ENOENT ? kNoSafeOpen : openRefusal(errno);
        held.reset();
        return -1;
    }
    if (FileId::of(st) != id) {
        error = kReplacedMeanwhile;
        held.reset();
        return -1;
    }
    return held.get();
}

} // namespace

QString ReplacementFile::reason(int error) const
{
    QString why = reasonText(error);
    if (error == kFolderNotWritable && m_folder)
        why = (m_replacesAFile ? QStringLiteral("The folder %1 does not let this user make a file in it, where the new "
                                                "file would be written before it takes the old one's place.")
                               : QStringLiteral("The folder %1 does not let this user make a file in it."))
                  .arg(QFile::decodeName(m_folder->path));
    else if (error == kOwnerAloneReplaces && m_folder)
        why = QStringLiteral("In the folder %1, which everyone may write, only a file's owner may replace it, and "
                             "this file belongs to %2. Save As can save it elsewhere.")
                  .arg(QFile::decodeName(m_folder->path), userCalled(m_replacedOwner));
    return m_leftBehind.isEmpty() ? why : why + QStringLiteral("; ") + m_leftBehind;
}

QString ReplacementFile::tempPath() const
{
    return QFile::decodeName(m_folder->path + '/' + m_temp);
}

void ReplacementFile::note(const QString& what)
{
    m_leftBehind += (m_leftBehind.isEmpty() ? QString() : QStringLiteral("; ")) + what;
}

bool ReplacementFile::tempStillHolds(Holds expected)
{
    struct stat st {};
    int error = 0;
    const Holds now = holds(m_temp, m_oldId ? &*m_oldId : nullptr, st, error);
    if (now == expected || now == Holds::Unknown)
        return true;
    if (now != Holds::Nothing)
        note(QStringLiteral("another program's file stays as %1").arg(tempPath()));
    return false;
}

ReplacementFile::Holds ReplacementFile::holds(const QByteArray& name, const FileId* planned, struct stat& st,
                                              int& error) const
{
    error = 0;
    if (::fstatat(m_folder->fd.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
        return error == ENOENT ? Holds::Nothing : Holds::Unknown;
    }
    const FileId id = FileId::of(st);
    if (id == m_id)
        return Holds::NewFile;
    return planned && id == *planned ? Holds::OldFile : Holds::Other;
}

int ReplacementFile::stillAtTempName() const
{
    struct stat st {};
    int error = 0;
    switch (holds(m_temp, nullptr, st, error)) {
    case Holds::NewFile:
        return asLeft(st) ? 0 : kNewFileChanged;
    case Holds::Unknown:
        return error;
    case Holds::Nothing:
    case Holds::OldFile:
    case Holds::Other:
        break;
    }
    return kNewFileReplaced;
}

void ReplacementFile::noteWhereTheNewFileIs()
{
    struct stat mine {};
    if (!m_fd.valid() || ::fstat(fd(), &mine) != 0 || mine.st_nlink == 0)
        return; // at no name: gone
    const int listed = ::openat(m_folder->fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    QByteArray found;
    while (const struct dirent* entry = ::readdir(entries)) {
        struct stat st {};
        if (entry->d_ino == mine.st_ino && m_name != entry->d_name
            && ::fstatat(m_folder->fd.get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && FileId::of(st) == m_id) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(entries);
    if (!found.isEmpty())
        note(QStringLiteral("the new file stays as %1").arg(QFile::decodeName(m_folder->path + '/' + found)));
}

int ReplacementFile::open(mode_t mode)
{
    // Made with O_EXCL rather than mkostemp, so that the system gives it the
    // mode asked for; a name another file took is tried again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temp = hiddenName(m_name, QRandomGenerator::global()->generate());
        const int fd =
            ::openat(m_folder->fd.get(), m_temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlinkat(m_folder->fd.get(), m_temp.constData(), 0); // made just now, by this run
            m_temp.clear();
            return error;
        }
        if (fd >= 0) {
            const int locked = lockWhileWritten(fd, m_lockedByFcntl);
            if (locked) {
                // Only the file made just now goes: one renamed over its name stays.
                struct stat there {};
                ::close(fd);
                if (::fstatat(m_folder->fd.get(), m_temp.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
                    && FileId::of(there) == FileId::of(st))
                    ::unlinkat(m_folder->fd.get(), m_temp.constData(), 0);
                if (locked == EWOULDBLOCK) // another program's lock on it already: not this save's alone
                    continue;
                m_temp.clear();
                return locked;
            }
            m_fd.reset(fd);
            m_id = FileId::of(st);
            m_written = 0;
            m_digest = ContentDigest();
            m_capabilities.reset();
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
    int error = ::fstat(original, &from) != 0 ? errno : keepOwnerAndMode(fd(), from);
    if (!error)
        error = copyAttributes(original, fd());
    // A new file that cannot have the old one's flags is refused as one
    // that cannot have its owner.
    if (!error && !flagsNotCarried(original, fd()).isEmpty())
        error = EPERM;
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
    m_replacesAFile = false;
    const int folder = m_folder->fd.get();
    // The entry as it is now is the one the rename may replace.
    UniqueFd entry(::openat(folder, m_name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    // A file this user may write, in a folder it may not: the folder is why.
    const auto openBeside = [this](mode_t mode) {
        const int error = open(mode);
        return error == EACCES ? kFolderNotWritable : error;
    };
    if (!entry.valid())
        return errno == ENOENT ? openBeside(0666) : errno;
    if (::fstat(entry.get(), &st) != 0)
        return errno;
    m_replaces = PlannedFile::of(m_folder, m_name, st);
    m_replacesFd = std::move(entry);
    if (S_ISLNK(st.st_mode))
        return openBeside(0666);
    if (!S_ISREG(st.st_mode))
        return kNotARegularFile;
    m_replacesAFile = true;
    m_replacedOwner = st.st_uid;
    if (::faccessat(folder, m_name.constData(), W_OK, AT_EACCESS) != 0)
        return errno;
    // A new file would leave the other names with the old one.
    if (st.st_nlink > 1) {
        m_notKept = QStringLiteral("its other hard links");
        return kWriteInPlace;
    }
    // Unreadable to this user (or no /proc to open it by): what it keeps is
    // read from the entry by name, which opens nothing.
    int openError = 0;
    struct stat opened {};
    const UniqueFd source = openFile(folder, m_name.constData(), O_RDONLY | O_NOFOLLOW, opened, openError);
    const bool sameFile = source.valid() && FileId::of(opened) == FileId::of(st);
    // Private until it has the old file's mode.
    if (const int error = openBeside(0600))
        return error;
    const int error = keepWhatTheSystemAllows(
        fd(), {st, folder, m_name.constData(), m_replacesFd.get(), sameFile ? source.get() : -1}, m_notKept);
    if (error == kWriteInPlace) {
        // Only the new file goes: the entry stays planned, and open, for the
        // question before the write into it and for that write.
        std::optional<PlannedFile> planned = std::move(m_replaces);
        UniqueFd plannedFd = std::move(m_replacesFd);
        discard();
        m_replaces = std::move(planned);
        m_replacesFd = std::move(plannedFd);
    } else if (error) {
        discard();
    }
    return error;
}

int ReplacementFile::append(const QByteArray& bytes)
{
    // What the first write takes off, for sync() to give back.
    if (m_written == 0)
        m_capabilities = capabilitiesOf(fd());
    const int error = writeAt(fd(), bytes.constData(), bytes.size(), m_written);
    if (!error) {
        m_written += bytes.size();
        m_digest.add(bytes);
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
    m_readBack = st;
    m_since = st.st_ctim;
    m_changedSince = false;
    return holdsItsDigest(kNewFileChanged);
}

int ReplacementFile::holdsItsDigest(int otherwise) const
{
    ContentDigest read;
    if (const int error = digestFile(fd(), m_written, read))
        return error;
    return read == m_digest ? 0 : otherwise;
}

bool ReplacementFile::asLeft(const struct stat& st) const
{
    return !m_changedSince && FileId::of(st) == m_id && qint64(st.st_size) == m_written
        && sameTime(st.st_mtim, m_readBack.st_mtim) && st.st_mode == m_readBack.st_mode
        && st.st_uid == m_readBack.st_uid && st.st_gid == m_readBack.st_gid && sameTime(st.st_ctim, m_since);
}

bool ReplacementFile::unchangedSinceReadBack() const
{
    struct stat st {};
    return ::fstat(fd(), &st) == 0 && asLeft(st);
}

void ReplacementFile::tookOwnStep()
{
    struct stat st {};
    if (::fstat(fd(), &st) != 0)
        m_changedSince = true; // not known as this step left it
    else
        m_since = st.st_ctim;
}

int ReplacementFile::sync(const QString& target)
{
    int error = m_capabilities ? setCapabilities(fd(), *m_capabilities) : 0;
    if (!error)
        error = syncWrittenFile(m_fd.get(), target);
    if (error)
        discard();
    return error;
}

int ReplacementFile::rename()
{
    const int error = m_replaces ? renameOver(*m_replaces, m_replacesFd.get()) : renameIntoEmpty();
    // At the path now, or left: no longer this save's alone (see open()).
    if (m_fd.valid())
        unlockWhileWritten(fd(), m_lockedByFcntl);
    return error;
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
    if (!error)
        error = stillAtTempName();
    if (error) {
        discard();
        return error;
    }
    actBeforeRename(target);
    const int folder = m_folder->fd.get();
    if (renameAt2(steps, folder, m_temp.constData(), m_name.constData(), RENAME_NOREPLACE) == 0)
        return tookPath(steps);
    error = errno;
    if (error == EINVAL || error == ENOSYS)
        return linkIntoPlace(steps);
    discard();
    return error == EEXIST ? kMadeMeanwhile : error;
}

int ReplacementFile::linkIntoPlace(const RenameSteps& steps)
{
    const int folder = m_folder->fd.get();
    take(steps.beforeLink);
    if (::linkat(folder, m_temp.constData(), folder, m_name.constData(), 0) != 0) {
        int error = errno;
        if (error == EPERM || error == EOPNOTSUPP) {
            // Nor hard links here (FAT and the like): the plain rename right
            // after a look finds no entry at the path.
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
    tookOwnStep();
    take(steps.afterLink);
    // At both names now: the temporary one goes, while it is still this file's.
    struct stat st {};
    int error = 0;
    switch (holds(m_temp, nullptr, st, error)) {
    case Holds::NewFile:
        if (!asLeft(st))
            m_changedSince = true; // changed at the path: stillInPlace() says so
        if (::unlinkat(folder, m_temp.constData(), 0) != 0) {
            const int why = errno;
            if (tempStillHolds(Holds::NewFile))
                note(QStringLiteral("the new file could not be removed from its temporary name and stays there "
                                    "too, as %1 (%2)")
                         .arg(tempPath(), qt_error_string(why)));
        }
        break;
    case Holds::Nothing:
        break;
    case Holds::OldFile:
    case Holds::Other:
    case Holds::Unknown:
        note(QStringLiteral("another program's file stays as %1").arg(tempPath()));
        break;
    }
    m_temp.clear();
    return tookPath(steps);
}

int ReplacementFile::moveIntoPlace(const RenameSteps& steps, const OldContents* replaced, qint64 size)
{
    const int folder = m_folder->fd.get();
    if (::renameat(folder, m_temp.constData(), folder, m_name.constData()) != 0) {
        int error = errno;
        if (error == EPERM && m_replaces && ownerAloneReplaces(*m_replaces))
            error = kOwnerAloneReplaces;
        discard();
        return error;
    }
    if (replaced)
        keepWhatTheRemovalTook(*replaced, size);
    return tookPath(steps);
}

int ReplacementFile::tookPath(const RenameSteps& steps)
{
    m_temp.clear(); // the new file is at the path, and stays
    tookOwnStep();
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
    else
        // A write that keeps the size and puts the modification time back
        // hides behind the change time this run's own last step gave it.
        error = holdsItsDigest(kChangedAfterSave);
    if (error == kReplacedAfterSave)
        noteWhereTheNewFileIs();
    m_fd.reset();
    m_replacesFd.reset();
    m_replaces.reset();
    return error;
}

int ReplacementFile::renameOver(const PlannedFile& planned, int plannedFd)
{
    m_oldId = planned.id;
    const RenameSteps steps = stepsFor(QFile::decodeName(planned.path()));
    // Read back while only this run knows the new file's name. Then what a
    // rename hides of the old file, taken before the check, whose change
    // time shows any change after it; the check; and the new file still at
    // its name; with nothing more before the exchange.
    int error = readBack(steps);
    FileMarks marks;
    struct stat seen {};
    // The old file's contents, which the exchange hides from its change
    // time, taken before the check, which finds any write into it since.
    UniqueFd reopened;
    OldContents contents;
    if (!error) {
        struct stat st {};
        if (::fstat(plannedFd, &st) != 0)
            error = errno;
        else
            marks = FileMarks::of(plannedFd, st, m_folder->fd.get(), m_name);
    }
    // A link's target is fixed when it is made: only a file's contents can
    // change under the same id.
    const bool aLink = S_ISLNK(planned.mode);
    if (!error && !aLink) {
        contents.fd = readableOld(plannedFd, planned.id, reopened, contents.error);
        if (contents.fd >= 0)
            contents.error = digestFile(contents.fd, planned.size, contents.atCheck);
    }
    if (!error)
        error = meanwhileReason(checkMeanwhile(planned, plannedFd, error, &seen), error);
    if (!error)
        error = stillAtTempName();
    if (error) {
        discard();
        return error;
    }
    actBeforeRename(QFile::decodeName(planned.path()));
    const int folder = m_folder->fd.get();
    if (renameAt2(steps, folder, m_temp.constData(), m_name.constData(), RENAME_EXCHANGE) != 0) {
        error = errno;
        if (error == EINVAL || error == ENOSYS)
            return moveIntoPlace(steps, &contents, planned.size); // no exchange here: the rename right after the check
        // Gone since the check: the path is another program's now.
        if (error == ENOENT && ::faccessat(folder, m_temp.constData(), F_OK, AT_SYMLINK_NOFOLLOW) == 0)
            error = kReplacedMeanwhile;
        else if (error == EPERM && ownerAloneReplaces(planned))
            error = kOwnerAloneReplaces;
        discard();
        return error;
    }
    // The change times the exchange gave both files, taken right after it:
    // any later change of either, whatever it keeps, sets another. Then the
    // old file's contents, in which a write between the check and that look
    // shows.
    struct stat exchanged {};
    const bool oldLooked = ::fstat(plannedFd, &exchanged) == 0;
    if (oldLooked && !contents.error && !aLink)
        contents.error = digestFile(contents.fd, planned.size, contents.afterExchange);
    tookOwnStep();
    take(steps.afterRename);
    return settleExchange(planned, plannedFd, seen, marks, contents, oldLooked ? &exchanged : nullptr, steps);
}

int ReplacementFile::settleExchange(const PlannedFile& planned, int plannedFd, const struct stat& seen,
                                    const FileMarks& marks, const OldContents& contents,
                                    const struct stat* exchanged, const RenameSteps& steps)
{
    const int folder = m_folder->fd.get();
    // The old file is compared with the check through its descriptor first,
    // so that the looks at the two names come right before what is done to
    // them. What changed between the check and the exchange shows in the
    // contents and the marks (the exchange sets the change time); what
    // changed since, in the change time.
    struct stat oldNow {};
    const bool looked = ::fstat(plannedFd, &oldNow) == 0;
    const FileMarks marksNow = looked ? FileMarks::of(plannedFd, oldNow, folder, m_temp) : FileMarks{};
    struct stat old {}, atPath {};
    int error = 0;
    const Holds temp = holds(m_temp, &planned.id, old, error);
    const Holds path = holds(m_name, &planned.id, atPath, error);
    // The old file as checked under the temporary name: the exchange took it
    // from the path and put the new file there, whatever stands there now.
    const bool marksRead = marks.error == 0 && marksNow.error == 0;
    const bool contentsRead = contents.error == 0;
    const bool changed = temp != Holds::OldFile || !looked || !exchanged || !sameState(oldNow, *exchanged)
        || !sameState(old, *exchanged) || qint64(old.st_size) != planned.size || !sameTime(old.st_mtim, seen.st_mtim)
        || (marksRead && !(marks == marksNow)) || (contentsRead && !(contents.atCheck == contents.afterExchange));
    if (path == Holds::NewFile && temp == Holds::OldFile && !changed && marksRead && contentsRead) {
        take(steps.beforeRemoval);
        if (::unlinkat(folder, m_temp.constData(), 0) != 0) {
            const int why = errno;
            if (tempStillHolds(Holds::OldFile))
                note(QStringLiteral("the old file could not be removed and stays as %1 (%2)")
                         .arg(tempPath(), qt_error_string(why)));
        } else {
            keepWhatTheRemovalTook(contents, planned.size);
        }
        m_temp.clear();
        return stillInPlace();
    }
    // Nothing is exchanged back: that would be a second exchange, with a gap
    // of its own in which another program's save at the path would go to the
    // temporary name. The new file keeps the path, and the old one stays
    // under the temporary name, and so does what stands there otherwise:
    // another program's work, the old file as it changed it, or its own
    // file, put at the path right before the exchange or at the temporary
    // name right after. Where the path does not hold the new file, another
    // program's file (or nothing) is there, and the old file is the one this
    // save leaves of the instrument. Where nothing is, the old file was
    // taken away.
    // A change of its owner, mode or attributes the new file has not: it
    // has them as the old file had them at the check.
    const bool marksChanged = marksRead && looked
        && (!(marks == marksNow) || oldNow.st_mode != seen.st_mode || oldNow.st_uid != seen.st_uid
            || oldNow.st_gid != seen.st_gid);
    if (temp == Holds::OldFile && changed && path == Holds::NewFile)
        note(changedOldStays(tempPath())
             + (marksChanged ? QStringLiteral(", and the new file has the owner, permissions and attributes the old "
                                              "one had before that change")
                             : QString()));
    else if (temp == Holds::OldFile && changed)
        note(QStringLiteral("the old file, changed by another program meanwhile, stays as %1").arg(tempPath()));
    else if (temp == Holds::OldFile && path == Holds::NewFile && !contentsRead)
        note(QStringLiteral("the old file stays as %1, since whether another program changed its contents "
                            "meanwhile could not be read (%2)")
                 .arg(tempPath(), contents.error == kNoSafeOpen
                                      ? QStringLiteral("without /proc it cannot be opened as it was looked at")
                                      : reasonClause(contents.error)));
    else if (temp == Holds::OldFile && path == Holds::NewFile)
        note(QStringLiteral("the old file stays as %1, since whether another program changed its extended "
                            "attributes meanwhile could not be read (%2)")
                 .arg(tempPath(), qt_error_string(marks.error ? marks.error : marksNow.error)));
    else if (temp == Holds::OldFile)
        note(QStringLiteral("the old file stays as %1").arg(tempPath()));
    else if (temp == Holds::Other || temp == Holds::Unknown)
        note(QStringLiteral("another program's file stays as %1").arg(tempPath()));
    m_temp.clear();
    return stillInPlace();
}

void ReplacementFile::keepWhatTheRemovalTook(const OldContents& contents, qint64 size)
{
    // A link's target cannot change; nor is anything read of one, nor of a
    // file this run could not read.
    if (contents.fd < 0 || contents.error)
        return;
    // Another program's descriptor still reaches the old file, and a write
    // through it between the last look and the removal is in it now.
    struct stat st {};
    ContentDigest now;
    int error = ::fstat(contents.fd, &st) != 0 ? errno : 0;
    if (!error && qint64(st.st_size) == size) {
        error = digestFile(contents.fd, size, now);
        if (!error && now == contents.atCheck)
            return;
    }
    if (error) {
        note(QStringLiteral("whether another program changed the old file while the new one took its place could "
                            "not be read once it was removed (%1)")
                 .arg(reasonClause(error)));
        return;
    }
    QByteArray kept;
    const int failed = copyBeside(m_folder->fd.get(), m_name, contents.fd, st.st_size, kept);
    const auto beside = [this](const QByteArray& name) { return QFile::decodeName(m_folder->path + '/' + name); };
    if (!failed)
        note(changedOldStays(beside(kept)));
    else
        note(QStringLiteral("the old file, which another program changed while the new one took its place, could "
                            "not be kept with that change, which is lost (%1)")
                 .arg(failed == EEXIST ? QStringLiteral("other files hold %1 and the names after it up to -%2")
                                             .arg(beside(keptName(m_name, 0)))
                                             .arg(kKeptNames)
                                       : reasonClause(failed)));
}

bool ReplacementFile::ownerAloneReplaces(const PlannedFile& planned) const
{
    // The sticky bit: in such a folder the kernel lets only the file's
    // owner, the folder's owner or a user with CAP_FOWNER rename it away.
    struct stat folder {};
    return ::fstat(m_folder->fd.get(), &folder) == 0 && (folder.st_mode & S_ISVTX) && planned.uid != ::geteuid()
        && folder.st_uid != ::geteuid();
}

void ReplacementFile::discard()
{
    // Only this run's file goes: another program's at its name stays.
    if (!m_temp.isEmpty()) {
        struct stat st {};
        int error = 0;
        switch (holds(m_temp, nullptr, st, error)) {
        case Holds::NewFile:
            if (::unlinkat(m_folder->fd.get(), m_temp.constData(), 0) != 0 && tempStillHolds(Holds::NewFile))
                note(QStringLiteral("the new file could not be removed and stays as %1").arg(tempPath()));
            break;
        case Holds::Nothing:
            break;
        case Holds::Unknown:
            note(QStringLiteral("the new file could not be removed and stays as %1").arg(tempPath()));
            break;
        case Holds::OldFile:
        case Holds::Other:
            note(QStringLiteral("another program's file stays as %1").arg(tempPath()));
            break;
        }
    }
    m_temp.clear();
    m_fd.reset();
    m_replacesFd.reset();
    m_replaces.reset();
}

QString replaceFileWith(const QString& target, const QByteArray& bytes, QString* leftBehind, int* code,
                        QString* notKept, const MayReplace& mayReplace)
{
    WholeFileWrite file;
    int error = file.createOver(target, bytes.size(), mayReplace);
    if (!error)
        error = file.append(bytes);
    if (!error)
        error = file.commit(target);
    if (leftBehind)
        *leftBehind = file.leftBehind();
    if (code)
        *code = error;
    if (notKept)
        *notKept = error && !isAfterSave(error) ? QString() : file.notKept();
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
