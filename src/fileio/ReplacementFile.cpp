#include "fileio/ReplacementFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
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

} // namespace

int ReplacementFile::create(const QString& target, mode_t mode)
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
    if (::fchmod(fd, mode & 07777) != 0) {
        const int error = errno;
        discard();
        return error;
    }
    return 0;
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

int ReplacementFile::commit(const QString& target)
{
    int error = syncWrittenFile(m_fd.get(), target);
    if (!error && ::rename(m_path.constData(), m_target.constData()) != 0)
        error = errno;
    if (error) {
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
