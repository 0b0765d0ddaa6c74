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
        }
        return fileio::writeAt(m_fd, bytes.constData(), bytes.size(), pos);
    }

    // The first `patched` patches undone, then the file cut back to its old
    // length when anything may have been appended, and synced.
    WavWriteResult undo(const InPlaceEdit& edit, size_t patched, bool appended)
    {
        bool putBack = true;
        for (size_t j = 0; j < patched; ++j)
            putBack = write(edit.patches[j].old, edit.patches[j].pos) == 0 && putBack;
        const bool cut = !appended || fileio::truncateTo(m_fd, edit.length) == 0;
        const bool synced = fileio::syncData(m_fd) == 0;
        if (!putBack || (!synced && patched > 0))
            return WavWriteResult::PutBackFailed;
        if (!cut || !synced)
            return WavWriteResult::CutBackFailed;
        return WavWriteResult::WriteFailed;
    }

private:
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
    InPlaceSync(fileio::UniqueFd fd, const QString& path, InPlaceEdit edit, bool written)
        : m_fd(std::move(fd)), m_path(path), m_edit(std::move(edit)), m_written(written)
    {
    }
    WavWriteOutcome complete() override
    {
        WavWriteOutcome outcome = m_written ? WavWriteOutcome{} : writeInPlace(m_fd.get(), m_path, m_edit);
        if (outcome.result == WavWriteResult::Done) {
            if (const int error = fileio::syncWrittenFile(m_fd.get(), m_path)) {
                // The put-back's writes are counted after the edit's, one each.
                FieldWriter writer(m_fd.get(), m_path, writeCount(m_edit));
                outcome = {writer.undo(m_edit, m_edit.patches.size(), !m_edit.appended.isEmpty()), qt_error_string(error)};
            }
        }
        m_fd.reset();
        return outcome;
    }

private:
    fileio::UniqueFd m_fd;
    QString m_path;
    InPlaceEdit m_edit;
    bool m_written; // all but the sync
};

} // namespace

WavWriteOutcome writeInPlace(int fd, const QString& path, const InPlaceEdit& edit)
{
    FieldWriter writer(fd, path);
    const bool appends = !edit.appended.isEmpty();
    if (appends) {
        // Bytes another program appended since the plan would be overwritten.
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return {WavWriteResult::WriteFailed, qt_error_string(errno)};
        if (qint64(st.st_size) != edit.length)
            return {WavWriteResult::WriteFailed, changedMeanwhile()};
        // The new bytes are on the disk before any size counts them.
        int error = writer.write(edit.appended, edit.length);
        if (!error)
            error = fileio::syncWrittenFile(fd, path);
        if (error)
            return {writer.undo(edit, 0, true), qt_error_string(error)};
    }
    for (size_t i = 0; i < edit.patches.size(); ++i)
        if (const int error = writer.write(edit.patches[i].bytes, edit.patches[i].pos))
            return {writer.undo(edit, i + 1, appends), qt_error_string(error)};
    return {};
}

std::unique_ptr<PendingWrite> inPlaceSync(fileio::UniqueFd fd, const QString& path, InPlaceEdit edit)
{
    return std::make_unique<InPlaceSync>(std::move(fd), path, std::move(edit), true);
}

std::unique_ptr<PendingWrite> inPlaceWrite(fileio::UniqueFd fd, const QString& path, InPlaceEdit edit)
{
    return std::make_unique<InPlaceSync>(std::move(fd), path, std::move(edit), false);
}

QString changedMeanwhile()
{
    return QStringLiteral("another program changed the file meanwhile");
}

void setInPlaceWriteFailureForTesting(std::function<WriteFault(const QString& path, int write)> failure)
{
    writeFailure() = std::move(failure);
}

} // namespace wav
