#include "formats/wav/WavWriter.h"

#include "formats/wav/ChunkWalk.h"
#include "formats/wav/WavFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <array>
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

bool writeAll(QIODevice& out, const QByteArray& bytes)
{
    return out.write(bytes) == bytes.size();
}

// Copies n bytes from pos of `in` to `out` in blocks; false when a read or a write fails.
enum class Copy { Ok, ReadFailed, WriteFailed };
Copy copyRange(QIODevice& in, qint64 pos, qint64 n, QIODevice& out)
{
    constexpr qint64 kBlock = 1 << 20;
    if (!in.seek(pos))
        return Copy::ReadFailed;
    QByteArray buf;
    while (n > 0) {
        buf = in.read(qMin(n, kBlock));
        if (buf.isEmpty())
            return Copy::ReadFailed;
        if (!writeAll(out, buf))
            return Copy::WriteFailed;
        n -= buf.size();
    }
    return Copy::Ok;
}

WavWriteResult fromCopy(Copy c)
{
    return c == Copy::Ok ? WavWriteResult::Done
        : c == Copy::ReadFailed ? WavWriteResult::ReadFailed
                                : WavWriteResult::WriteFailed;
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
    if (!writeAll(out, riffId + le32(plan.riffSize)))
        return WavWriteResult::WriteFailed;
    const WavWriteResult copied = fromCopy(copyRange(in, 8, in.size() - 8, out));
    if (copied != WavWriteResult::Done)
        return copied;
    return writeAll(out, defaultSmplChunk(plan.samplePeriod)) ? WavWriteResult::Done : WavWriteResult::WriteFailed;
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
    const bool walkOk = walk.end() == WalkEnd::AtEnd || walk.end() == WalkEnd::MissingLastPad;
    plan.status = walkOk && plan.length - 8 <= kMaxRiffSize ? WavWriteResult::Done : WavWriteResult::Malformed;
    return plan;
}

WavWriteResult writeReorder(QIODevice& in, const ReorderPlan& plan, bool smplBeforeData, QIODevice& out)
{
    if (!writeAll(out, "RIFF" + le32(quint32(plan.length - 8)) + "WAVE"))
        return WavWriteResult::WriteFailed;
    const std::array<Group, GroupCount> order = smplBeforeData
        ? std::array<Group, GroupCount>{Fmt, Smpl, Inst, Data, Acid, Other}
        : std::array<Group, GroupCount>{Fmt, Data, Smpl, Inst, Acid, Other};
    for (Group g : order) {
        for (const Piece& p : plan.groups[g]) {
            const WavWriteResult copied = fromCopy(copyRange(in, p.pos, p.len, out));
            if (copied != WavWriteResult::Done)
                return copied;
            if (p.pad && !writeAll(out, QByteArray(1, '\0')))
                return WavWriteResult::WriteFailed;
        }
    }
    return WavWriteResult::Done;
}

// The replacement goes by rename, which a read-only file would not stop: a file
// that is not writable, or marked read-only for everyone, is left alone.
bool isLocked(const QFileInfo& file)
{
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !file.isWritable() || !(file.permissions() & anyWrite);
}

// Runs plan and write on the file at `path`, replacing it only when all went well.
template <typename Plan, typename PlanFn, typename WriteFn>
WavWriteResult rewriteFile(const QString& path, PlanFn planFn, WriteFn writeFn)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return WavWriteResult::NoFile; // also a pipe or device, which would block the open
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return WavWriteResult::ReadFailed;
    const Plan plan = planFn(in);
    if (plan.status != WavWriteResult::Done)
        return plan.status;
    if (isLocked(QFileInfo(path)))
        return WavWriteResult::Locked;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return WavWriteResult::WriteFailed;
    const WavWriteResult written = writeFn(in, plan, out);
    in.close();
    if (written != WavWriteResult::Done) {
        out.cancelWriting();
        return written;
    }
    return out.commit() ? WavWriteResult::Done : WavWriteResult::WriteFailed;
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

} // namespace wav

WavWriteResult AddSMPLDummyHeaderToFile(const QString& path)
{
    return wav::rewriteFile<wav::AppendPlan>(path, wav::planAppend, wav::writeAppend);
}

WavWriteResult WAVHeaderRichtigeReihenfolgeBringen(const QString& path, bool smplBeforeData)
{
    return wav::rewriteFile<wav::ReorderPlan>(path, wav::planReorder,
        [smplBeforeData](QIODevice& in, const wav::ReorderPlan& plan, QIODevice& out) {
            return wav::writeReorder(in, plan, smplBeforeData, out);
        });
}
