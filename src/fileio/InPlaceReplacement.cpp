#include "fileio/InPlaceReplacement.h"

#include "fileio/FileId.h"
#include "fileio/FileIo.h"
#include "fileio/FileMetadata.h"
#include "fileio/Reasons.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace fileio {

namespace {

constexpr qint64 kPiece = 1 << 20;

std::function<int(const QString&, qint64)>& writeSeam()
{
    static std::function<int(const QString&, qint64)> act;
    return act;
}

// The exclusive lock the WAV edits take (an open file's own lock on the
// whole file, without waiting), so that this write and theirs, or two
// runs', never interleave. 0 also where the file system has no such locks.
int lockWhole(int fd)
{
    switch (const int error = lockWholeFile(fd)) {
    case 0:
        return 0;
    case EAGAIN:
    case EACCES:
        return kLockedByAnother;
    case ENOLCK:
    case ENOTSUP:
    case EINVAL:
    case ENOSYS:
        return 0;
    default:
        return error;
    }
}

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

QString InPlaceReplacement::copyPath() const
{
    return QFile::decodeName(m_plan->folder->path + '/' + m_copy);
}

void InPlaceReplacement::note(const QString& what)
{
    m_leftBehind += (m_leftBehind.isEmpty() ? QString() : QStringLiteral("; ")) + what;
}

QString InPlaceReplacement::reason(int error) const
{
    const QString why = error == kFolderNotWritable && m_plan
        ? QStringLiteral("The folder %1 does not let this user make a file in it, where the copy of the old "
                         "contents would be kept while the file is written.")
              .arg(QFile::decodeName(m_plan->folder->path))
        : reasonText(error);
    return m_leftBehind.isEmpty() ? why : why + QStringLiteral("; ") + m_leftBehind;
}

int InPlaceReplacement::begin(const PlannedFile& planned, qint64 size)
{
    discard();
    m_plan = planned;
    m_oldSize = planned.size;
    m_oldMode = planned.mode;
    m_target = QFile::decodeName(planned.path());
    m_leftBehind.clear();
    m_notKept.clear();
    m_written = 0;
    m_touched = m_done = false;
    struct stat st {};
    int error = 0;
    m_fd = openFile(planned.folder->fd.get(), planned.name.constData(), O_RDWR | O_NOFOLLOW, st, error);
    if (!error && FileId::of(st) != planned.id)
        error = kReplacedMeanwhile;
    if (!error)
        error = lockWhole(m_fd.get());
    m_capabilities = error ? std::nullopt : capabilitiesOf(m_fd.get());
    // The copy is of the file as planned, checked before and after it.
    if (!error)
        error = unchanged();
    if (!error)
        error = copyOldContents();
    if (!error)
        error = unchanged();
    if (!error)
        error = reserve(size);
    if (error) {
        removeCopy();
        m_fd.reset();
        m_done = true; // nothing written, nothing to put back
        return error;
    }
    m_hash = ContentDigest();
    return 0;
}

int InPlaceReplacement::copyOldContents()
{
    const int folder = m_plan->folder->fd.get();
    const QByteArray stem = '.' + m_plan->name.left(NAME_MAX - 9) + '.';
    for (int attempt = 0; attempt < 100 && !m_copyFd.valid(); ++attempt) {
        m_copy = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        m_copyFd.reset(::openat(folder, m_copy.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!m_copyFd.valid() && errno != EEXIST) {
            const int error = errno;
            m_copy.clear();
            return error == EACCES ? kFolderNotWritable : error;
        }
    }
    if (!m_copyFd.valid()) {
        m_copy.clear();
        return EEXIST;
    }
    if (::fstat(m_copyFd.get(), &m_copySt) != 0)
        return errno;
    ContentDigest digest;
    QByteArray piece(kPiece, Qt::Uninitialized);
    qint64 pos = 0;
    for (;;) {
        const qint64 got = readAt(m_fd.get(), piece.data(), kPiece, pos);
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        if (const int error = writeAt(m_copyFd.get(), piece.constData(), got, pos))
            return error;
        digest.add(QByteArrayView(piece.constData(), got));
        pos += got;
    }
    if (pos != m_oldSize)
        return kChangedMeanwhile;
    m_oldDigest = digest;
    return syncData(m_copyFd.get());
}

int InPlaceReplacement::reserve(qint64 size)
{
    if (size <= 0)
        return 0;
    int result;
    do
        result = ::fallocate(m_fd.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(size));
    while (result != 0 && errno == EINTR);
    if (result != 0)
        // A file system that reserves nothing ahead: the write finds out.
        return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL ? 0 : errno;
    struct stat st {};
    if (::fstat(m_fd.get(), &st) != 0)
        return errno;
    return sameTime(st.st_ctim, m_plan->ctime) ? 0 : tookOwnWrite(m_oldSize);
}

int InPlaceReplacement::unchanged()
{
    int error = 0;
    return meanwhileReason(checkMeanwhile(*m_plan, m_fd.get(), error), error);
}

int InPlaceReplacement::tookOwnWrite(qint64 length)
{
    return m_plan->takeOwnWrite(m_fd.get(), length);
}

int InPlaceReplacement::append(const QByteArray& bytes)
{
    const auto failed = [this](int error) {
        discard();
        return error;
    };
    if (const auto& act = writeSeam())
        if (const int error = act(m_target, m_written))
            return failed(error);
    if (const int error = unchanged())
        return failed(error);
    m_touched = true;
    if (const int error = writeAt(m_fd.get(), bytes.constData(), bytes.size(), m_written)) {
        // Cut short somewhere: the length the write left is the file's own.
        struct stat st {};
        if (::fstat(m_fd.get(), &st) == 0)
            tookOwnWrite(qint64(st.st_size));
        return failed(error);
    }
    m_written += bytes.size();
    m_hash.add(bytes);
    return tookOwnWrite(std::max(m_plan->size, m_written));
}

int InPlaceReplacement::holds(qint64 length, const ContentDigest& digest) const
{
    struct stat st {};
    if (::fstat(m_fd.get(), &st) != 0)
        return errno;
    if (qint64(st.st_size) != length)
        return kNewFileChanged;
    ContentDigest read;
    if (const int error = digestFile(m_fd.get(), length, read))
        return error;
    return read == digest ? 0 : kNewFileChanged;
}

QString InPlaceReplacement::modeBack()
{
    // Another program's change since this run's last write stays as it is.
    struct stat st {};
    if (::fstat(m_fd.get(), &st) != 0 || !sameTime(st.st_ctim, m_plan->ctime))
        return {};
    bool changed = false;
    const QString notBack = putBackWhatWritesTook(m_fd.get(), m_oldMode, m_capabilities, changed);
    if (changed)
        tookOwnWrite(m_plan->size);
    return notBack;
}

int InPlaceReplacement::commit(const QString& target)
{
    m_target = target;
    int error = unchanged();
    if (!error) {
        m_touched = true; // also where nothing was appended: the cut writes
        error = truncateTo(m_fd.get(), m_written);
        tookOwnWrite(m_written);
    }
    if (!error)
        error = syncWrittenFile(m_fd.get(), target);
    if (error) {
        discard();
        return error;
    }
    m_notKept = modeBack();
    int found = holds(m_written, m_hash);
    const int since = unchanged();
    if (found && !since) {
        // What this run wrote is not there, and no one else changed it.
        discard();
        return found == kNewFileChanged ? EIO : found;
    }
    found = since == kChangedMeanwhile ? kChangedAfterSave : since == kReplacedMeanwhile ? kReplacedAfterSave : 0;
    removeCopy();
    m_done = true;
    m_fd.reset();
    return found;
}

int InPlaceReplacement::putBack()
{
    if (unchanged() != 0) {
        note(QStringLiteral("another program changed the file while it was written, so its old contents were not "
                            "put back: they stay as %1")
                 .arg(copyPath()));
        return kChangedMeanwhile;
    }
    int error = 0;
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (qint64 pos = 0; !error && pos < m_oldSize;) {
        const qint64 got = readAt(m_copyFd.get(), piece.data(), std::min(kPiece, m_oldSize - pos), pos);
        if (got <= 0) {
            error = got < 0 ? errno : EIO;
            break;
        }
        error = writeAt(m_fd.get(), piece.constData(), got, pos);
        pos += got;
    }
    if (!error)
        error = truncateTo(m_fd.get(), m_oldSize);
    tookOwnWrite(m_oldSize);
    modeBack();
    if (!error)
        error = syncWrittenFile(m_fd.get(), m_target);
    if (!error)
        error = holds(m_oldSize, m_oldDigest);
    if (error) {
        note(QStringLiteral("its old contents could not be put back (%1) and stay as %2")
                 .arg(reasonClause(error == kNewFileChanged ? EIO : error), copyPath()));
        return error;
    }
    return 0;
}

void InPlaceReplacement::discard()
{
    if (!m_done && m_plan) {
        m_done = true;
        if (!m_touched || putBack() == 0)
            removeCopy();
        else
            m_copy.clear(); // stays, named
    }
    m_copyFd.reset();
    m_fd.reset();
}

void InPlaceReplacement::removeCopy()
{
    if (m_copy.isEmpty())
        return;
    const int folder = m_plan->folder->fd.get();
    struct stat st {};
    // Only this run's copy goes: another program's file at its name stays.
    if (::fstatat(folder, m_copy.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && FileId::of(st) == FileId::of(m_copySt)
        && ::unlinkat(folder, m_copy.constData(), 0) != 0)
        note(QStringLiteral("the copy of its old contents could not be removed and stays as %1 (%2)")
                 .arg(copyPath(), qt_error_string(errno)));
    m_copy.clear();
    m_copyFd.reset();
}

void setInPlaceWriteForTesting(std::function<int(const QString& path, qint64 written)> act)
{
    writeSeam() = std::move(act);
}

} // namespace fileio
