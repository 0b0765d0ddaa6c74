#include "formats/wav/WavEdit.h"

#include "formats/wav/ByteReader.h"
#include "formats/wav/ChunkWalk.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace wav {
namespace {

constexpr qint64 kMaxRiffSize = 0xFFFFFFFFll;
constexpr qint64 kSmplChunkSize = 44;

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray defaultSmplChunk(quint32 samplePeriod, quint32 unityNote)
{
    QByteArray c = "smpl" + le32(36);
    for (quint32 v : {0u, 0u, samplePeriod, unityNote, 0u, 0u, 0u, 0u, 0u})
        c += le32(v);
    return c;
}

enum Group { Fmt, Data, Smpl, Inst, Acid, Other, GroupCount };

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

// What one walk over the chunks finds.
struct Layout {
    std::array<std::vector<WavEditPlan::Piece>, GroupCount> groups;
    qint64 length = 12; // of the file with every chunk padded
    bool hasSmpl = false;
    qint64 smplNote = -1; // offset of the unity note of the smpl chunk that counts, -1 none
    qint64 instNote = -1; // of the inst chunk that counts, its unshifted note
    quint32 samplePeriod = 0;
    bool padMended = false; // a chunk's missing pad byte was stepped over
    bool guessedPad = false; // the walk read bytes inside bodies to tell where a pad byte is
    WalkEnd end = WalkEnd::Running;
    std::vector<Chunk> chunks; // as the walk met them
};

Layout walkLayout(const ByteReader& r)
{
    ChunkLayout scan = scanChunks(r);
    Layout l;
    for (const Chunk& c : scan.chunks) {
        const Group g = groupOf(c.id);
        const bool odd = c.size & 1u;
        l.groups[g].push_back({c.headerStart, 8 + qint64(c.size), odd, {}});
        l.length += 8 + qint64(c.size) + (odd ? 1 : 0);
    }
    if (const Chunk* inst = scan.keyInst())
        l.instNote = inst->bodyStart();
    l.hasSmpl = scan.first(QLatin1String("smpl")) != nullptr;
    if (const Chunk* smpl = scan.keySmpl())
        l.smplNote = smpl->bodyStart() + kSmplUnityNoteOffset;
    l.padMended = scan.steppedOverMissingPad;
    l.guessedPad = scan.guessedPad;
    l.end = scan.end;
    const Chunk* fmt = scan.last(QLatin1String("fmt"));
    const auto rate = fmt ? fieldI32(r, *fmt, 4) : std::nullopt;
    l.samplePeriod = rate && *rate > 0 ? quint32(1000000000 / *rate) : 0;
    l.chunks = std::move(scan.chunks);
    return l;
}

// The file as it reads once `patches` are written into it and `tail` behind
// its last byte, read without writing anything.
class PlannedBytes : public QIODevice {
public:
    PlannedBytes(const ByteReader& r, const std::vector<KeyPatch>& patches, const QByteArray& tail)
        : m_r(r), m_patches(patches), m_tail(tail)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_r.size() + m_tail.size(); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 at = pos();
        const qint64 n = std::min(max, size() - at);
        if (n <= 0)
            return 0;
        const qint64 fromFile = std::clamp(m_r.size() - at, qint64(0), n);
        if (fromFile > 0) {
            const auto bytes = m_r.bytes(at, fromFile);
            if (!bytes)
                return -1;
            std::memcpy(data, bytes->constData(), size_t(fromFile));
        }
        std::memcpy(data + fromFile, m_tail.constData() + (at + fromFile - m_r.size()), size_t(n - fromFile));
        for (const KeyPatch& p : m_patches) {
            const qint64 from = std::max(p.pos, at);
            const qint64 to = std::min(p.pos + p.bytes.size(), at + n);
            if (from < to)
                std::memcpy(data + (from - at), p.bytes.constData() + (from - p.pos), size_t(to - from));
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const ByteReader& m_r;
    const std::vector<KeyPatch>& m_patches;
    const QByteArray& m_tail;
};

// Whether the walk over the file as a write in place leaves it meets `walk`
// and ends as `end` says. Where a pad byte is missing or doubtful, the walk
// reads bytes behind a chunk to tell, and new bytes there can change what
// it finds.
bool walksAsPlanned(const ByteReader& r, const std::vector<KeyPatch>& patches, const QByteArray& tail,
                    const std::vector<Chunk>& walk, WalkEnd end)
{
    PlannedBytes planned(r, patches, tail);
    const ChunkLayout after = scanChunks(ByteReader(planned));
    if (after.end != end || after.chunks.size() != walk.size())
        return false;
    for (size_t i = 0; i < walk.size(); ++i)
        if (after.chunks[i].id != walk[i].id || after.chunks[i].headerStart != walk[i].headerStart
            || after.chunks[i].size != walk[i].size)
            return false;
    return true;
}

// The pieces in the new order, and whether that order is the file's own.
std::vector<WavEditPlan::Piece> ordered(const ByteReader& r, const Layout& l, bool smplBeforeData,
                                        const std::optional<QByteArray>& added, bool& unchanged)
{
    const std::array<Group, GroupCount> order = smplBeforeData
        ? std::array<Group, GroupCount>{Fmt, Smpl, Inst, Data, Acid, Other}
        : std::array<Group, GroupCount>{Fmt, Data, Smpl, Inst, Acid, Other};
    std::vector<WavEditPlan::Piece> out;
    qint64 next = 12;
    unchanged = !added && l.length == r.size();
    for (Group g : order) {
        for (const WavEditPlan::Piece& p : l.groups[g]) {
            out.push_back(p);
            unchanged = unchanged && p.pos == next && (!p.pad || r.u8(p.pos + p.len) == quint8(0));
            next = p.pos + p.len + (p.pad ? 1 : 0);
        }
        if (g == Smpl && added)
            out.push_back({0, 0, false, *added});
    }
    return out;
}

} // namespace

WavEditPlan planWavEdit(const ByteReader& r, const WavEditRequest& request)
{
    WavEditPlan plan;
    const auto refuse = [&](WavWriteResult why) {
        plan.status = why;
        return plan;
    };
    if (request.key && (*request.key < 0 || *request.key > 127))
        return refuse(WavWriteResult::OutOfRange);
    if (!isRiffWave(r))
        return refuse(r.lastError() ? WavWriteResult::ReadFailed : WavWriteResult::NotWav);
    const Layout l = walkLayout(r);
    const auto riff = r.u32(4);
    // What a refused read hid is unknown, not malformed.
    if (r.lastError() || l.end == WalkEnd::ReadError)
        return refuse(WavWriteResult::ReadFailed);
    if (request.smpl == WavEditRequest::Smpl::Append && l.hasSmpl)
        return refuse(WavWriteResult::HasSmpl);
    const bool append = request.smpl != WavEditRequest::Smpl::Keep && !l.hasSmpl;
    if (append) {
        // A chunk appended behind a walk that does not end at the file's
        // length would never be found again.
        if (l.end != WalkEnd::AtEnd || l.padMended || r.size() + kSmplChunkSize - 8 > kMaxRiffSize)
            return refuse(WavWriteResult::Malformed);
    } else if (l.end != WalkEnd::AtEnd && l.end != WalkEnd::MissingLastPad) {
        // A last odd chunk without its pad byte still ends the walk as it should.
        return refuse(WavWriteResult::Malformed);
    }
    const qint64 newLength = l.length + (append ? kSmplChunkSize : 0);
    if (request.reorderSmplBeforeData && newLength - 8 > kMaxRiffSize)
        return refuse(WavWriteResult::Malformed);
    if (request.key && !append && l.smplNote < 0 && l.instNote < 0)
        return refuse(WavWriteResult::NoKeyChunk);

    const quint32 key = request.key ? quint32(*request.key) : 0;
    if (request.key && l.smplNote >= 0)
        plan.patches.push_back({l.smplNote, le32(key), {}, KeyPatch::SmplKey});
    if (request.key && l.instNote >= 0)
        plan.patches.push_back({l.instNote, QByteArray(1, char(quint8(key))), {}, KeyPatch::InstKey});
    // Only a walk that ends at the file's end says what the RIFF size must be;
    // a wrong one (0 from a recorder, short after a cut append) is mended with the key.
    const qint64 riffOfLength = r.size() - 8;
    if (!plan.patches.empty() && !append && l.end == WalkEnd::AtEnd && riff && qint64(*riff) != riffOfLength
        && riffOfLength <= kMaxRiffSize)
        plan.patches.push_back({4, le32(quint32(riffOfLength)), {}, KeyPatch::RiffSize});
    std::sort(plan.patches.begin(), plan.patches.end(),
              [](const KeyPatch& a, const KeyPatch& b) { return a.pos < b.pos; });

    // An added chunk carries the key itself, or the default unity note.
    std::optional<QByteArray> added;
    if (append)
        added = defaultSmplChunk(l.samplePeriod, request.key ? key : 60u);
    plan.status = WavWriteResult::Done;
    if (request.reorderSmplBeforeData) {
        bool unchanged = false;
        std::vector<WavEditPlan::Piece> pieces = ordered(r, l, *request.reorderSmplBeforeData, added, unchanged);
        const QByteArray header = "RIFF" + le32(quint32(newLength - 8)) + "WAVE";
        if (!unchanged || r.bytes(0, 12) != header) {
            plan.inPlace = false;
            plan.header = header;
            plan.pieces = std::move(pieces);
            return plan;
        }
    }
    if (added) {
        // The chunk behind the last byte, and a RIFF size that counts the
        // whole file, whatever the old one said.
        plan.appended = *added;
        plan.patches.insert(plan.patches.begin(), {4, le32(quint32(r.size() + kSmplChunkSize - 8)), {}, KeyPatch::RiffSize});
        plan.pieces = {{0, r.size(), false, {}}, {0, 0, false, *added}};
        plan.walk = l.chunks;
        plan.walk.push_back({QStringLiteral("smpl"), r.size(), quint32(kSmplChunkSize - 8)});
        plan.walkEnd = WalkEnd::AtEnd;
    } else {
        plan.pieces = {{0, r.size(), false, {}}};
        plan.walk = l.chunks;
        plan.walkEnd = l.end;
    }
    // Written in place, the file must walk to its own chunks as before (and
    // then to the added one), or the write would not be found where it went.
    // The fields lie inside bodies: only a walk that read bytes there, or
    // one that goes on into the added chunk, can change.
    if ((l.guessedPad || !plan.appended.isEmpty())
        && !walksAsPlanned(r, plan.patches, plan.appended, plan.walk, plan.walkEnd)) {
        // A chunk behind the last byte that alone changes the walk is one
        // the walk would never find again; otherwise a new field does.
        const bool byAppend
            = !plan.appended.isEmpty() && !walksAsPlanned(r, {}, plan.appended, plan.walk, plan.walkEnd);
        return refuse(byAppend ? WavWriteResult::Malformed : WavWriteResult::Ambiguous);
    }
    return plan;
}

namespace {

// n bytes from pos of the old file, in blocks.
WavWriteResult copyRange(const ByteReader& r, qint64 pos, qint64 n, WavSink& out)
{
    constexpr qint64 kBlock = 1 << 20;
    while (n > 0) {
        const auto block = r.bytes(pos, qMin(n, kBlock));
        if (!block)
            return WavWriteResult::ReadFailed;
        if (!out.put(block->constData(), block->size()))
            return WavWriteResult::WriteFailed;
        pos += block->size();
        n -= block->size();
    }
    return WavWriteResult::Done;
}

} // namespace

WavWriteResult writeWavEdit(const ByteReader& r, const WavEditPlan& plan, WavSink& out)
{
    if (!out.put(plan.header.constData(), plan.header.size()))
        return WavWriteResult::WriteFailed;
    for (const WavEditPlan::Piece& piece : plan.pieces) {
        if (!piece.literal.isEmpty()) {
            if (!out.put(piece.literal.constData(), piece.literal.size()))
                return WavWriteResult::WriteFailed;
            continue;
        }
        // The patches are fields inside chunks, so each lies wholly in one piece.
        qint64 pos = piece.pos;
        const qint64 end = piece.pos + piece.len;
        for (const KeyPatch& p : plan.patches) {
            if (p.pos < pos || p.pos >= end)
                continue;
            if (const WavWriteResult copied = copyRange(r, pos, p.pos - pos, out); copied != WavWriteResult::Done)
                return copied;
            if (!out.put(p.bytes.constData(), p.bytes.size()))
                return WavWriteResult::WriteFailed;
            pos = p.pos + p.bytes.size();
        }
        if (const WavWriteResult copied = copyRange(r, pos, end - pos, out); copied != WavWriteResult::Done)
            return copied;
        if (piece.pad && !out.put("", 1))
            return WavWriteResult::WriteFailed;
    }
    return WavWriteResult::Done;
}

} // namespace wav
