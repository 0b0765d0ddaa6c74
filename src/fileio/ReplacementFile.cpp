#include "fileio/ReplacementFile.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace fileio {

namespace {

// A hidden name beside the target, ending in '.' and room for seven more
// characters; a long name is cut so that the temporary one stays a valid name.
QByteArray hiddenStem(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1).left(NAME_MAX - 9) + '.';
}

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

// Every extended attribute of `from` onto `to`, and none other: the ACL is
// one of them (system.posix_acl_access), so is a default ACL the new file
// took from its folder. 0, or the errno of the failure.
int copyAttributes(int from, int to)
{
    QByteArray names;
    if (const int error = attributeNames(from, names))
        return error;
    const QList<QByteArray> kept = splitNames(names);
    QByteArray value;
    for (const QByteArray& name : kept) {
        ssize_t size;
        for (;;) {
            size = ::fgetxattr(from, name.constData(), nullptr, 0);
            if (size < 0)
                return errno;
            value.resize(size);
            size = size == 0 ? 0 : ::fgetxattr(from, name.constData(), value.data(), size_t(value.size()));
            if (size >= 0 || errno != ERANGE)
                break;
        }
        if (size < 0)
            return errno;
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(size), 0) != 0)
            return errno;
    }
    QByteArray taken;
    if (const int error = attributeNames(to, taken))
        return error;
    for (const QByteArray& name : splitNames(taken))
        if (!kept.contains(name) && ::fremovexattr(to, name.constData()) != 0)
            return errno;
    return 0;
}

} // namespace

int ReplacementFile::create(const QString& target, int original)
{
    discard();
    m_target = QFile::encodeName(target);
    struct stat st {};
    if (::lstat(m_target.constData(), &st) != 0)
        return errno;
    // A rename over a link would replace the link, not its file.
    if (S_ISLNK(st.st_mode)) {
        char* resolved = ::realpath(m_target.constData(), nullptr);
        if (!resolved)
            return errno;
        m_target = resolved;
        ::free(resolved);
    }
    m_path = hiddenStem(m_target) + "XXXXXX";
    const int fd = ::mkostemp(m_path.data(), O_CLOEXEC);
    if (fd < 0) {
        m_path.clear();
        return errno;
    }
    m_fd.reset(fd);
    // The owner first: a change of owner clears the set-id bits of the mode.
    struct stat from {};
    int error = 0;
    if (::fstat(original, &from) != 0 || ::fchown(fd, from.st_uid, from.st_gid) != 0
        || ::fchmod(fd, from.st_mode & 07777) != 0)
        error = errno;
    else
        error = copyAttributes(original, fd);
    if (error)
        discard();
    return error;
}

int ReplacementFile::createForEntry(const QString& target)
{
    discard();
    m_target = QFile::encodeName(target);
    const QByteArray stem = hiddenStem(m_target);
    // Made with O_EXCL rather than mkostemp, so that the system gives it the
    // mode of a new file; a name another file took is tried again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_path = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd.reset(fd);
            return 0;
        }
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    m_path.clear();
    return error;
}

int ReplacementFile::sync(const QString& target)
{
    const int error = syncWrittenFile(m_fd.get(), target);
    if (error)
        discard();
    return error;
}

int ReplacementFile::rename()
{
    if (::rename(m_path.constData(), m_target.constData()) != 0) {
        const int error = errno;
        discard();
        return error;
    }
    m_path.clear();
    m_fd.reset();
    return 0;
}

void ReplacementFile::discard()
{
    if (!m_path.isEmpty())
        ::unlink(m_path.constData());
    m_path.clear();
    m_fd.reset();
}

} // namespace fileio
