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
        return {WavWriteResult::WriteFailed, writtenByAnother()};
    default:
        return {WavWriteResult::WriteFailed, qt_error_string(error)};
    }
}

QString writtenByAnother()
{
    return QStringLiteral("another program is writing the file");
}

void setLockRefusalForTesting(std::function<int()> refusal)
{
    lockRefusal() = std::move(refusal);
}

} // namespace wav
