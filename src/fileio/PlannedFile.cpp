#include "fileio/PlannedFile.h"

#include "fileio/Reasons.h"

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

std::function<void(const QString&)>& betweenLooks()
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
    // The open file first, then the path: another program's rename over the
    // path touches the old file's change time too, and is found as such.
    struct stat open {};
    if (::fstat(fd, &open) != 0) {
        error = errno;
        return Meanwhile::Failed;
    }
    if (const auto& act = betweenLooks())
        act(QFile::decodeName(planned.path()));
    if (const Meanwhile atPath = checkPath(planned, error); atPath != Meanwhile::Unchanged)
        return atPath;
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

int meanwhileReason(Meanwhile found, int error)
{
    switch (found) {
    case Meanwhile::Unchanged:
        return 0;
    case Meanwhile::Replaced:
        return kReplacedMeanwhile;
    case Meanwhile::Changed:
        return kChangedMeanwhile;
    case Meanwhile::Failed:
        break;
    }
    return error;
}

void setBetweenLooksForTesting(std::function<void(const QString& path)> act)
{
    betweenLooks() = std::move(act);
}

void setBeforeWriteForTesting(std::function<void(const QString& path)> act)
{
    beforeWrite() = std::move(act);
}

} // namespace fileio
