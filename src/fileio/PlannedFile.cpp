#include "fileio/PlannedFile.h"

#include "fileio/FileMetadata.h"
#include "fileio/Reasons.h"

#include <QFile>

#include <fcntl.h>
#include <sys/xattr.h>

#include <algorithm>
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

// The attribute names of the file at `path` (links followed), as
// attributeNames() gives them for a descriptor.
int attributeNamesAt(const QByteArray& path, QByteArray& names)
{
    for (;;) {
        const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
        if (size < 0 && errno == ENOTSUP) {
            names.clear();
            return 0;
        }
        if (size < 0)
            return errno;
        names.resize(size);
        const ssize_t got = size == 0 ? 0 : ::listxattr(path.constData(), names.data(), size_t(size));
        if (got >= 0) {
            names.resize(got);
            return 0;
        }
        if (errno != ERANGE) // grown since: asked again
            return errno;
    }
}

int attributeValueAt(const QByteArray& path, const QByteArray& name, QByteArray& value)
{
    for (;;) {
        ssize_t size = ::getxattr(path.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(size);
        size = size == 0 ? 0 : ::getxattr(path.constData(), name.constData(), value.data(), size_t(value.size()));
        if (size >= 0) {
            value.resize(size);
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

// Whether the entry `name` of the open `folder` is the file `st` describes,
// links not followed.
bool holdsFile(int folder, const QByteArray& name, const struct stat& st)
{
    struct stat there {};
    return ::fstatat(folder, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && FileId::of(there) == FileId::of(st);
}

} // namespace

FileMarks FileMarks::of(int fd, const struct stat& st, int folder, const QByteArray& name)
{
    FileMarks marks;
    marks.mode = st.st_mode;
    marks.uid = st.st_uid;
    marks.gid = st.st_gid;
    QByteArray names;
    int error = attributeNames(fd, names);
    // A descriptor that opens nothing is read through /proc.
    const bool byPath = error == EBADF;
    const QByteArray path = byPath ? heldPath(fd) : QByteArray();
    if (byPath)
        error = attributeNamesAt(path, names);
    // Without /proc, by the name in the folder, while it holds this file.
    const bool byName = byPath && error && folder >= 0 && holdsFile(folder, name, st);
    if (byName)
        error = attributeNamesAt(folder, name.constData(), names);
    QList<QByteArray> sorted = error ? QList<QByteArray>() : splitNames(names);
    std::sort(sorted.begin(), sorted.end());
    QByteArray value;
    for (const QByteArray& attribute : sorted) {
        error = byName ? attributeValueAt(folder, name.constData(), attribute, value)
            : byPath   ? attributeValueAt(path, attribute, value)
                       : attributeValue(fd, attribute, value);
        if (error == EACCES || error == EPERM) {
            marks.refused.append(attribute);
            error = 0;
            continue;
        }
        if (error == ENODATA) // gone since the list: a change, seen as another list
            continue;
        if (error)
            break;
        marks.attributes.append({attribute, value});
    }
    if (!error && byName && !holdsFile(folder, name, st))
        error = ESTALE; // what was read may be another file's
    marks.error = error;
    return marks;
}

bool sameState(const struct stat& a, const struct stat& b)
{
    return FileId::of(a) == FileId::of(b) && a.st_size == b.st_size && a.st_mode == b.st_mode
        && a.st_uid == b.st_uid && a.st_gid == b.st_gid && sameTime(a.st_ctim, b.st_ctim);
}

PlannedFile PlannedFile::of(std::shared_ptr<const Folder> folder, QByteArray name, const struct stat& st)
{
    return {std::move(folder), std::move(name), FileId::of(st), qint64(st.st_size), st.st_ctim,
            st.st_mode,        st.st_uid,       st.st_gid};
}

int PlannedFile::takeOwnWrite(int fd, qint64 length)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    size = length;
    ctime = st.st_ctim;
    mode = st.st_mode;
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
    if (qint64(open.st_size) != planned.size || !sameTime(open.st_ctim, planned.ctime) || open.st_mode != planned.mode
        || open.st_uid != planned.uid || open.st_gid != planned.gid)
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
