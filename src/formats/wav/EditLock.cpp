#include "formats/wav/EditLock.h"

#include <fcntl.h>

#include <cerrno>

namespace wav {
namespace {

std::function<int()>& lockRefusal()
{
    static std::function<int()> refusal;
    return refusal;
}

// 0, or the errno of the refusal.
int tryLock(int fd)
{
    if (const auto& refusal = lockRefusal())
        if (const int error = refusal())
            return error;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET; // the whole file, however long it grows
    int result;
    do
        result = ::fcntl(fd, F_OFD_SETLK, &lock);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// The type of a lock another open file holds on the file that keeps this
// one from its exclusive lock (F_RDLCK or F_WRLCK), or F_UNLCK where none is
// found any more or the system does not say.
short heldLock(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int result;
    do
        result = ::fcntl(fd, F_OFD_GETLK, &lock);
    while (result != 0 && errno == EINTR);
    return result == 0 ? lock.l_type : short(F_UNLCK);
}

} // namespace

WavWriteOutcome lockForEdit(int fd)
{
    switch (const int error = tryLock(fd)) {
    case 0:
    // No lock to be had here: a file system without locks (ENOLCK, ENOTSUP),
    // or a kernel without locks of open files (EINVAL).
    case ENOLCK:
    case ENOTSUP:
    case EINVAL:
    case ENOSYS:
        return {};
    case EAGAIN:
    case EACCES:
        return {WavWriteResult::WriteFailed, lockedByAnother(heldLock(fd))};
    default:
        return {WavWriteResult::WriteFailed, qt_error_string(error)};
    }
}

QString lockedByAnother(short lockType)
{
    switch (lockType) {
    case F_RDLCK:
        return QStringLiteral("another program holds a read lock on the file");
    case F_WRLCK:
        return QStringLiteral("another program holds a write lock on the file");
    default:
        return QStringLiteral("another program holds a lock on the file");
    }
}

void setLockRefusalForTesting(std::function<int()> refusal)
{
    lockRefusal() = std::move(refusal);
}

} // namespace wav
