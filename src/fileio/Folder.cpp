#include "fileio/Folder.h"

#include "fileio/FileId.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace fileio {
namespace {

bool names(const QByteArray& path, const FileId& id)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && FileId::of(st) == id;
}

} // namespace

PathParts splitPath(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return {slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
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

} // namespace fileio
