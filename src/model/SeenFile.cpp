#include "model/SeenFile.h"

#include "fileio/FileIo.h"

#include <QFile>

#include <fcntl.h>

SeenFile SeenFile::of(const struct stat& st)
{
    SeenFile seen;
    seen.known = true;
    seen.device = quint64(st.st_dev);
    seen.inode = quint64(st.st_ino);
    seen.size = qint64(st.st_size);
    seen.ctimeSec = qint64(st.st_ctim.tv_sec);
    seen.ctimeNsec = qint64(st.st_ctim.tv_nsec);
    return seen;
}

SeenFile SeenFile::notOurs()
{
    SeenFile seen;
    seen.known = true;
    return seen;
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
    if (::fstat(fd.get(), &after) != 0 || !(of(after) == of(st)))
        return notOurs();
    return of(st);
}

bool changedSince(const SeenFile& seen, const QString& path)
{
    if (!seen.known)
        return false;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false; // gone: the save makes it anew; another failure is the writer's to report
    return !(SeenFile::of(st) == seen);
}

bool reachesSeenFile(const SeenFile& seen, const QString& documentPath, const QString& path)
{
    if (!seen.known)
        return false;
    if (!documentPath.isEmpty() && path == documentPath)
        return true;
    struct stat st {};
    return seen.inode != 0 && ::stat(QFile::encodeName(path).constData(), &st) == 0
        && quint64(st.st_dev) == seen.device && quint64(st.st_ino) == seen.inode;
}
