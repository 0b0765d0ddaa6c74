#include "model/SeenFile.h"

#include "fileio/ContentDigest.h"
#include "fileio/FileIo.h"

#include <QFile>

#include <fcntl.h>

SeenFile SeenFile::of(const struct stat& st, std::optional<quint64> digest)
{
    SeenFile seen;
    seen.known = true;
    seen.device = quint64(st.st_dev);
    seen.inode = quint64(st.st_ino);
    seen.size = qint64(st.st_size);
    seen.ctimeSec = qint64(st.st_ctim.tv_sec);
    seen.ctimeNsec = qint64(st.st_ctim.tv_nsec);
    seen.mode = quint32(st.st_mode);
    seen.uid = quint32(st.st_uid);
    seen.gid = quint32(st.st_gid);
    seen.digest = digest;
    return seen;
}

SeenFile SeenFile::notOurs()
{
    SeenFile seen;
    seen.known = true;
    return seen;
}

quint64 SeenFile::digestOf(QByteArrayView bytes)
{
    fileio::ContentDigest digest;
    digest.add(bytes);
    return digest.result();
}

SeenFile SeenFile::holding(const QString& path, const QByteArray& bytes)
{
    struct stat st {};
    int error = 0;
    const fileio::UniqueFd fd = fileio::openFile(AT_FDCWD, QFile::encodeName(path).constData(), O_RDONLY, st, error);
    if (!fd.valid() || qint64(st.st_size) != bytes.size())
        return notOurs();
    QByteArray found(bytes.size(), Qt::Uninitialized);
    if (fileio::readAt(fd.get(), found.data(), found.size(), 0) != found.size() || found != bytes)
        return notOurs();
    // A write while it was read may have left the bytes read as they were.
    struct stat after {};
    if (::fstat(fd.get(), &after) != 0 || !(of(after, {}) == of(st, {})))
        return notOurs();
    return of(st, digestOf(bytes));
}

SeenFile SeenFile::lookAt(int fd, int* unreadable)
{
    struct stat st {};
    int error = 0;
    const fileio::UniqueFd read = fileio::openFile(AT_FDCWD, fileio::heldPath(fd).constData(), O_RDONLY, st, error);
    fileio::ContentDigest digest;
    if (read.valid())
        error = fileio::digestFile(read.get(), qint64(st.st_size), digest);
    if (unreadable)
        *unreadable = error;
    if (!error)
        return of(st, digest.result());
    return ::fstat(fd, &st) == 0 ? of(st, std::nullopt) : SeenFile();
}

bool changedSince(const SeenFile& seen, const SeenFile& now)
{
    if (!seen.known)
        return false;
    if (!seen.digest || !now.known || !now.digest)
        return true;
    // Read every time, the same file at the same change time too: a write
    // through a shared mapping whose page was already dirty moves no time.
    return now.mode != seen.mode || now.uid != seen.uid || now.gid != seen.gid || now.size != seen.size
        || now.digest != seen.digest;
}

bool changedSince(const SeenFile& seen, int fd)
{
    return seen.known && changedSince(seen, SeenFile::lookAt(fd));
}

bool reachesSeenFile(const SeenFile& seen, const QString& documentPath, const QString& path, int fd)
{
    if (!seen.known)
        return false;
    if (!documentPath.isEmpty() && path == documentPath)
        return true;
    struct stat st {};
    return seen.inode != 0 && ::fstat(fd, &st) == 0 && quint64(st.st_dev) == seen.device
        && quint64(st.st_ino) == seen.inode;
}
