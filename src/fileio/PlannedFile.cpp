#include "fileio/PlannedFile.h"

#include <QFile>

#include <fcntl.h>

#include <cerrno>

namespace fileio {
namespace {

std::function<void(const QString&)>& beforeWrite()
{
    static std::function<void(const QString&)> act;
    return act;
}

} // namespace

PlannedFile PlannedFile::of(std::shared_ptr<const Folder> folder, QByteArray name, const struct stat& st)
{
    return {std::move(folder), std::move(name), FileId::of(st), qint64(st.st_size), st.st_ctim};
}

int PlannedFile::takeOwnWrite(int fd, qint64 length)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    size = length;
    ctime = st.st_ctim;
    return 0;
}

Meanwhile checkMeanwhile(const PlannedFile& planned, int fd, int& error, struct stat* seen)
{
    error = 0;
    if (const auto& act = beforeWrite())
        act(QFile::decodeName(planned.path()));
    if (const Meanwhile atPath = checkPath(planned, error); atPath != Meanwhile::Unchanged)
        return atPath;
    struct stat open {};
    if (::fstat(fd, &open) != 0) {
        error = errno;
        return Meanwhile::Failed;
    }
    if (seen)
        *seen = open;
    if (qint64(open.st_size) != planned.size || open.st_ctim.tv_sec != planned.ctime.tv_sec
        || open.st_ctim.tv_nsec != planned.ctime.tv_nsec)
        return Meanwhile::Changed;
    return Meanwhile::Unchanged;
}

Meanwhile checkPath(const PlannedFile& planned, int& error)
{
    error = 0;
    struct stat atPath {};
    if (::fstatat(planned.folder->fd.get(), planned.name.constData(), &atPath, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Meanwhile::Replaced;
        error = errno;
        return Meanwhile::Failed;
    }
    return FileId::of(atPath) == planned.id ? Meanwhile::Unchanged : Meanwhile::Replaced;
}

void setBeforeWriteForTesting(std::function<void(const QString& path)> act)
{
    beforeWrite() = std::move(act);
}

} // namespace fileio
