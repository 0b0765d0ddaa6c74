#include "fileio/FileId.h"

#include <QFile>
#include <QHashFunctions>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace fileio {
namespace {

std::function<void(const QString&)>& beforeWrite()
{
    static std::function<void(const QString&)> act;
    return act;
}

bool names(const QByteArray& path, const FileId& id)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && FileId::of(st) == id;
}

} // namespace

std::optional<FileId> FileId::ofPath(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return of(st);
}

size_t qHash(const FileId& id, size_t seed)
{
    return qHashMulti(seed, id.device, id.inode);
}

QByteArray resolvedPath(int fd, const QByteArray& path)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    const FileId id = FileId::of(st);
    // The descriptor's own name; where /proc is missing, or the name it
    // gives reaches another file, the path is resolved itself.
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    if (n > 0 && n < ssize_t(sizeof buffer) && buffer[0] == '/') {
        const QByteArray found(buffer, n);
        if (names(found, id))
            return found;
    }
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    const QByteArray found(resolved);
    ::free(resolved);
    return names(found, id) ? found : QByteArray();
}

int openFolder(const QByteArray& path, std::shared_ptr<const Folder>& folder)
{
    folder.reset();
    UniqueFd fd(::open(path.isEmpty() ? "." : path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    QByteArray resolved = resolvedPath(fd.get(), path.isEmpty() ? QByteArray(".") : path);
    if (resolved.isEmpty())
        return ENOENT;
    if (resolved == "/")
        resolved.clear(); // the entries' paths are folder + '/' + name
    folder = std::make_shared<const Folder>(Folder{std::move(fd), std::move(resolved)});
    return 0;
}

int Folders::open(const QByteArray& path, std::shared_ptr<const Folder>& folder)
{
    if (m_folder && path == m_path) {
        folder = m_folder;
        return 0;
    }
    m_folder.reset();
    if (const int error = openFolder(path, folder))
        return error;
    m_path = path;
    m_folder = folder;
    return 0;
}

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

Meanwhile checkMeanwhile(const PlannedFile& planned, int fd, int& error)
{
    error = 0;
    if (const auto& act = beforeWrite())
        act(QFile::decodeName(planned.path()));
    struct stat atPath {};
    if (::fstatat(planned.folder->fd.get(), planned.name.constData(), &atPath, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Meanwhile::Replaced;
        error = errno;
        return Meanwhile::Failed;
    }
    if (FileId::of(atPath) != planned.id)
        return Meanwhile::Replaced;
    struct stat open {};
    if (::fstat(fd, &open) != 0) {
        error = errno;
        return Meanwhile::Failed;
    }
    if (qint64(open.st_size) != planned.size || open.st_ctim.tv_sec != planned.ctime.tv_sec
        || open.st_ctim.tv_nsec != planned.ctime.tv_nsec)
        return Meanwhile::Changed;
    return Meanwhile::Unchanged;
}

void setBeforeWriteForTesting(std::function<void(const QString& path)> act)
{
    beforeWrite() = std::move(act);
}

} // namespace fileio
