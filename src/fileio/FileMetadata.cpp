#include "fileio/FileMetadata.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

namespace fileio {

// The names of a file's extended attributes, each ended by a NUL; empty
// where the file system keeps none. 0, or the errno of the failure.
int attributeNames(int fd, QByteArray& names)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0 && errno == ENOTSUP) {
            names.clear();
            return 0;
        }
        if (size < 0)
            return errno;
        names.resize(size);
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, names.data(), size_t(size));
        if (got >= 0) {
            names.resize(got);
            return 0;
        }
        if (errno != ERANGE) // grown since: asked again
            return errno;
    }
}

QList<QByteArray> splitNames(const QByteArray& names)
{
    QList<QByteArray> out = names.split('\0');
    out.removeAll(QByteArray());
    return out;
}

int attributeValue(int fd, const QByteArray& name, QByteArray& value)
{
    for (;;) {
        ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(size);
        size = size == 0 ? 0 : ::fgetxattr(fd, name.constData(), value.data(), size_t(value.size()));
        if (size >= 0) {
            value.resize(size);
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

// Every extended attribute of `from` onto `to`, and none other: the ACL is
// one of them (system.posix_acl_access), so is a default ACL the new file
// took from its folder. Strict: 0, or the errno of the first failure. Not
// strict: what the system refuses is left out, and 0.
int copyAttributes(int from, int to, bool strict)
{
    QByteArray names;
    if (const int error = attributeNames(from, names))
        return strict ? error : 0;
    const QList<QByteArray> kept = splitNames(names);
    QByteArray value;
    for (const QByteArray& name : kept) {
        int error = attributeValue(from, name, value);
        if (!error && ::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            error = errno;
        if (error && strict)
            return error;
    }
    QByteArray taken;
    if (const int error = attributeNames(to, taken))
        return strict ? error : 0;
    for (const QByteArray& name : splitNames(taken))
        if (!kept.contains(name) && ::fremovexattr(to, name.constData()) != 0 && strict)
            return errno;
    return 0;
}

// `old`'s owner, group and mode onto the new file `fd`. The owner first: a
// change of owner clears the set-id bits of the mode. Strict: all of them,
// or the errno of the first refusal. Otherwise what the system refuses
// stays as a new file of this user has it: the group alone where this user
// is in it, and no set-id bits, which belong to the owner that set them.
int keepOwnerAndMode(int fd, const struct stat& old, bool strict)
{
    const bool owned = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    if (!owned && strict)
        return errno;
    [[maybe_unused]] const bool grouped = owned || ::fchown(fd, uid_t(-1), old.st_gid) == 0;
    if (::fchmod(fd, old.st_mode & (owned ? 07777 : 01777)) != 0 && strict)
        return errno;
    return 0;
}

} // namespace fileio
