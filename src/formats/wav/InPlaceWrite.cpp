#include "formats/wav/InPlaceWrite.h"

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

    // The first `count` patches undone and synced: whether all of it went.
    bool putBack(const std::vector<KeyPatch>& patches, size_t count)
    {
        bool ok = true;
        for (size_t j = 0; j < count; ++j)
            ok = write(patches[j].old, patches[j].pos) == 0 && ok;
        return fileio::syncData(m_fd) == 0 && ok;
    }

private:
    int m_fd;
    const QString& m_path;
    int m_count;
};

WavWriteOutcome failed(bool putBackWent, int error)
{
    return {putBackWent ? WavWriteResult::WriteFailed : WavWriteResult::PutBackFailed, qt_error_string(error)};
}

class PatchedFileSync : public PendingWrite {
public:
    PatchedFileSync(fileio::UniqueFd fd, const QString& path, std::vector<KeyPatch> patches)
        : m_fd(std::move(fd)), m_path(path), m_patches(std::move(patches))
    {
    }
    WavWriteOutcome complete() override
    {
        WavWriteOutcome outcome;
        if (const int error = fileio::syncWrittenFile(m_fd.get(), m_path)) {
            // The put-back's writes are counted after the patches', one each.
            FieldWriter writer(m_fd.get(), m_path, int(m_patches.size()));
            outcome = failed(writer.putBack(m_patches, m_patches.size()), error);
        }
        m_fd.reset();
        return outcome;
    }

private:
    fileio::UniqueFd m_fd;
    QString m_path;
    std::vector<KeyPatch> m_patches;
};

} // namespace

WavWriteOutcome writePatches(int fd, const QString& path, const std::vector<KeyPatch>& patches)
{
    FieldWriter writer(fd, path);
    for (size_t i = 0; i < patches.size(); ++i)
        if (const int error = writer.write(patches[i].bytes, patches[i].pos))
            return failed(writer.putBack(patches, i + 1), error);
    return {};
}

std::unique_ptr<PendingWrite> patchedFileSync(fileio::UniqueFd fd, const QString& path, std::vector<KeyPatch> patches)
{
    return std::make_unique<PatchedFileSync>(std::move(fd), path, std::move(patches));
}

void setInPlaceWriteFailureForTesting(std::function<WriteFault(const QString& path, int write)> failure)
{
    writeFailure() = std::move(failure);
}

} // namespace wav
