#include "fileio/InPlaceReplacement.h"

#include "fileio/BackupCopies.h"
#include "fileio/FileId.h"
#include "fileio/FileIo.h"
#include "fileio/FileMetadata.h"
#include "fileio/Reasons.h"
#include "fileio/WriteLease.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fileio {

namespace {

constexpr qint64 kPiece = 1 << 20;

std::function<int(const QString&, qint64)>& writeSeam()
{
    static std::function<int(const QString&, qint64)> act;
    return act;
}

int& leaseRefusedForTesting()
{
    static int refused = 0;
    return refused;
}

std::function<void(InPlaceStep, const QString&)>& stepSeam()
{
    static std::function<void(InPlaceStep, const QString&)> act;
    return act;
}

// The exclusive lock the WAV edits take (an open file's own lock on the
// whole file, without waiting), so that this write and theirs, or two
// runs', never interleave. 0 also where the file system has no such locks.
int lockWhole(int fd)
{
    const int error = lockWholeFile(fd);
    if (error == EAGAIN || error == EACCES)
        return kLockedByAnother;
    return noLocksHere(error) ? 0 : error;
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
        : error == EEXIST && m_namesTaken && m_plan
        ? QStringLiteral("The names %1 to %2, where a copy of its old contents is kept while the file is written, are "
                         "all taken.")
              .arg(QFile::decodeName(m_plan->folder->path + '/' + backupName(m_plan->name, 0)),
                   QFile::decodeName(backupName(m_plan->name, kBackupNames - 1)))
        : reasonText(error);
    return m_leftBehind.isEmpty() ? why : why + QStringLiteral("; ") + m_leftBehind;
}

int InPlaceReplacement::begin(const PlannedFile& planned, qint64 size, const std::optional<ContentDigest>& asked)
{
    discard();
    m_plan = planned;
    m_oldSize = planned.size;
    m_oldMode = planned.mode;
    m_target = QFile::decodeName(planned.path());
    m_leftBehind.clear();
    m_notKept.clear();
    m_written = 0;
    m_pending.clear();
    m_pieces.clear();
    m_touched = m_done = m_cut = m_namesTaken = false;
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
    if (!error && asked && !(m_oldDigest == *asked))
        error = kChangedMeanwhile;
    if (!error)
        error = unchanged();
    if (!error)
        took(InPlaceStep::Copied);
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
    // Made without bits, then readable by this user alone, whoever may read
    // the file: no one reads the old contents through the copy who could not
    // read them before.
    for (int n = 0; n < kBackupNames && !m_copyFd.valid(); ++n) {
        m_copy = backupName(m_plan->name, n);
        m_copyFd.reset(::openat(folder, m_copy.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0));
        if (!m_copyFd.valid() && errno != EEXIST) {
            const int error = errno;
            m_copy.clear();
            return error == EACCES ? kFolderNotWritable : error;
        }
    }
    if (!m_copyFd.valid()) {
        m_copy.clear();
        m_namesTaken = true;
        return EEXIST;
    }
    if (::fstat(m_copyFd.get(), &m_copySt) != 0)
        return errno;
    // Marked as this save's copy before its first byte (BackupCopies.h).
    // Setting the mark needs the owner's write bit, and reading it back, as
    // the next look at the copy does, the read bit: while it is made, the
    // saver alone may read it.
    if (::fchmod(m_copyFd.get(), 0200) != 0)
        return errno;
    took(InPlaceStep::CopyMade);
    if (const int error = markCopy(m_copyFd.get(), m_plan->name))
        return error;
    took(InPlaceStep::CopyMarked);
    if (::fchmod(m_copyFd.get(), 0400) != 0 || ::fstat(m_copyFd.get(), &m_copySt) != 0)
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
        took(InPlaceStep::CopyPiece);
        if (const int error = writeAt(m_copyFd.get(), piece.constData(), got, pos))
            return error;
        digest.add(QByteArrayView(piece.constData(), got));
        pos += got;
    }
    if (pos != m_oldSize)
        return kChangedMeanwhile;
    m_oldDigest = digest;
    if (const int error = syncData(m_copyFd.get()))
        return error;
    // Its mode and its mark as whole on the disk before the file is written into.
    if (::fchmod(m_copyFd.get(), 0600) != 0)
        return errno;
    if (const int error = markCopyWhole(m_copyFd.get(), m_plan->name, pos, digest))
        return error;
    if (::fsync(m_copyFd.get()) != 0 || ::fstat(m_copyFd.get(), &m_copySt) != 0)
        return errno;
    return 0;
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
    took(InPlaceStep::Reserved);
    // The reservation moves the change time, and so may another program's
    // write just then: the contents tell them apart.
    if (const int error = tookOwnWrite(m_oldSize))
        return error;
    const int found = holds(m_oldSize, m_oldDigest);
    return found == kNewFileChanged ? kChangedMeanwhile : found;
}

int InPlaceReplacement::unchanged()
{
    int error = 0;
    return meanwhileReason(checkMeanwhile(*m_plan, m_fd.get(), error), error);
}

void InPlaceReplacement::fence(std::optional<WriteLease>& lease) const
{
    // Another open file of it just then: most often another program's
    // write under way, which is let finish first.
    for (int attempt = 0; attempt < 100; ++attempt) {
        lease.emplace(m_fd.get(), leaseRefusedForTesting());
        if (!lease->sharedWithAnother())
            return;
        lease.reset();
        ::usleep(1000);
    }
}

int InPlaceReplacement::lastLook(qint64 from, qint64 to) const
{
    if (const int error = stillOld(from, std::min(m_oldSize, to)))
        return error;
    struct stat st {};
    if (::fstat(m_fd.get(), &st) != 0)
        return errno;
    if (qint64(st.st_size) != m_plan->size || !sameTime(st.st_ctim, m_plan->ctime))
        return kChangedMeanwhile;
    took(InPlaceStep::Looked);
    return 0;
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
    std::optional<WriteLease> fenced;
    fence(fenced);
    if (const int error = lastLook(m_written, m_written + qint64(bytes.size())))
        return failed(error);
    m_touched = true;
    m_pending = bytes;
    if (const int error = writeAt(m_fd.get(), bytes.constData(), bytes.size(), m_written)) {
        // Cut short somewhere: the length the write left is the file's own.
        struct stat st {};
        if (::fstat(m_fd.get(), &st) == 0)
            tookOwnWrite(qint64(st.st_size));
        return failed(error);
    }
    m_pending.clear();
    m_written += bytes.size();
    m_hash.add(bytes);
    m_pieces.append(bytes);
    took(InPlaceStep::Piece);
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
    std::optional<WriteLease> fenced;
    if (!error)
        fence(fenced);
    // What the cut takes off must still be old, as before each write.
    if (!error)
        error = lastLook(m_written, m_oldSize);
    if (!error && m_plan->size > m_written) {
        m_touched = true; // also where nothing was appended: the cut writes
        error = truncateTo(m_fd.get(), m_written);
        m_cut = error == 0;
        if (m_cut)
            took(InPlaceStep::Cut);
        tookOwnWrite(m_written);
        if (m_cut)
            cutOffGrownZeros();
    } else if (!error) {
        m_cut = true; // no longer than the writes left it: nothing to cut
    }
    fenced.reset();
    // Another program's change found before the cut, where the file holds
    // just the new contents all the same (a touch, the same bytes, or a
    // write that one of this run's later pieces went over): written, and
    // that change named, as its write may be lost.
    bool changedDuring = false;
    if (error == kChangedMeanwhile && m_touched && holds(m_written, m_hash) == 0) {
        m_cut = true;
        error = 0;
        changedDuring = true;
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
        // What this run wrote is not there, though the change time is its
        // own: another program wrote right after one of its writes. That
        // program's write is not undone (see discard()). Where it wrote only
        // over this run's text, the file holds the new contents with it.
        if (const qint64 theirs = found == kNewFileChanged ? bytesWrittenOver() : 0; theirs > 0) {
            note(QStringLiteral("the file holds the new text whole but for %1 that another program wrote over it "
                                "while it was saved; its old contents stay as %2")
                     .arg(theirs == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(theirs),
                          copyPath()));
            m_copy.clear(); // stays, named
            m_done = true;
            m_fd.reset();
            return kChangedInSavedText;
        }
        discard();
        return found == kNewFileChanged ? kChangedMeanwhile : found;
    }
    found = since == kReplacedMeanwhile ? kReplacedAfterSave
        : changedDuring                 ? kChangedDuringSave
        : since == kChangedMeanwhile    ? kChangedAfterSave
                                        : 0;
    took(InPlaceStep::ReadBack);
    removeCopy();
    m_done = true;
    m_fd.reset();
    return found;
}

qint64 InPlaceReplacement::bytesWrittenOver() const
{
    struct stat st {};
    if (::fstat(m_fd.get(), &st) != 0 || qint64(st.st_size) != m_written)
        return 0;
    qint64 differ = 0;
    qint64 pos = 0;
    QByteArray piece;
    for (const QByteArray& mine : std::as_const(m_pieces)) {
        piece.resize(mine.size());
        if (readAt(m_fd.get(), piece.data(), mine.size(), pos) != mine.size())
            return 0;
        for (qsizetype i = 0; i < mine.size(); ++i)
            differ += piece[i] != mine[i];
        pos += mine.size();
    }
    return differ;
}

void InPlaceReplacement::cutOffGrownZeros()
{
    if (holds(m_written, m_hash) != kNewFileChanged)
        return;
    // Where the file first differs from what this run wrote.
    qint64 differs = -1;
    QByteArray piece;
    qint64 pos = 0;
    for (const QByteArray& mine : std::as_const(m_pieces)) {
        piece.resize(mine.size());
        if (readAt(m_fd.get(), piece.data(), mine.size(), pos) != mine.size())
            return;
        const auto at = std::mismatch(piece.cbegin(), piece.cend(), mine.cbegin()).first;
        if (at != piece.cend()) {
            differs = pos + (at - piece.cbegin());
            break;
        }
        pos += mine.size();
    }
    if (differs < 0)
        return;
    // From there on only zeros, and nothing done to the file since the cut.
    piece.resize(m_written - differs);
    struct stat st {};
    if (readAt(m_fd.get(), piece.data(), piece.size(), differs) != piece.size()
        || std::any_of(piece.cbegin(), piece.cend(), [](char c) { return c != 0; }) || ::fstat(m_fd.get(), &st) != 0
        || qint64(st.st_size) != m_written || !sameTime(st.st_ctim, m_plan->ctime))
        return;
    if (truncateTo(m_fd.get(), differs) == 0)
        tookOwnWrite(differs);
}

int InPlaceReplacement::putBack()
{
    std::optional<WriteLease> fenced;
    fence(fenced);
    // Only over this run's own writes, told by the contents: another
    // program's write right after one of ours takes that write's change time.
    const int own = unchanged() != 0 ? kChangedMeanwhile : holdsOwnWrites();
    if (own == kChangedMeanwhile || own == kNewFileChanged) {
        note(QStringLiteral("another program changed the file while it was written, so its old contents were not "
                            "put back: they stay as %1")
                 .arg(copyPath()));
        return kChangedMeanwhile;
    }
    if (own) {
        note(QStringLiteral("its old contents could not be put back (%1) and stay as %2")
                 .arg(reasonClause(own), copyPath()));
        return own;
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

int InPlaceReplacement::holdsOwnWrites() const
{
    struct stat st {};
    if (::fstat(m_fd.get(), &st) != 0)
        return errno;
    const qint64 size = qint64(st.st_size);
    ContentDigest written;
    if (size < m_written)
        return kNewFileChanged;
    if (const int error = digestFile(m_fd.get(), m_written, written))
        return error;
    if (!(written == m_hash))
        return kNewFileChanged;
    if (m_cut)
        return size == m_written ? 0 : kNewFileChanged;
    // A write that failed part way: as far as the file holds its bytes.
    qint64 pos = m_written;
    const qint64 pendingEnd = std::min(size, m_written + qint64(m_pending.size()));
    QByteArray piece(kPiece, Qt::Uninitialized);
    while (pos < pendingEnd) {
        const qint64 got = readAt(m_fd.get(), piece.data(), std::min(kPiece, pendingEnd - pos), pos);
        if (got <= 0)
            return got < 0 ? errno : kNewFileChanged;
        const char* expected = m_pending.constData() + (pos - m_written);
        const qint64 same =
            std::mismatch(piece.constData(), piece.constData() + got, expected).first - piece.constData();
        pos += same;
        if (same < got)
            break;
    }
    // Then the old contents.
    if (size != std::max(m_oldSize, pos))
        return kNewFileChanged;
    const int old = stillOld(pos, size);
    return old == kChangedMeanwhile ? kNewFileChanged : old;
}

int InPlaceReplacement::stillOld(qint64 from, qint64 to) const
{
    QByteArray piece(std::min(kPiece, std::max<qint64>(to - from, 0)), Qt::Uninitialized);
    QByteArray old(piece.size(), Qt::Uninitialized);
    for (qint64 pos = from; pos < to;) {
        const qint64 want = std::min(qint64(piece.size()), to - pos);
        const qint64 got = readAt(m_fd.get(), piece.data(), want, pos);
        if (got < 0)
            return errno;
        const qint64 had = readAt(m_copyFd.get(), old.data(), want, pos);
        if (had < 0)
            return errno;
        if (got != want || had != want || std::memcmp(piece.constData(), old.constData(), size_t(want)) != 0)
            return kChangedMeanwhile;
        pos += want;
    }
    return 0;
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

void InPlaceReplacement::took(InPlaceStep step) const
{
    if (const auto& act = stepSeam())
        act(step, m_target);
}

void setInPlaceWriteForTesting(std::function<int(const QString& path, qint64 written)> act)
{
    writeSeam() = std::move(act);
}

void setInPlaceLeaseRefusedForTesting(int error)
{
    leaseRefusedForTesting() = error;
}

void setInPlaceStepsForTesting(std::function<void(InPlaceStep step, const QString& path)> act)
{
    stepSeam() = std::move(act);
}

} // namespace fileio
