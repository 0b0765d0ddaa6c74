#include "formats/wav/InPlaceWrite.h"

#include "fileio/FileMetadata.h"
#include "fileio/Reasons.h"
#include "fileio/WriteLease.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace wav {
namespace {

std::function<WriteFault(const QString&, int)>& writeFailure()
{
    static std::function<WriteFault(const QString&, int)> failure;
    return failure;
}

std::function<CutFault(const QString&)>& cutFault()
{
    static std::function<CutFault(const QString&)> fault;
    return fault;
}

// How a cut-back of this write's appended bytes went.
enum class CutBack {
    Cut,
    Failed,  // the system refused the cut
    Changed, // the file does not hold this write's bytes alone, or ends elsewhere
    Shared,  // another program has the file open: it may append at any moment
    Unfenced, // no lease: another program may append between the last look and the cut
};
struct Cut {
    CutBack how = CutBack::Cut;
    int error = 0; // of Failed, and the lease's refusal of Unfenced
};

// Bytes written behind the file's last byte: where the first went (-1: none
// went), how many went, and 0 or the errno of the failure.
struct Appended {
    qint64 at = -1;
    qint64 count = 0;
    int error = 0;
};

// One write at the file's end through O_APPEND, set on the descriptor for
// this write alone: the kernel puts the bytes where the end is as they go.
// It is cleared before anything else is written, since a positioned write
// with it set appends too; a failure to clear it goes to `clearError`.
ssize_t writeAtEnd(int fd, const char* bytes, qint64 n, int& clearError)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_APPEND) != 0)
        return -1;
    ssize_t done;
    do
        done = ::write(fd, bytes, size_t(n));
    while (done < 0 && errno == EINTR);
    const int writeError = errno;
    if (::fcntl(fd, F_SETFL, flags) != 0)
        clearError = errno;
    errno = writeError;
    return done;
}

// n bytes behind the file's last byte, wherever it is when they go: another
// program's bytes appended since the last check are never written over.
// Where the system knows no append flag for one write (`refused` stands in
// for it in tests), the descriptor appends for the write. `before` runs
// right before the bytes are written.
Appended appendBytes(int fd, const char* bytes, qint64 n, int refused, const std::function<void()>& before)
{
    Appended out;
    if (n <= 0)
        return out;
    ssize_t done = -1;
    if (before)
        before();
    if (refused) {
        errno = refused;
    } else {
        struct iovec piece {const_cast<char*>(bytes), size_t(n)};
        // At the descriptor's own position (-1), which the write then leaves behind its last byte.
        do
            done = ::pwritev2(fd, &piece, 1, -1, RWF_APPEND);
        while (done < 0 && errno == EINTR);
    }
    int clearError = 0;
    if (done < 0 && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS))
        done = writeAtEnd(fd, bytes, n, clearError);
    if (done <= 0) {
        out.error = done < 0 ? errno : (clearError ? clearError : EIO);
        return out;
    }
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end < 0) {
        out.error = errno;
        return out;
    }
    out.at = qint64(end) - done;
    out.count = done;
    if (clearError) {
        out.error = clearError;
        return out;
    }
    // The rest of a short write goes right behind its first part.
    out.error = fileio::writeAt(fd, bytes + done, n - done, out.at + done);
    if (!out.error)
        out.count = n;
    return out;
}

// The writes of one file, counted for the test seam.
class FieldWriter {
public:
    FieldWriter(int fd, const QString& path, int firstWrite = 0) : m_fd(fd), m_path(path), m_count(firstWrite) {}

    // 0 or the errno.
    int write(const QByteArray& bytes, qint64 pos)
    {
        return act(bytes, [&](qint64 n, int, const std::function<void()>& before) {
            if (before)
                before();
            return fileio::writeAt(m_fd, bytes.constData(), n, pos);
        });
    }

    // The bytes behind the file's last byte.
    Appended append(const QByteArray& bytes)
    {
        Appended appended;
        appended.error = act(bytes, [&](qint64 n, int refused, const std::function<void()>& before) {
            appended = appendBytes(m_fd, bytes.constData(), n, refused, before);
            return appended.error;
        });
        return appended;
    }

    // The first `patched` patches undone, then the file cut back to its old
    // length when anything may have been appended, and synced; each write
    // only while the file holds this write's bytes alone. The outcome, with
    // `reason` where the file was undone or could not be.
    WavWriteOutcome undo(const InPlaceEdit& edit, size_t patched, bool appended, const QString& reason)
    {
        const InPlaceProgress progress{patched, appended, true};
        bool putBack = true;
        for (size_t j = 0; j < patched; ++j) {
            if (!holdsOnlyThisWrite(m_fd, edit, progress))
                return leftToAnotherProgram(edit, progress);
            putBack = write(edit.patches[j].old, edit.patches[j].pos) == 0 && putBack;
        }
        if (appended && !holdsOnlyThisWrite(m_fd, edit, progress))
            return leftToAnotherProgram(edit, progress);
        Cut cut;
        if (appended) {
            cut = cutBack(edit.length, [&]() -> std::optional<qint64> {
                qint64 end = 0;
                if (!holdsOnlyThisWrite(m_fd, edit, progress, &end))
                    return std::nullopt;
                return end;
            });
        }
        if (cut.how == CutBack::Changed)
            return leftToAnotherProgram(edit, progress);
        // What stays of this write where the file is not cut back.
        QString left;
        if (cut.how == CutBack::Shared || cut.how == CutBack::Failed || cut.how == CutBack::Unfenced) {
            left = cut.how == CutBack::Shared ? QStringLiteral("; another program has the file open and may be "
                                                               "writing to it, so it is not cut back")
                : cut.how == CutBack::Unfenced
                ? QStringLiteral("; the system grants no lease that would keep other programs from writing to it "
                                 "meanwhile (%1), so it is not cut back")
                      .arg(qt_error_string(cut.error))
                : QStringLiteral("; it could not be cut back (%1)").arg(qt_error_string(cut.error));
            const QString mine = thisWriteIn(m_fd, edit, progress, edit.length);
            if (!mine.isEmpty())
                left += QStringLiteral(": this write left in it ") + mine;
        }
        const bool synced = fileio::syncWrittenFile(m_fd, m_path) == 0;
        if (!putBack || (!synced && patched > 0))
            return {WavWriteResult::PutBackFailed, reason + left};
        if (!left.isEmpty() || !synced)
            return {WavWriteResult::CutBackFailed, reason + left};
        return {WavWriteResult::WriteFailed, reason};
    }

    // Another program changed the file after this write began: what it
    // wrote stays, and so may what this write put in.
    WavWriteOutcome leftToAnotherProgram(const InPlaceEdit& edit, const InPlaceProgress& progress,
                                         qint64 appendedAt = -1) const
    {
        return {WavWriteResult::ChangedMeanwhile,
                leftWithAnotherProgram(m_fd, edit, progress, appendedAt < 0 ? edit.length : appendedAt)};
    }

    // The appended bytes went in at `a.at`, not where the plan put them:
    // another program moved the file's end after the last check. They are
    // cut off again while nothing follows them and they are as written.
    WavWriteOutcome misplaced(const InPlaceEdit& edit, const Appended& a)
    {
        const auto mine = [&]() -> std::optional<qint64> {
            QByteArray there(a.count, Qt::Uninitialized);
            if (fileio::readAt(m_fd, there.data(), a.count, a.at) != a.count || there != edit.appended.left(a.count))
                return std::nullopt;
            return a.at + a.count;
        };
        if (mine() && cutBack(a.at, mine).how == CutBack::Cut && fileio::syncWrittenFile(m_fd, m_path) == 0)
            return {WavWriteResult::WriteFailed, changedMeanwhile()};
        return leftToAnotherProgram(edit, {0, true, true}, a.at);
    }

    // The file cut back to `length`, the bytes behind it this write's alone:
    // `mine` says where they end while the file holds them and no other
    // change (nullopt: it does not). It is asked again under the lease, and
    // the file's length is looked at once more right before the cut. Only
    // under the lease: without one, a write another program makes between
    // that look and the cut would be cut away, so nothing is cut (Unfenced).
    template <typename Mine>
    Cut cutBack(qint64 length, Mine mine)
    {
        CutFault fault;
        if (const auto& cut = cutFault())
            fault = cut(m_path);
        if (fault.before)
            fault.before();
        // No other program writes into the file while it is cut back.
        const fileio::WriteLease lease(m_fd, fault.leaseRefused);
        if (fault.leased)
            fault.leased();
        const std::optional<qint64> end = mine();
        if (!end)
            return {CutBack::Changed};
        if (*end == length)
            return {}; // nothing of this write is in the file
        if (lease.sharedWithAnother())
            return {CutBack::Shared};
        if (lease.refusal())
            return {CutBack::Unfenced, lease.refusal()};
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || qint64(st.st_size) != *end)
            return {CutBack::Changed};
        if (const int error = fileio::truncateTo(m_fd, length))
            return {CutBack::Failed, error};
        return {};
    }

private:
    // One write made by `write(n, refused, before)` (0 or the errno), through
    // the test seam; `before` runs right before the call that writes.
    template <typename Write>
    int act(const QByteArray& bytes, Write write)
    {
        WriteFault fault;
        if (const auto& failure = writeFailure())
            fault = failure(m_path, m_count++);
        if (fault.error) {
            write(fault.written < 0 ? bytes.size() : qMin(fault.written, qint64(bytes.size())), fault.appendRefused,
                  fault.before);
            return fault.error;
        }
        const int error = write(bytes.size(), fault.appendRefused, fault.before);
        if (fault.then)
            fault.then();
        return error;
    }

    int m_fd;
    const QString& m_path;
    int m_count;
};

// The writes of an edit, one per appended block and per patch.
int writeCount(const InPlaceEdit& edit)
{
    return int(edit.patches.size()) + (edit.appended.isEmpty() ? 0 : 1);
}

class InPlaceSync : public PendingWrite {
public:
    InPlaceSync(fileio::UniqueFd fd, const QString& path, InPlaceEdit edit)
        : m_fd(std::move(fd)), m_path(path), m_edit(std::move(edit))
    {
    }
    WavWriteOutcome complete() override
    {
        // Every write takes them off, root's too; read once, before the first.
        const std::optional<QByteArray> capabilities = fileio::capabilitiesOf(m_fd.get());
        WavWriteOutcome outcome = writeInPlace(m_fd.get(), m_path, m_edit);
        // The put-back's writes are counted after the edit's, one each.
        FieldWriter writer(m_fd.get(), m_path, writeCount(m_edit));
        // The change time the last write left: what the writes took is given
        // back only while no other program changed the file since.
        struct stat written {};
        const bool giveBack = outcome.result == WavWriteResult::Done
            && (capabilities || (m_edit.planned.mode & (S_ISUID | S_ISGID))) && ::fstat(m_fd.get(), &written) == 0;
        if (outcome.result == WavWriteResult::Done) {
            if (const int error = fileio::syncWrittenFile(m_fd.get(), m_path))
                outcome = writer.undo(m_edit, m_edit.patches.size(), !m_edit.appended.isEmpty(),
                                      qt_error_string(error));
            else if (!holdsThisWrite(m_fd.get(), m_edit))
                outcome = writer.leftToAnotherProgram(m_edit, {m_edit.patches.size(), !m_edit.appended.isEmpty(), true});
            else if (int error = 0; fileio::checkPath(m_edit.planned, error) != fileio::Meanwhile::Unchanged)
                // The file that holds the write is no longer the one at its path.
                outcome = writer.undo(m_edit, m_edit.patches.size(), !m_edit.appended.isEmpty(),
                                      error ? qt_error_string(error) : replacedMeanwhile());
            else if (struct stat now {}; giveBack && ::fstat(m_fd.get(), &now) == 0 && fileio::sameState(now, written)) {
                bool changed = false;
                outcome.notKept = fileio::putBackWhatWritesTook(m_fd.get(), m_edit.planned.mode, capabilities, changed);
            }
        }
        m_fd.reset();
        return outcome;
    }

private:
    fileio::UniqueFd m_fd;
    QString m_path;
    InPlaceEdit m_edit;
};

} // namespace

WavWriteOutcome writeInPlace(int fd, const QString& path, const InPlaceEdit& edit)
{
    FieldWriter writer(fd, path);
    fileio::PlannedFile planned = edit.planned;
    const bool appends = !edit.appended.isEmpty();
    // What this write changed so far is undone where the file turns out to
    // have been changed or replaced by another program meanwhile.
    const auto undoneFor = [&](WavWriteOutcome meanwhile, size_t patched) {
        return patched > 0 || appends ? writer.undo(edit, patched, appends, meanwhile.reason) : meanwhile;
    };
    // After each of this write's own writes, the change time the file has is
    // the baseline of the next check, but only once the file is seen to
    // hold this write's bytes and no other change: it is taken first, so
    // that another program's write just before it shows in the bytes, and
    // one just after it in the change time.
    const auto takeOwnWrite = [&](qint64 length, size_t written) {
        if (const int error = planned.takeOwnWrite(fd, length))
            return error;
        return holdsOnlyThisWrite(fd, edit, {written, appends, false}) ? 0 : -1;
    };
    if (appends) {
        if (WavWriteOutcome meanwhile = unchangedSincePlan(planned, fd); meanwhile.result != WavWriteResult::Done)
            return meanwhile;
        // The new bytes are on the disk before any size counts them.
        const Appended appended = writer.append(edit.appended);
        if (appended.at >= 0 && appended.at != edit.length)
            return writer.misplaced(edit, appended);
        int error = appended.error;
        if (!error)
            error = takeOwnWrite(edit.length + edit.appended.size(), 0);
        if (error < 0)
            return undoneFor({WavWriteResult::WriteFailed, changedMeanwhile()}, 0);
        if (!error)
            error = fileio::syncWrittenFile(fd, path);
        if (error)
            return writer.undo(edit, 0, true, qt_error_string(error));
    }
    for (size_t i = 0; i < edit.patches.size(); ++i) {
        if (WavWriteOutcome meanwhile = unchangedSincePlan(planned, fd); meanwhile.result != WavWriteResult::Done)
            return undoneFor(std::move(meanwhile), i);
        int error = writer.write(edit.patches[i].bytes, edit.patches[i].pos);
        // A patch keeps the length: only the change time is its own write's.
        if (!error && i + 1 < edit.patches.size())
            error = takeOwnWrite(planned.size, i + 1);
        if (error < 0)
            return undoneFor({WavWriteResult::WriteFailed, changedMeanwhile()}, i + 1);
        if (error)
            return writer.undo(edit, i + 1, appends, qt_error_string(error));
    }
    return {};
}

WavWriteOutcome unchangedSincePlan(const fileio::PlannedFile& planned, int fd)
{
    int error = 0;
    const fileio::Meanwhile found = fileio::checkMeanwhile(planned, fd, error);
    if (const int why = fileio::meanwhileReason(found, error))
        return {WavWriteResult::WriteFailed, fileio::reasonClause(why)};
    return {};
}

std::unique_ptr<PendingWrite> inPlaceWrite(fileio::UniqueFd fd, const QString& path, InPlaceEdit edit)
{
    return std::make_unique<InPlaceSync>(std::move(fd), path, std::move(edit));
}

QString changedMeanwhile()
{
    return fileio::reasonClause(fileio::kChangedMeanwhile);
}

QString replacedMeanwhile()
{
    return fileio::reasonClause(fileio::kReplacedMeanwhile);
}

void setInPlaceWriteFailureForTesting(std::function<WriteFault(const QString& path, int write)> failure)
{
    writeFailure() = std::move(failure);
}

void setCutBackForTesting(std::function<CutFault(const QString& path)> fault)
{
    cutFault() = std::move(fault);
}

} // namespace wav
