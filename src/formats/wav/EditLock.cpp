#include "formats/wav/EditLock.h"

#include "fileio/FileIo.h"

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
    return fileio::lockWholeFile(fd);
}

} // namespace

WavWriteOutcome lockForEdit(int fd)
{
    const int error = tryLock(fd);
    if (error == 0 || fileio::noLocksHere(error))
        return {};
    if (error == EAGAIN || error == EACCES)
        return {WavWriteResult::WriteFailed, lockedByAnother(fileio::heldLockType(fd))};
    return {WavWriteResult::WriteFailed, qt_error_string(error)};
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
