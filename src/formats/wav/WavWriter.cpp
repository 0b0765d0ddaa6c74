#include "formats/wav/WavWriter.h"

#include "fileio/FileId.h"
#include "fileio/FileIo.h"
#include "fileio/Folder.h"
#include "fileio/PlannedFile.h"
#include "fileio/Reasons.h"
#include "fileio/ReplacementFile.h"
#include "formats/wav/ByteReader.h"
#include "formats/wav/EditLock.h"
#include "formats/wav/InPlaceWrite.h"
#include "formats/wav/PendingSyncs.h"
#include "formats/wav/WavEdit.h"
#include "formats/wav/WavFiles.h"

#include <QFile>
#include <QIODevice>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace wav {
namespace {

class DeviceSink : public WavSink {
public:
    explicit DeviceSink(QIODevice& out) : m_out(out) {}
    bool put(const char* bytes, qint64 n) override
    {
        return fileio::writeFully(m_out, QByteArray::fromRawData(bytes, n));
    }

private:
    QIODevice& m_out;
};

// Writes into a new file one after the other from its start, gathered
// into large writes; keeps the errno of a failure.
class FileSink : public WavSink {
public:
    explicit FileSink(fileio::ReplacementFile& file) : m_file(file) {}
    bool put(const char* bytes, qint64 n) override
    {
        m_buffer.append(bytes, n);
        return m_buffer.size() < kGather || flush();
    }
    bool flush()
    {
        if (!m_error)
            m_error = m_file.append(m_buffer);
        m_buffer.clear();
        return m_error == 0;
    }
    int error() const { return m_error; }

private:
    static constexpr qint64 kGather = 1 << 20;
    fileio::ReplacementFile& m_file;
    QByteArray m_buffer;
    int m_error = 0;
};

WavWriteResult editDevice(QIODevice& in, QIODevice& out, const WavEditRequest& request)
{
    const ByteReader r(in);
    const WavEditPlan plan = planWavEdit(r, request);
    if (plan.status != WavWriteResult::Done)
        return plan.status;
    DeviceSink sink(out);
    return writeWavEdit(r, plan, sink);
}

WavWriteOutcome refused(WavWriteResult why, int error = 0)
{
    return {why, error ? fileio::reasonClause(error) : QString()};
}

bool tooManyOpen(int error)
{
    return error == EMFILE || error == ENFILE;
}

// Calls `attempt` (0, or the errno of its failure) once more after the files
// that `syncs` holds are closed, when the open-file limit refused it.
template <typename Attempt>
int withRoom(PendingSyncs* syncs, Attempt attempt)
{
    const int error = attempt();
    if (!tooManyOpen(error) || !syncs || !syncs->holdsFiles())
        return error;
    syncs->drain();
    return attempt();
}

// A file open for a write, its device, inode and size taken from the
// descriptor, and its entry in the folder it was opened in, held open; or
// why it cannot be written.
struct OpenedWav {
    fileio::UniqueFd fd;
    struct stat st {};
    std::shared_ptr<const fileio::Folder> folder;
    QByteArray name;
    bool locked = false; // read only, so that a malformed file is named as such
    WavWriteOutcome refusal;
};

bool missingFile(int error)
{
    return error == ENOENT || error == ENOTDIR || error == EISDIR || error == ELOOP || error == ENAMETOOLONG
        || error == ENXIO || error == ENODEV || error == fileio::kNotARegularFile;
}

// A refusal on the way to the file (its folder, a link): no file, one the
// rule for links keeps this write from, or the system's reason.
WavWriteOutcome pathRefused(int error)
{
    if (missingFile(error))
        return refused(WavWriteResult::NoFile);
    return {error == fileio::kLinkNotFollowed ? WavWriteResult::WriteFailed : WavWriteResult::ReadFailed,
            fileio::reasonClause(error)};
}

int openFolderOf(const QByteArray& path, std::shared_ptr<const fileio::Folder>& folder, PendingSyncs* syncs)
{
    return withRoom(syncs, [&] {
        return syncs ? syncs->folders().open(path, folder) : fileio::openFolder(path, folder);
    });
}

// Only a regular file is opened (fileio::openFile). The file is opened in
// its folder, held open: every link on the way, a link to the file itself
// among them, is followed once, by the one rule for links, and the folder
// the chain ends in is then held. The entry is opened as it was reached,
// never through a link put there since.
OpenedWav openForWrite(const QByteArray& native, PendingSyncs* syncs)
{
    OpenedWav f;
    fileio::PathParts parts = fileio::splitPath(native);
    fileio::Entry entry{nullptr, std::move(parts.name)};
    if (const int error = openFolderOf(parts.folder, entry.folder, syncs)) {
        f.refusal = pathRefused(error);
        return f;
    }
    const auto openAs = [&](int mode) {
        return withRoom(syncs, [&] {
            int error = 0;
            f.fd = fileio::openFile(entry.folder->fd.get(), entry.name.constData(), mode | O_NOFOLLOW, f.st, error);
            return error;
        });
    };
    int error = openAs(O_RDWR);
    if (error == ELOOP) { // a link, looked at only where it is met
        if (const int refusal = withRoom(syncs, [&] { return fileio::followLinks(entry); })) {
            f.refusal = pathRefused(refusal);
            return f;
        }
        error = openAs(O_RDWR);
    }
    f.folder = entry.folder;
    f.name = entry.name;
    if (error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY) {
        f.locked = true;
        error = openAs(O_RDONLY);
        if (error == EACCES || error == EPERM) {
            // A folder this user may not enter says so, not that the file is read-only.
            f.refusal = ::faccessat(entry.folder->fd.get(), ".", X_OK, AT_EACCESS) != 0 ? pathRefused(errno)
                                                                                       : refused(WavWriteResult::Locked);
            return f;
        }
    }
    if (error == fileio::kLeasedByAnother)
        f.refusal = refused(WavWriteResult::WriteFailed, error);
    else if (error)
        f.refusal = missingFile(error) ? refused(WavWriteResult::NoFile) : refused(WavWriteResult::ReadFailed, error);
    else if (isMarkedReadOnly(f.st.st_mode))
        f.locked = true;
    return f;
}

bool inMyGroups(gid_t group)
{
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(std::max(count, 0)));
    const int got = count > 0 ? ::getgroups(count, groups.data()) : 0;
    const auto end = groups.begin() + std::max(got, 0);
    return std::find(groups.begin(), end, group) != end;
}

// Whether the system's refusal of a new file means that no new file can
// stand in for the old one here: what it must keep of the old one (owner,
// group, attributes) or the folder's entry is not this user's to give.
bool refusesNewFile(int error)
{
    return error == EPERM || error == EACCES || error == ENOTSUP;
}

// Why no new file could stand in for `st` in `folder`, once the system
// refused one with `error`: the likeliest cause this user can act on.
QString whyNoNewFile(const struct stat& st, const fileio::Folder& folder, int error)
{
    const uid_t me = ::geteuid();
    if (me != 0 && st.st_uid != me)
        return QStringLiteral("it belongs to another user");
    if (me != 0 && !inMyGroups(st.st_gid))
        return QStringLiteral("its group is not one of yours");
    if (::faccessat(folder.fd.get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("its folder is not writable");
    if (me != 0 && (st.st_mode & (S_ISUID | ((st.st_mode & S_IXGRP) ? S_ISGID : 0))))
        return QStringLiteral("a write of this user's would clear its set-user-ID and set-group-ID bits");
    return QStringLiteral("a new file could not take its place (%1)").arg(qt_error_string(error));
}

// The fields' old bytes read, for an in-place write of `plan` to put back,
// and the header the file holds once written, for the last read to find:
// Done, or why not.
WavWriteOutcome inPlaceEditOf(const ByteReader& r, WavEditPlan& plan, const fileio::PlannedFile& planned,
                              InPlaceEdit& edit)
{
    edit = {r.size(), planned, std::move(plan.appended), std::move(plan.patches), {}, std::move(plan.walk),
            plan.walkEnd};
    auto header = r.bytes(0, 12);
    if (!header)
        return refused(WavWriteResult::ReadFailed, r.lastError());
    edit.header = std::move(*header);
    for (KeyPatch& p : edit.patches) {
        auto old = r.bytes(p.pos, p.bytes.size());
        if (!old)
            return refused(WavWriteResult::ReadFailed, r.lastError());
        p.old = std::move(*old);
        if (p.field == KeyPatch::RiffSize)
            edit.header.replace(4, 4, p.bytes);
    }
    return {};
}

// A write through a new file, made whole as its last step: the old file is
// read, the new one written beside it, synced and renamed over it. The walk
// only reads the header and plans. Where no new file can stand in for the
// old one (the one rule: it has other hard links, or the system refuses the
// new file what it must keep), the rest of the change (`rest`) is written
// in place and the outcome's note says why.
class Replacement : public PendingWrite {
public:
    Replacement(fileio::UniqueFd source, const struct stat& st, fileio::PlannedFile planned, WavEditPlan plan,
                const QString& path, std::optional<InPlaceEdit> rest, WavWriteOutcome restRefusal)
        : m_source(std::move(source))
        , m_st(st)
        , m_planned(std::move(planned))
        , m_plan(std::move(plan))
        , m_path(path)
        , m_rest(std::move(rest))
        , m_restRefusal(std::move(restRefusal))
    {
    }
    WavWriteOutcome complete() override
    {
        WavWriteOutcome outcome = write();
        m_source.reset();
        return outcome;
    }

private:
    WavWriteOutcome write()
    {
        if (WavWriteOutcome meanwhile = unchangedSincePlan(m_planned, m_source.get());
            meanwhile.result != WavWriteResult::Done)
            return meanwhile;
        if (m_st.st_nlink > 1)
            return inPlace(QStringLiteral("it has other hard links"));
        // The new file replaces what the plan read, in the folder it read it
        // from, wherever that folder is now.
        fileio::ReplacementFile file;
        if (const int error = file.create(m_planned.folder, m_planned.name, m_source.get()))
            return refusesNewFile(error) ? inPlace(whyNoNewFile(m_st, *m_planned.folder, error))
                                         : refused(WavWriteResult::WriteFailed, error);
        // Locked as the old one is, so that another run that meets it at the
        // path once it is there leaves it until this run keeps or undoes
        // the exchange.
        if (WavWriteOutcome held = lockForEdit(file.fd()); held.result != WavWriteResult::Done) {
            file.discard();
            return held;
        }
        // A failure after the new file is made removes it, or names it.
        const auto failed = [&](WavWriteResult why, int error) {
            file.discard();
            if (error >= 0)
                return WavWriteOutcome{why, error ? file.reason(error) : file.leftBehind()};
            // Ours, as a clause of the list, like every other reason there.
            const QString left = file.leftBehind();
            return WavWriteOutcome{why, fileio::reasonClause(error) + (left.isEmpty() ? QString() : QStringLiteral("; ") + left)};
        };
        FileSink sink(file);
        const ByteReader source(m_source.get(), m_planned.size);
        WavWriteResult written = writeWavEdit(source, m_plan, sink);
        if (written == WavWriteResult::Done && !sink.flush())
            written = WavWriteResult::WriteFailed;
        if (written == WavWriteResult::WriteFailed)
            return failed(written, sink.error());
        if (written != WavWriteResult::Done)
            return failed(written, written == WavWriteResult::ReadFailed ? source.lastError() : 0);
        if (const int error = file.sync(m_path))
            return failed(WavWriteResult::WriteFailed, error);
        // What another program wrote into the old file since the plan would
        // be lost with it, and a file renamed over the path would be lost;
        // what it does to the new file once that holds the path stays.
        if (const int error = file.renameOver(m_planned, m_source.get()))
            return failed(fileio::isAfterSave(error) ? WavWriteResult::ChangedMeanwhile : WavWriteResult::WriteFailed,
                          error);
        WavWriteOutcome done;
        done.note = file.leftBehind();
        return done;
    }

    // The change without the new order, written in place, noted with why.
    WavWriteOutcome inPlace(const QString& why)
    {
        if (m_restRefusal.result != WavWriteResult::Done)
            return m_restRefusal;
        if (!m_rest)
            return {WavWriteResult::WriteFailed, why};
        WavWriteOutcome outcome = inPlaceWrite(std::move(m_source), m_path, std::move(*m_rest))->complete();
        if (outcome.result == WavWriteResult::Done)
            outcome.note = why;
        return outcome;
    }

    fileio::UniqueFd m_source;
    struct stat m_st; // the source as it was opened
    fileio::PlannedFile m_planned;
    WavEditPlan m_plan;
    QString m_path;
    std::optional<InPlaceEdit> m_rest;
    WavWriteOutcome m_restRefusal;
};

// Whether the file `fd`, read as it stands, already holds all that
// `request` would write: where another program's lock keeps this run from
// writing, nothing was to be written.
bool holdsAlready(int fd, const WavEditRequest& request)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    const ByteReader r(fd, qint64(st.st_size));
    const WavEditPlan plan = planWavEdit(r, request);
    if (plan.status != WavWriteResult::Done || !plan.inPlace || !plan.appended.isEmpty())
        return false;
    for (const KeyPatch& p : plan.patches)
        if (const auto there = r.bytes(p.pos, p.bytes.size()); !there || *there != p.bytes)
            return false;
    return true;
}

WavWriteOutcome lastStep(std::unique_ptr<PendingWrite> write, PendingSyncs* syncs, size_t index)
{
    if (!syncs)
        return write->complete();
    syncs->add(index, std::move(write));
    return {};
}

// An in-place write, its final sync in the last step.
WavWriteOutcome writeInPlaceStep(fileio::UniqueFd fd, const QString& path, InPlaceEdit edit, PendingSyncs* syncs,
                                 size_t index)
{
    if (edit.patches.empty() && edit.appended.isEmpty())
        return {};
    // The writes, their checks and syncs are all the last step: they run
    // beside the walk, which only plans.
    return lastStep(inPlaceWrite(std::move(fd), path, std::move(edit)), syncs, index);
}

} // namespace

WavWriteResult appendDefaultSmpl(QIODevice& in, QIODevice& out)
{
    WavEditRequest request;
    request.smpl = WavEditRequest::Smpl::Append;
    return editDevice(in, out, request);
}

WavWriteResult reorderChunks(QIODevice& in, QIODevice& out, bool smplBeforeData)
{
    WavEditRequest request;
    request.reorderSmplBeforeData = smplBeforeData;
    return editDevice(in, out, request);
}

WavWriteResult writeRootKey(QIODevice& in, QIODevice& out, qint64 key)
{
    WavEditRequest request;
    request.key = key;
    return editDevice(in, out, request);
}

WavWriteOutcome editWavFile(const QString& path, const WavEditRequest& request, PendingSyncs* syncs, size_t index)
{
    if (path.isEmpty())
        return refused(WavWriteResult::NoFile);
    const QByteArray native = QFile::encodeName(path);
    OpenedWav f = openForWrite(native, syncs);
    if (f.refusal.result == WavWriteResult::Done && syncs && syncs->beforeWrite(fileio::FileId::of(f.st))) {
        // The syncs waited for may have renamed a new file into place: the
        // one opened now is the one later paths must be told apart from.
        const fileio::FileId waited = fileio::FileId::of(f.st);
        f = openForWrite(native, syncs);
        if (f.refusal.result == WavWriteResult::Done && fileio::FileId::of(f.st) != waited)
            syncs->beforeWrite(fileio::FileId::of(f.st));
    }
    if (f.refusal.result != WavWriteResult::Done)
        return f.refusal;
    // Held from before the plan's read until the last step closes the file:
    // no other run changes it in between. The plan starts from the file as
    // the lock found it, which a run that held it may have changed since the open.
    if (!f.locked) {
        if (WavWriteOutcome held = lockForEdit(f.fd.get()); held.result != WavWriteResult::Done)
            return holdsAlready(f.fd.get(), request) ? WavWriteOutcome{} : held;
        if (::fstat(f.fd.get(), &f.st) != 0)
            return refused(WavWriteResult::ReadFailed, errno);
    }

    const ByteReader r(f.fd.get(), qint64(f.st.st_size));
    const auto refusedPlan = [&](WavWriteResult why) {
        return refused(why, why == WavWriteResult::ReadFailed ? r.lastError() : 0);
    };
    WavEditPlan plan = planWavEdit(r, request);
    if (plan.status != WavWriteResult::Done)
        return refusedPlan(plan.status);
    if (f.locked)
        return refused(WavWriteResult::Locked);
    if (plan.inPlace && plan.patches.empty() && plan.appended.isEmpty())
        return {};
    // Every later check, and a new file's rename, are about the file the plan read.
    const fileio::PlannedFile planned = fileio::PlannedFile::of(std::move(f.folder), std::move(f.name), f.st);
    InPlaceEdit edit;
    if (plan.inPlace) {
        if (WavWriteOutcome read = inPlaceEditOf(r, plan, planned, edit);
            read.result != WavWriteResult::Done)
            return read;
        return writeInPlaceStep(std::move(f.fd), path, std::move(edit), syncs, index);
    }

    // The rest of the change, for where no new file can stand in for the old one.
    WavEditRequest unordered = request;
    unordered.reorderSmplBeforeData.reset();
    WavEditPlan rest = planWavEdit(r, unordered);
    WavWriteOutcome restRefusal;
    std::optional<InPlaceEdit> restEdit;
    if (rest.status != WavWriteResult::Done) {
        restRefusal = refusedPlan(rest.status);
    } else if (!rest.patches.empty() || !rest.appended.isEmpty()) {
        restRefusal = inPlaceEditOf(r, rest, planned, edit);
        if (restRefusal.result == WavWriteResult::Done)
            restEdit = std::move(edit);
    }
    return lastStep(std::make_unique<Replacement>(std::move(f.fd), f.st, planned, std::move(plan), path,
                                                  std::move(restEdit), std::move(restRefusal)),
                    syncs, index);
}

} // namespace wav

namespace {

WavWriteResult editFile(const QString& path, const wav::WavEditRequest& request, QString* reason)
{
    const WavWriteOutcome outcome = wav::editWavFile(path, request);
    if (const QString why = outcome.why(); reason && !why.isEmpty())
        *reason = why;
    return outcome.result;
}

} // namespace

WavWriteResult AddSMPLDummyHeaderToFile(const QString& path, QString* reason)
{
    wav::WavEditRequest request;
    request.smpl = wav::WavEditRequest::Smpl::Append;
    return editFile(path, request, reason);
}

WavWriteResult WAVHeaderRichtigeReihenfolgeBringen(const QString& path, bool smplBeforeData, QString* reason)
{
    wav::WavEditRequest request;
    request.reorderSmplBeforeData = smplBeforeData;
    return editFile(path, request, reason);
}

WavWriteResult WriteRK(const QString& path, qint64 key, QString* reason)
{
    wav::WavEditRequest request;
    request.key = key;
    return editFile(path, request, reason);
}

QString WavWriteOutcome::why() const
{
    if (result != WavWriteResult::Done)
        return reason;
    return note.isEmpty() || notKept.isEmpty() ? note + notKept : note + QStringLiteral(". ") + notKept;
}

QString wavWriteProblem(WavWriteResult result)
{
    switch (result) {
    case WavWriteResult::Done:
        return {};
    case WavWriteResult::NoFile:
        return QStringLiteral("the file is missing or no file");
    case WavWriteResult::NotWav:
        return QStringLiteral("not a RIFF/WAVE file");
    case WavWriteResult::HasSmpl:
        return QStringLiteral("it already has a smpl chunk");
    case WavWriteResult::Malformed:
        return QStringLiteral("its chunks are malformed");
    case WavWriteResult::Ambiguous:
        return QStringLiteral("the file's chunk layout is ambiguous: with the new key its chunks would read otherwise");
    case WavWriteResult::Locked:
        return QStringLiteral("the file is read-only");
    case WavWriteResult::ReadFailed:
        return QStringLiteral("the file could not be read");
    case WavWriteResult::WriteFailed:
        return QStringLiteral("the file could not be written");
    case WavWriteResult::NoKeyChunk:
        return QStringLiteral("no smpl or inst chunk holds a root key");
    case WavWriteResult::OutOfRange:
        return QStringLiteral("the root key lies outside 0..127");
    case WavWriteResult::PutBackFailed:
        return QStringLiteral("the file could not be written, nor its old bytes put back: "
                              "the key may now differ between the smpl and inst chunks");
    case WavWriteResult::CutBackFailed:
        return QStringLiteral("the file could not be written, nor cut back to its old length: "
                              "it may end in bytes behind its last chunk");
    case WavWriteResult::ChangedMeanwhile:
        return QStringLiteral("another program changed the file while it was written, and it is left as it is");
    }
    return QStringLiteral("the file could not be written");
}
