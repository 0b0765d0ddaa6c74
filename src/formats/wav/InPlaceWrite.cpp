#include "formats/wav/InPlaceWrite.h"

#include <sys/stat.h>

#include <cerrno>

namespace wav {
namespace {

std::function<WriteFault(const QString&, int)>& writeFailure()
{
    static std::function<WriteFault(const QString&, int)> failure;
    return failure;
}

// Whether the file holds what this write left in it and nothing another
// program put there: the length it left, the bytes it appended (a first part
// of them where the append was cut short), the fields it wrote (each byte its
// own or the old one: a write may stop part way, a put-back may have begun)
// and the old bytes of the fields it did not write. `written`: the patches
// written so far, from the first.
bool holdsOnlyThisWrite(int fd, const InPlaceEdit& edit, size_t written, bool appended)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    const qint64 length = qint64(st.st_size);
    if (length < edit.length || length > edit.length + (appended ? edit.appended.size() : 0))
        return false;
    QByteArray now(length - edit.length, '\0');
    if (fileio::readAt(fd, now.data(), now.size(), edit.length) != now.size() || now != edit.appended.left(now.size()))
        return false;
    for (size_t j = 0; j < edit.patches.size(); ++j) {
        const KeyPatch& p = edit.patches[j];
        now.resize(p.bytes.size());
        if (fileio::readAt(fd, now.data(), now.size(), p.pos) != now.size())
            return false;
        for (qsizetype k = 0; k < now.size(); ++k)
            if (now[k] != p.old[k] && !(j < written && now[k] == p.bytes[k]))
                return false;
    }
    return true;
}

// The positioned writes of one file, counted for the test seam.
class FieldWriter {
public:
    FieldWriter(int fd, const QString& path, int firstWrite = 0) : m_fd(fd), m_path(path), m_count(firstWrite) {}

    // 0 or the errno.
    int write(const QByteArray& bytes, qint64 pos)
    {
        if (const auto& failure = writeFailure()) {
            const WriteFault fault = failure(m_path, m_count++);
            if (fault.error) {
                const qint64 n = fault.written < 0 ? bytes.size() : qMin(fault.written, qint64(bytes.size()));
                fileio::writeAt(m_fd, bytes.constData(), n, pos);
                return fault.error;
            }
            if (fault.then) {
                const int error = fileio::writeAt(m_fd, bytes.constData(), bytes.size(), pos);
                fault.then();
                return error;
            }
        }
        return fileio::writeAt(m_fd, bytes.constData(), bytes.size(), pos);
    }

    // The first `patched` patches undone, then the file cut back to its old
    // length when anything may have been appended, and synced; each write
    // only while the file holds this write's bytes alone. The outcome, with
    // `reason` where the file was undone or could not be.
    WavWriteOutcome undo(const InPlaceEdit& edit, size_t patched, bool appended, const QString& reason)
    {
        bool putBack = true;
        for (size_t j = 0; j < patched; ++j) {
            if (!holdsOnlyThisWrite(m_fd, edit, patched, appended))
                return leftToAnotherProgram(edit, patched);
            putBack = write(edit.patches[j].old, edit.patches[j].pos) == 0 && putBack;
        }
        if (appended && !holdsOnlyThisWrite(m_fd, edit, patched, appended))
            return leftToAnotherProgram(edit, patched);
        const bool cut = !appended || fileio::truncateTo(m_fd, edit.length) == 0;
        const bool synced = fileio::syncWrittenFile(m_fd, m_path) == 0;
        if (!putBack || (!synced && patched > 0))
            return {WavWriteResult::PutBackFailed, reason};
        if (!cut || !synced)
            return {WavWriteResult::CutBackFailed, reason};
        return {WavWriteResult::WriteFailed, reason};
    }

private:
    // Another program changed the file after this write began: what it
    // wrote stays, and so may what this write put in.
    static WavWriteOutcome leftToAnotherProgram(const InPlaceEdit& edit, size_t patched)
    {
        const QString what = edit.key ? QStringLiteral("root key %1").arg(*edit.key)
                                      : QStringLiteral("the chunk this write added");
        return {patched > 0 ? WavWriteResult::PutBackFailed : WavWriteResult::CutBackFailed,
                QStringLiteral("another program changed the file meanwhile; it is left as that program left it "
                               "and may hold %1 from this write")
                    .arg(what)};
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
        WavWriteOutcome outcome = writeInPlace(m_fd.get(), m_path, m_edit);
        if (outcome.result == WavWriteResult::Done) {
            if (const int error = fileio::syncWrittenFile(m_fd.get(), m_path)) {
                // The put-back's writes are counted after the edit's, one each.
                FieldWriter writer(m_fd.get(), m_path, writeCount(m_edit));
                outcome = writer.undo(m_edit, m_edit.patches.size(), !m_edit.appended.isEmpty(),
                                      qt_error_string(error));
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
    if (appends) {
        if (WavWriteOutcome meanwhile = unchangedSincePlan(planned, fd); meanwhile.result != WavWriteResult::Done)
            return meanwhile;
        // The new bytes are on the disk before any size counts them. The
        // change time is taken before the sync, so that another program's
        // write while it waits still shows.
        int error = writer.write(edit.appended, edit.length);
        if (!error)
            error = planned.takeOwnWrite(fd, edit.length + edit.appended.size());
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
            error = planned.takeOwnWrite(fd, planned.size);
        if (error)
            return writer.undo(edit, i + 1, appends, qt_error_string(error));
    }
    return {};
}

WavWriteOutcome unchangedSincePlan(const fileio::PlannedFile& planned, int fd)
{
    int error = 0;
    switch (fileio::checkMeanwhile(planned, fd, error)) {
    case fileio::Meanwhile::Unchanged:
        return {};
    case fileio::Meanwhile::Replaced:
        return {WavWriteResult::WriteFailed, replacedMeanwhile()};
    case fileio::Meanwhile::Changed:
        return {WavWriteResult::WriteFailed, changedMeanwhile()};
    case fileio::Meanwhile::Failed:
        break;
    }
    return {WavWriteResult::WriteFailed, qt_error_string(error)};
}

std::unique_ptr<PendingWrite> inPlaceWrite(fileio::UniqueFd fd, const QString& path, InPlaceEdit edit)
{
    return std::make_unique<InPlaceSync>(std::move(fd), path, std::move(edit));
}

QString changedMeanwhile()
{
    return QStringLiteral("another program changed the file meanwhile");
}

QString replacedMeanwhile()
{
    return QStringLiteral("another program replaced the file meanwhile");
}

void setInPlaceWriteFailureForTesting(std::function<WriteFault(const QString& path, int write)> failure)
{
    writeFailure() = std::move(failure);
}

} // namespace wav
