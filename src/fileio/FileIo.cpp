#include "fileio/FileIo.h"

#include "fileio/Reasons.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace fileio {
namespace {

std::function<int(const QString&)>& syncFailure()
{
    static std::function<int(const QString&)> failure;
    return failure;
}

std::function<void(const QByteArray&)>& beforeOpen()
{
    static std::function<void(const QByteArray&)> act;
    return act;
}

std::function<void(const QByteArray&)>& afterOpen()
{
    static std::function<void(const QByteArray&)> act;
    return act;
}

std::function<void(const QByteArray&)>& withoutProc()
{
    static std::function<void(const QByteArray&)> act;
    return act;
}

// Where /proc shows this process's descriptors; while the test seam takes
// /proc as not mounted, a folder that is not there, so that the real code
// meets what it meets without /proc.
const char* procFdFolder()
{
    return withoutProc() ? "/proc-not-mounted/self/fd" : "/proc/self/fd";
}

} // namespace

QByteArray heldPath(int fd)
{
    return procFdFolder() + ('/' + QByteArray::number(fd));
}

qint64 readAt(int fd, char* out, qint64 n, qint64 pos)
{
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, out + done, size_t(n - done), off_t(pos + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

int writeAt(int fd, const char* bytes, qint64 n, qint64 pos)
{
    while (n > 0) {
        const ssize_t done = ::pwrite(fd, bytes, size_t(n), off_t(pos));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return done < 0 ? errno : EIO;
        bytes += done;
        pos += done;
        n -= done;
    }
    return 0;
}

int syncData(int fd)
{
    int result;
    do
        result = ::fdatasync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int truncateTo(int fd, qint64 length)
{
    int result;
    do
        result = ::ftruncate(fd, off_t(length));
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int syncWrittenFile(int fd, const QString& path)
{
    if (const auto& failure = syncFailure())
        if (const int error = failure(path))
            return error;
    return syncData(fd);
}

void setSyncFailureForTesting(std::function<int(const QString& path)> failure)
{
    syncFailure() = std::move(failure);
}

UniqueFd openFile(int folderFd, const char* name, int flags, struct stat& st, int& error)
{
    error = 0;
    if (const auto& act = beforeOpen())
        act(QByteArray(name));
    const UniqueFd path(::openat(folderFd, name, O_PATH | O_CLOEXEC | (flags & O_NOFOLLOW)));
    if (!path.valid() || ::fstat(path.get(), &st) != 0) {
        error = errno;
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISLNK(st.st_mode) ? ELOOP : kNotARegularFile;
        return {};
    }
    // The file the descriptor holds, opened through it: the name may reach
    // something else by now. Without /proc there is no such way, and the
    // name is not opened again: what it reaches by then would be opened,
    // whatever it is.
    const int mode = (flags & ~O_NOFOLLOW) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (const auto& act = withoutProc())
        act(QByteArray(name));
    UniqueFd fd(::open(heldPath(path.get()).constData(), mode));
    if (!fd.valid() && errno == ENOENT && ::access(procFdFolder(), F_OK) != 0) {
        error = kNoSafeOpen;
        return {};
    }
    if (!fd.valid()) {
        error = openRefusal(errno);
        return {};
    }
    if (::fstat(fd.get(), &st) != 0) {
        error = errno;
        return {};
    }
    if (const auto& act = afterOpen())
        act(QByteArray(name));
    return fd;
}

int openRefusal(int error)
{
    return error == EWOULDBLOCK ? kLeasedByAnother : error;
}

void setBeforeOpenForTesting(std::function<void(const QByteArray& name)> act)
{
    beforeOpen() = std::move(act);
}

void setAfterOpenForTesting(std::function<void(const QByteArray& name)> act)
{
    afterOpen() = std::move(act);
}

void setWithoutProcForTesting(std::function<void(const QByteArray& name)> act)
{
    withoutProc() = std::move(act);
}

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

namespace {

// A lock's call made again while a signal interrupts it: 0, or the errno.
template <typename Call>
int uninterrupted(Call call)
{
    int result;
    do
        result = call();
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// F_OFD_SETLK or F_OFD_GETLK for a write lock of the whole file, however
// long it grows: 0 or the errno, the lock as the system left it.
int wholeFileLock(int fd, int command, struct flock& lock, short type = F_WRLCK)
{
    lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return uninterrupted([&] { return ::fcntl(fd, command, &lock); });
}

// flock(2) without waiting: 0, or the errno (EWOULDBLOCK where another open
// file holds a lock that keeps `fd` from this one).
int flockWithoutWaiting(int fd, int operation)
{
    return uninterrupted([&] { return ::flock(fd, operation | LOCK_NB); });
}

} // namespace

int lockWholeFile(int fd, LockKinds kinds, bool* fcntlAlone)
{
    if (fcntlAlone)
        *fcntlAlone = false;
    // The locks of flock(2), which the flock command and many scripts take,
    // never meet those of fcntl on Linux: a writer takes both. On the one
    // open file they never refuse each other, also where the file system
    // makes flock a lock of fcntl's (NFS), since both are then the open
    // file's; and taken again, both stay.
    const int byFlock = flockWithoutWaiting(fd, LOCK_EX);
    if (byFlock == EWOULDBLOCK)
        return EAGAIN;
    if (byFlock != 0 && !noLocksHere(byFlock))
        return byFlock;
    if (byFlock == 0 && kinds == LockKinds::One)
        return 0;
    struct flock lock {};
    const int byFcntl = wholeFileLock(fd, F_OFD_SETLK, lock);
    // No locks of fcntl's here: a file system without them, or a kernel
    // without those of open files.
    if (byFcntl == 0 || noLocksHere(byFcntl)) {
        if (fcntlAlone)
            *fcntlAlone = byFcntl == 0 && byFlock != 0;
        return byFlock == 0 ? 0 : byFcntl; // 0, or why there are no locks of flock(2)'s either
    }
    if (byFlock == 0)
        flockWithoutWaiting(fd, LOCK_UN);
    return byFcntl;
}

bool noLocksHere(int error)
{
    return error == ENOLCK || error == ENOTSUP || error == EINVAL || error == ENOSYS;
}

short heldLockType(int fd)
{
    struct flock lock {};
    if (wholeFileLock(fd, F_OFD_GETLK, lock) == 0 && lock.l_type != F_UNLCK)
        return lock.l_type;
    // flock(2) tells no lock's type: a shared lock of its own, taken on
    // another open file of it (so that none of `fd`'s is touched) and let go
    // at once, is refused only by an exclusive one.
    const UniqueFd probe(::open(heldPath(fd).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!probe.valid())
        return F_UNLCK;
    switch (flockWithoutWaiting(probe.get(), LOCK_SH)) {
    case 0:
        return flockWithoutWaiting(probe.get(), LOCK_EX) == EWOULDBLOCK ? short(F_RDLCK) : short(F_UNLCK);
    case EWOULDBLOCK:
        return F_WRLCK;
    default:
        return F_UNLCK;
    }
}

} // namespace fileio
