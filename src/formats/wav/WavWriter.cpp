#include "formats/wav/WavWriter.h"

#include "formats/wav/ChunkWalk.h"
#include "formats/wav/WavFiles.h"
#include "model/SafeFileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

namespace wav {
namespace {

constexpr qint64 kMaxRiffSize = 0xFFFFFFFFll;

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Copies n bytes from pos of `in` to `out` in blocks; says which side failed.
WavWriteResult copyRange(QIODevice& in, qint64 pos, qint64 n, QIODevice& out)
{
    constexpr qint64 kBlock = 1 << 20;
    if (!in.seek(pos))
        return WavWriteResult::ReadFailed;
    QByteArray buf;
    while (n > 0) {
        buf = in.read(qMin(n, kBlock));
        if (buf.isEmpty())
            return WavWriteResult::ReadFailed;
        if (!writeFully(out, buf))
            return WavWriteResult::WriteFailed;
        n -= buf.size();
    }
    return WavWriteResult::Done;
}

// A last odd chunk without its pad byte still ends the walk as it should.
bool walkReachedEnd(const ChunkWalk& walk)
{
    return walk.end() == WalkEnd::AtEnd || walk.end() == WalkEnd::MissingLastPad;
}

// ---- default smpl chunk ----

struct AppendPlan {
    WavWriteResult status = WavWriteResult::NotWav;
    quint32 riffSize = 0;
    quint32 samplePeriod = 0;
};

AppendPlan planAppend(QIODevice& in)
{
    AppendPlan plan;
    const ByteReader r(in);
    if (!isRiffWave(r))
        return plan;
    std::optional<Chunk> fmt;
    ChunkWalk walk(r);
    Chunk c;
    while (walk.next(c)) {
        if (c.id == QLatin1String("smpl")) {
            plan.status = WavWriteResult::HasSmpl;
            return plan;
        }
        if (c.id == QLatin1String("fmt"))
            fmt = c;
    }
    // A chunk appended behind a walk that does not end at the file's length
    // would never be found again.
    const auto riff = r.u32(4);
    if (!walk.endedCleanly() || !riff || qint64(*riff) + 44 > kMaxRiffSize) {
        plan.status = WavWriteResult::Malformed;
        return plan;
    }
    const auto rate = fmt ? fieldI32(r, *fmt, 4) : std::nullopt;
    plan.samplePeriod = rate && *rate > 0 ? quint32(1000000000 / *rate) : 0;
    plan.riffSize = *riff + 44;
    plan.status = WavWriteResult::Done;
    return plan;
}

QByteArray defaultSmplChunk(quint32 samplePeriod)
{
    QByteArray c = "smpl" + le32(36);
    for (quint32 v : {0u, 0u, samplePeriod, 60u, 0u, 0u, 0u, 0u, 0u})
        c += le32(v);
    return c;
}

WavWriteResult writeAppend(QIODevice& in, const AppendPlan& plan, QIODevice& out)
{
    if (!in.seek(0))
        return WavWriteResult::ReadFailed;
    const QByteArray riffId = in.read(4);
    if (riffId.size() != 4)
        return WavWriteResult::ReadFailed;
    if (!writeFully(out, riffId + le32(plan.riffSize)))
        return WavWriteResult::WriteFailed;
    if (const WavWriteResult copied = copyRange(in, 8, in.size() - 8, out); copied != WavWriteResult::Done)
        return copied;
    return writeFully(out, defaultSmplChunk(plan.samplePeriod)) ? WavWriteResult::Done : WavWriteResult::WriteFailed;
}

// ---- reordering ----

enum Group { Fmt, Data, Smpl, Inst, Acid, Other, GroupCount };

struct Piece {
    qint64 pos;  // header start
    qint64 len;  // header and body
    bool pad;    // odd size: a zero byte follows
};

struct ReorderPlan {
    WavWriteResult status = WavWriteResult::NotWav;
    std::array<std::vector<Piece>, GroupCount> groups;
    qint64 length = 12;
};

Group groupOf(const QString& id)
{
    if (id == QLatin1String("fmt"))
        return Fmt;
    if (id == QLatin1String("data"))
        return Data;
    if (id == QLatin1String("smpl"))
        return Smpl;
    if (id == QLatin1String("inst"))
        return Inst;
    if (id == QLatin1String("acid"))
        return Acid;
    return Other;
}

// Some writers leave out the pad byte behind the 7-byte inst chunk; the walk
// then goes on where a plausible chunk header stands right behind the body.
bool instPadMissing(const ByteReader& r, const Chunk& inst)
{
    const qint64 p = inst.bodyEnd();
    const qint64 length = r.size();
    if (!(p + 8 < length - 1))
        return false;
    const auto first = r.u8(p);
    if (!first || *first < 33 || *first > 129)
        return false;
    const auto size = r.u32(p + 4);
    return size && p + 8 + qint64(*size) <= length;
}

ReorderPlan planReorder(QIODevice& in)
{
    ReorderPlan plan;
    const ByteReader r(in);
    if (!isRiffWave(r))
        return plan;
    ChunkWalk walk(r);
    Chunk c;
    while (walk.next(c)) {
        const Group g = groupOf(c.id);
        const bool odd = c.size & 1u;
        plan.groups[g].push_back(Piece{c.headerStart, 8 + qint64(c.size), odd});
        plan.length += 8 + qint64(c.size) + (odd ? 1 : 0);
        if (g == Inst && odd && instPadMissing(r, c))
            walk.continueAt(c.bodyEnd());
    }
    // A last odd chunk without its pad byte is mended by writing one.
    plan.status = walkReachedEnd(walk) && plan.length - 8 <= kMaxRiffSize ? WavWriteResult::Done
                                                                          : WavWriteResult::Malformed;
    return plan;
}

WavWriteResult writeReorder(QIODevice& in, const ReorderPlan& plan, bool smplBeforeData, QIODevice& out)
{
    if (!writeFully(out, "RIFF" + le32(quint32(plan.length - 8)) + "WAVE"))
        return WavWriteResult::WriteFailed;
    const std::array<Group, GroupCount> order = smplBeforeData
        ? std::array<Group, GroupCount>{Fmt, Smpl, Inst, Data, Acid, Other}
        : std::array<Group, GroupCount>{Fmt, Data, Smpl, Inst, Acid, Other};
    for (Group g : order) {
        for (const Piece& p : plan.groups[g]) {
            if (const WavWriteResult copied = copyRange(in, p.pos, p.len, out); copied != WavWriteResult::Done)
                return copied;
            if (p.pad && !writeFully(out, QByteArray(1, '\0')))
                return WavWriteResult::WriteFailed;
        }
    }
    return WavWriteResult::Done;
}

// ---- root key ----

struct RootKeyPlan {
    WavWriteResult status = WavWriteResult::NotWav;
    qint64 smplNote = -1; // file offset of the unity note field, -1 none
    qint64 instNote = -1; // file offset of the unshifted note
    qint64 key = 0;
};

RootKeyPlan planRootKey(const ByteReader& r, qint64 key)
{
    RootKeyPlan plan;
    plan.key = key;
    if (key < 0 || key > 127) {
        plan.status = WavWriteResult::OutOfRange;
        return plan;
    }
    if (!isRiffWave(r))
        return plan;
    ChunkWalk walk(r);
    Chunk c;
    while (walk.next(c)) {
        // The last chunk of each kind counts; one too short for its field is passed over.
        if (c.id == QLatin1String("smpl") && c.holds(12, 4))
            plan.smplNote = c.bodyStart() + 12;
        else if (c.id == QLatin1String("inst") && c.holds(0, 1))
            plan.instNote = c.bodyStart();
        if (c.id == QLatin1String("inst") && (c.size & 1u) && instPadMissing(r, c))
            walk.continueAt(c.bodyEnd());
    }
    if (!walkReachedEnd(walk))
        plan.status = WavWriteResult::Malformed;
    else if (plan.smplNote < 0 && plan.instNote < 0)
        plan.status = WavWriteResult::NoKeyChunk;
    else
        plan.status = WavWriteResult::Done;
    return plan;
}

RootKeyPlan planRootKey(QIODevice& in, qint64 key)
{
    return planRootKey(ByteReader(in), key);
}

// The fields that the plan patches, smpl first, with the bytes written
// there; the old bytes are not read yet.
std::vector<KeyPatch> keyFields(const RootKeyPlan& plan)
{
    std::vector<KeyPatch> patches;
    if (plan.smplNote >= 0)
        patches.push_back({plan.smplNote, le32(quint32(plan.key)), {}});
    if (plan.instNote >= 0)
        patches.push_back({plan.instNote, QByteArray(1, char(quint8(plan.key))), {}});
    return patches;
}

WavWriteResult writeRootKeyPlan(QIODevice& in, const RootKeyPlan& plan, QIODevice& out)
{
    std::vector<KeyPatch> patches = keyFields(plan);
    std::sort(patches.begin(), patches.end(), [](const KeyPatch& a, const KeyPatch& b) { return a.pos < b.pos; });
    qint64 pos = 0;
    for (const KeyPatch& p : patches) {
        if (const WavWriteResult copied = copyRange(in, pos, p.pos - pos, out); copied != WavWriteResult::Done)
            return copied;
        if (!writeFully(out, p.bytes))
            return WavWriteResult::WriteFailed;
        pos = p.pos + p.bytes.size();
    }
    return copyRange(in, pos, in.size() - pos, out);
}

WavWriteResult writeFailed(const QString& why, QString* reason)
{
    if (reason)
        *reason = why;
    return WavWriteResult::WriteFailed;
}

// Runs plan and write on the file at `path`, replacing it only when all went
// well. A failed write gives the system's reason to `reason`.
template <typename Plan, typename PlanFn, typename WriteFn>
WavWriteResult rewriteFile(const QString& path, PlanFn planFn, WriteFn writeFn, QString* reason)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return WavWriteResult::NoFile; // also a pipe or device, which would block the open
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return WavWriteResult::ReadFailed;
    const Plan plan = planFn(in);
    if (plan.status != WavWriteResult::Done)
        return plan.status;
    if (isLockedFile(path))
        return WavWriteResult::Locked;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return writeFailed(out.errorString(), reason);
    const WavWriteResult written = writeFn(in, plan, out);
    in.close();
    if (written != WavWriteResult::Done) {
        const QString why = cancelSaveFile(out);
        return written == WavWriteResult::WriteFailed ? writeFailed(why, reason) : written;
    }
    const QString why = commitSaveFile(out);
    return why.isEmpty() ? WavWriteResult::Done : writeFailed(why, reason);
}

// The fields that the plan patches, each with the bytes it holds now.
std::optional<std::vector<KeyPatch>> keyPatches(const ByteReader& r, const RootKeyPlan& plan)
{
    std::vector<KeyPatch> patches = keyFields(plan);
    for (KeyPatch& p : patches) {
        auto old = r.bytes(p.pos, p.bytes.size());
        if (!old)
            return std::nullopt;
        p.old = std::move(*old);
    }
    return patches;
}

std::function<int(const QString&)>& syncFailure()
{
    static std::function<int(const QString&)> failure;
    return failure;
}

// The data of a file whose length stays: 0, or the errno of the failure.
int syncData(int fd, const QString& path)
{
    if (const auto& failure = syncFailure())
        if (const int error = failure(path))
            return error;
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

// 0, or the errno of the failure.
int writeAt(int fd, const char* bytes, qint64 n, qint64 pos)
{
    while (n > 0) {
        const ssize_t done = ::pwrite(fd, bytes, size_t(n), off_t(pos));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return done < 0 ? errno : EIO;
        bytes += done;
        pos += done;
        n -= done;
    }
    return 0;
}

// The first `count` patches undone, as far as the file lets them be.
void putBack(int fd, const QString& path, const std::vector<KeyPatch>& patches, size_t count)
{
    for (size_t j = 0; j < count; ++j)
        writeAt(fd, patches[j].old.constData(), patches[j].old.size(), patches[j].pos);
    syncData(fd, path);
}

} // namespace

WavWriteResult appendDefaultSmpl(QIODevice& in, QIODevice& out)
{
    const AppendPlan plan = planAppend(in);
    return plan.status == WavWriteResult::Done ? writeAppend(in, plan, out) : plan.status;
}

WavWriteResult reorderChunks(QIODevice& in, QIODevice& out, bool smplBeforeData)
{
    const ReorderPlan plan = planReorder(in);
    return plan.status == WavWriteResult::Done ? writeReorder(in, plan, smplBeforeData, out) : plan.status;
}

WavWriteResult writeRootKey(QIODevice& in, QIODevice& out, qint64 key)
{
    const RootKeyPlan plan = planRootKey(in, key);
    return plan.status == WavWriteResult::Done ? writeRootKeyPlan(in, plan, out) : plan.status;
}

WavWriteResult writeRootKeyInPlace(QFileDevice& file, qint64 key, QString* reason)
{
    const ByteReader r(file);
    const RootKeyPlan plan = planRootKey(r, key);
    if (plan.status != WavWriteResult::Done)
        return plan.status;
    const auto planned = keyPatches(r, plan);
    if (!planned)
        return WavWriteResult::ReadFailed;
    const std::vector<KeyPatch>& patches = *planned;
    // On a failure what was already changed is put back, so that the file
    // is as it was and its two keys never disagree.
    const auto putBack = [&](size_t count, const QString& why) {
        if (reason)
            *reason = why;
        for (size_t j = 0; j < count; ++j)
            if (file.seek(patches[j].pos))
                writeFully(file, patches[j].old);
        file.flush();
        syncData(file.handle(), file.fileName());
        return WavWriteResult::WriteFailed;
    };
    for (size_t i = 0; i < patches.size(); ++i)
        if (!file.seek(patches[i].pos) || !writeFully(file, patches[i].bytes))
            return putBack(i, file.errorString());
    if (!file.flush())
        return putBack(patches.size(), file.errorString());
    if (const int error = syncData(file.handle(), file.fileName()))
        return putBack(patches.size(), qt_error_string(error));
    return WavWriteResult::Done;
}

void writeRootKeyInPlace(int fd, const QString& path, const ByteReader& r, qint64 key, PendingSyncs* syncs,
                         WavWriteOutcome& outcome)
{
    outcome = {};
    const RootKeyPlan plan = planRootKey(r, key);
    if (plan.status != WavWriteResult::Done) {
        ::close(fd);
        outcome.result = plan.status;
        return;
    }
    auto planned = keyPatches(r, plan);
    if (!planned) {
        ::close(fd);
        outcome.result = WavWriteResult::ReadFailed;
        return;
    }
    std::vector<KeyPatch>& patches = *planned;
    const auto fail = [&](size_t written, int error) {
        putBack(fd, path, patches, written);
        ::close(fd);
        outcome = {WavWriteResult::WriteFailed, qt_error_string(error)};
    };
    for (size_t i = 0; i < patches.size(); ++i)
        if (const int error = writeAt(fd, patches[i].bytes.constData(), patches[i].bytes.size(), patches[i].pos))
            return fail(i, error);
    if (syncs) {
        syncs->add(fd, path, std::move(patches), &outcome);
        return;
    }
    if (const int error = syncData(fd, path))
        return fail(patches.size(), error);
    ::close(fd);
}

struct PendingSyncs::Impl {
    struct Job {
        int fd;
        QString path;
        std::vector<KeyPatch> patches;
        WavWriteOutcome* outcome;
    };
    // Flushes of the disk's cache that wait together are sent as one, so
    // more files in flight at once cost less each; the window keeps well
    // clear of the open-file limit.
    static constexpr unsigned kThreads = 32;
    static constexpr int kWindow = 2 * kThreads;
    // Waking a thread costs the walk more than a patch does: files are
    // handed over a few at a time, and a woken thread wakes the next.
    static constexpr size_t kBatch = 8;

    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable room;
    std::deque<Job> queue;
    int held = 0; // handed over and not yet closed
    bool stopping = false;
    std::vector<std::thread> threads;
    std::vector<std::pair<WavWriteOutcome*, int>> failed; // with the errno
    std::vector<Job> batch; // the walk's own, not yet handed over
    // Device and inode of every file handed over, mixed into one number: two
    // files that mix alike only cost a needless wait.
    std::unordered_set<quint64> patched;

    void handOver()
    {
        if (batch.empty())
            return;
        addThread();
        if (threads.empty()) {
            // No thread to be had: the walk syncs its files itself.
            for (Job& job : batch)
                if (const int error = sync(job))
                    failed.emplace_back(job.outcome, error);
            batch.clear();
            return;
        }
        {
            std::unique_lock lock(mutex);
            room.wait(lock, [&] { return held < kWindow; });
            held += int(batch.size());
            for (Job& job : batch)
                queue.push_back(std::move(job));
        }
        batch.clear();
        work.notify_one();
    }

    // One more thread for each hand-over up to kThreads: a walk over a few
    // files starts no more than it can use.
    void addThread()
    {
        if (threads.size() >= kThreads)
            return;
        try {
            threads.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
            // as many as the system would give
        }
    }

    // Syncs, puts back on a failure, closes; 0 or the errno of the failed sync.
    static int sync(const Job& job)
    {
        const int error = syncData(job.fd, job.path);
        if (error)
            putBack(job.fd, job.path, job.patches, job.patches.size());
        ::close(job.fd);
        return error;
    }

    void run()
    {
        for (;;) {
            Job job;
            bool more = false;
            {
                std::unique_lock lock(mutex);
                work.wait(lock, [&] { return stopping || !queue.empty(); });
                if (queue.empty())
                    return;
                job = std::move(queue.front());
                queue.pop_front();
                more = !queue.empty();
            }
            if (more)
                work.notify_one();
            const int error = sync(job);
            {
                const std::lock_guard lock(mutex);
                --held;
                if (error)
                    failed.emplace_back(job.outcome, error);
            }
            room.notify_one();
        }
    }
};

PendingSyncs::PendingSyncs()
    : d(std::make_unique<Impl>())
{
}

PendingSyncs::~PendingSyncs()
{
    finish();
}

void PendingSyncs::beforePatch(quint64 device, quint64 inode)
{
    if (!d->patched.insert(inode ^ (device * 0x9E3779B97F4A7C15ull)).second)
        finish();
}

void PendingSyncs::add(int fd, const QString& path, std::vector<KeyPatch> patches, WavWriteOutcome* outcome)
{
    d->batch.push_back({fd, path, std::move(patches), outcome});
    if (d->batch.size() >= Impl::kBatch)
        d->handOver();
}

void PendingSyncs::finish()
{
    d->handOver();
    {
        const std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->work.notify_all();
    for (std::thread& t : d->threads)
        t.join();
    d->threads.clear();
    d->stopping = false;
    for (const auto& [outcome, error] : d->failed)
        *outcome = {WavWriteResult::WriteFailed, qt_error_string(error)};
    d->failed.clear();
}

void setRootKeySyncFailureForTesting(std::function<int(const QString& path)> failure)
{
    syncFailure() = std::move(failure);
}

} // namespace wav

WavWriteResult AddSMPLDummyHeaderToFile(const QString& path, QString* reason)
{
    return wav::rewriteFile<wav::AppendPlan>(path, wav::planAppend, wav::writeAppend, reason);
}

WavWriteResult WAVHeaderRichtigeReihenfolgeBringen(const QString& path, bool smplBeforeData, QString* reason)
{
    return wav::rewriteFile<wav::ReorderPlan>(path, wav::planReorder,
        [smplBeforeData](QIODevice& in, const wav::ReorderPlan& plan, QIODevice& out) {
            return wav::writeReorder(in, plan, smplBeforeData, out);
        }, reason);
}

WavWriteResult WriteRK(const QString& path, qint64 key, QString* reason)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return WavWriteResult::NoFile; // also a pipe or device, which would block the open
    // A locked file is still read, so that a malformed one is named as such.
    const bool locked = wav::isLockedFile(path);
    QFile file(path);
    if (!file.open(locked ? QIODevice::ReadOnly : QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        if (reason)
            *reason = file.errorString();
        return WavWriteResult::ReadFailed;
    }
    if (locked) {
        const WavWriteResult planned = wav::planRootKey(file, key).status;
        return planned == WavWriteResult::Done ? WavWriteResult::Locked : planned;
    }
    return wav::writeRootKeyInPlace(file, key, reason);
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
    }
    return QStringLiteral("the file could not be written");
}
