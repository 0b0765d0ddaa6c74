#include "fileio/Folder.h"

#include "fileio/Reasons.h"

#include <QList>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>

namespace fileio {
namespace {

constexpr int kMaxLinks = 40; // as the system counts them

// A walk along a path, one name at a time, each opened in the folder before
// it: no link is followed but by the walk itself.
struct Walk {
    UniqueFd folder;
    QByteArray path; // of `folder`, links resolved; empty for the root
    std::deque<QByteArray> names; // still to walk
    int links = 0;

    // `path` put in front of the names still to walk; an absolute one
    // starts again at the root.
    int take(const QByteArray& path)
    {
        if (path.startsWith('/')) {
            folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!folder.valid())
                return errno;
            this->path.clear();
        }
        const QList<QByteArray> parts = path.split('/');
        for (auto it = parts.crbegin(); it != parts.crend(); ++it)
            if (!it->isEmpty() && *it != ".")
                names.push_front(*it);
        return 0;
    }

    // The link open as `link` (described by `st`) in `folder`, taken in
    // front of the names still to walk: 0, or why it is not followed.
    int follow(int link, const struct stat& st)
    {
        if (++links > kMaxLinks)
            return ELOOP;
        struct stat holder {};
        if (::fstat(folder.get(), &holder) != 0)
            return errno;
        if (!mayFollowLink(holder, st))
            return kLinkNotFollowed;
        char to[PATH_MAX];
        const ssize_t n = ::readlinkat(link, "", to, sizeof to);
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOENT;
        if (size_t(n) == sizeof to)
            return ENAMETOOLONG;
        return take(QByteArray(to, n));
    }

    // Every name but the last walked as a folder, each link followed; with
    // `toTheEnd`, the last too. 0, or the errno of the failure.
    int folders(bool toTheEnd)
    {
        while (names.size() > (toTheEnd ? 0u : 1u)) {
            const QByteArray name = std::move(names.front());
            names.pop_front();
            if (name == "..") {
                UniqueFd up(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!up.valid())
                    return errno;
                folder = std::move(up);
                path.truncate(qMax<qsizetype>(path.lastIndexOf('/'), 0));
                continue;
            }
            // A folder takes one open; anything else is looked at once more.
            UniqueFd next(::openat(folder.get(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.valid()) {
                folder = std::move(next);
                path += '/' + name;
                continue;
            }
            if (errno != ENOTDIR)
                return errno;
            struct stat st {};
            const UniqueFd other(::openat(folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!other.valid() || ::fstat(other.get(), &st) != 0)
                return errno;
            if (!S_ISLNK(st.st_mode))
                return ENOTDIR;
            if (const int error = follow(other.get(), st))
                return error;
        }
        return 0;
    }

    // The last name, followed while it is a link: 0 with `name` the entry
    // the chain ends at, its folder walked to.
    int entry(QByteArray& name)
    {
        for (;;) {
            if (const int error = folders(false))
                return error;
            if (names.empty() || names.front() == "..") {
                // The path ends in a folder.
                const int error = folders(true);
                return error ? error : kNotARegularFile;
            }
            name = names.front();
            struct stat st {};
            const UniqueFd at(::openat(folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!at.valid())
                return errno == ENOENT ? 0 : errno; // not there yet
            if (::fstat(at.get(), &st) != 0)
                return errno;
            if (!S_ISLNK(st.st_mode))
                return 0;
            names.pop_front();
            if (const int error = follow(at.get(), st))
                return error;
        }
    }

    std::shared_ptr<const Folder> opened()
    {
        return std::make_shared<const Folder>(Folder{std::move(folder), std::move(path)});
    }
};

// A walk that starts in the open folder `from`, at `fromPath`.
int startIn(Walk& walk, int from, const QByteArray& fromPath)
{
    walk.folder.reset(::openat(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!walk.folder.valid())
        return errno;
    walk.path = fromPath;
    return 0;
}

// A walk of `path`, from the working folder when it is relative.
int startAt(Walk& walk, const QByteArray& path)
{
    if (path.isEmpty())
        return ENOENT;
    if (!path.startsWith('/')) {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here))
            return errno;
        const QByteArray cwd(here);
        if (const int error = startIn(walk, AT_FDCWD, cwd == "/" ? QByteArray() : cwd))
            return error;
    }
    return walk.take(path);
}

} // namespace

PathParts splitPath(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return {slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

bool mayFollowLink(const struct stat& folder, const struct stat& link)
{
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == folder.st_uid || link.st_uid == ::geteuid();
}

int openFolder(const QByteArray& path, std::shared_ptr<const Folder>& folder)
{
    folder.reset();
    Walk walk;
    if (const int error = startAt(walk, path.isEmpty() ? QByteArray(".") : path))
        return error;
    if (const int error = walk.folders(true))
        return error;
    folder = walk.opened();
    return 0;
}

int followLinks(Entry& entry)
{
    struct stat st {};
    if (::fstatat(entry.folder->fd.get(), entry.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode))
        return 0;
    Walk walk;
    if (const int error = startIn(walk, entry.folder->fd.get(), entry.folder->path))
        return error;
    walk.names.push_back(entry.name);
    QByteArray name;
    if (const int error = walk.entry(name))
        return error;
    entry = {walk.opened(), std::move(name)};
    return 0;
}

int openEntry(const QByteArray& path, bool followLast, Entry& entry)
{
    entry = {};
    Walk walk;
    if (const int error = startAt(walk, path))
        return error;
    if (path.endsWith('/')) {
        const int error = walk.folders(true);
        return error ? error : kNotARegularFile;
    }
    QByteArray name;
    if (const int error = followLast ? walk.entry(name) : walk.folders(false))
        return error;
    if (!followLast) {
        if (walk.names.empty() || walk.names.front() == "..") {
            const int error = walk.folders(true);
            return error ? error : kNotARegularFile;
        }
        name = walk.names.front();
    }
    entry = {walk.opened(), std::move(name)};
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
