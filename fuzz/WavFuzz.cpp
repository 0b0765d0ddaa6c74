// libFuzzer target for the WAV chunk walk, the header readers and the
// writers, run on bytes in memory. Besides "no crash, no hang, no sanitizer
// report" it checks what the writers promise.

#include "formats/wav/ChunkWalk.h"
#include "formats/wav/WavReader.h"
#include "formats/wav/WavWriter.h"

#include <QBuffer>
#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The line of a failed requirement, so that a crash says which one.
void require(bool ok, int line = __builtin_LINE())
{
    if (!ok) {
        std::fprintf(stderr, "WavFuzz.cpp:%d: requirement failed\n", line);
        std::abort();
    }
}

struct Reader {
    QByteArray bytes;
    QBuffer buf;
    explicit Reader(const QByteArray& b) : bytes(b), buf(&bytes) { buf.open(QIODevice::ReadOnly); }
};

WavWriteResult writeKey(const QByteArray& in, QByteArray& out, qint64 key)
{
    Reader src(in);
    QBuffer dst(&out);
    dst.open(QIODevice::WriteOnly);
    return wav::writeRootKey(src.buf, dst, key);
}

WavWriteResult reorder(const QByteArray& in, QByteArray& out, bool smplBeforeData)
{
    Reader src(in);
    QBuffer dst(&out);
    dst.open(QIODevice::WriteOnly);
    return wav::reorderChunks(src.buf, dst, smplBeforeData);
}

bool walksCleanly(const QByteArray& b)
{
    Reader r(b);
    const wav::ByteReader br(r.buf);
    if (!wav::isRiffWave(br) || qFromLittleEndian<quint32>(b.constData() + 4) != quint32(b.size() - 8))
        return false;
    wav::ChunkWalk walk(br);
    wav::Chunk c;
    while (walk.next(c)) {
    }
    return walk.endedCleanly();
}

bool sameValues(const WavHeaderInfo& a, const WavHeaderInfo& b)
{
    return a.unityNote == b.unityNote && a.pitchCents == b.pitchCents && a.frameCount == b.frameCount
        && a.loopStart == b.loopStart && a.loopEnd == b.loopEnd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));

    {
        Reader r(in);
        const WavHeaderInfo h = wav::readHeaderInfo(r.buf);
        require(h.pitchCents >= 0 && h.pitchCents <= 100);
        require(h.dataSizePos == -1 || (h.dataSizePos >= 16 && h.dataSizePos + 4 <= qint64(size)));
        const WavInstInfo i = wav::readInstInfo(r.buf);
        require(i.instPos == -1 || (i.instPos >= 12 && i.instPos + 15 <= qint64(size)));
        (void)wav::hasSmplChunk(r.buf);
    }

    // Append: on success the walk reaches the new chunk; otherwise nothing is written.
    {
        Reader src(in);
        QByteArray out;
        QBuffer dst(&out);
        dst.open(QIODevice::WriteOnly);
        const WavWriteResult res = wav::appendDefaultSmpl(src.buf, dst);
        if (res == WavWriteResult::Done) {
            require(out.size() == in.size() + 44);
            require(qFromLittleEndian<quint32>(out.constData() + 4) == quint32(out.size() - 8));
            Reader o(out);
            require(wav::hasSmplChunk(o.buf));
            const WavHeaderInfo h = wav::readHeaderInfo(o.buf);
            require(h.unityNote == 60 && h.loopStart == -1);
        } else {
            require(out.isEmpty());
        }
    }

    // Reorder: a clean file with a true RIFF size, the same values either way,
    // and a second rewrite changes nothing.
    {
        QByteArray after, before;
        const WavWriteResult a = reorder(in, after, false);
        const WavWriteResult b = reorder(in, before, true);
        require(a == b);
        if (a == WavWriteResult::Done) {
            require(after.size() == before.size());
            require(walksCleanly(after) && walksCleanly(before));
            Reader ra(after), rb(before);
            require(sameValues(wav::readHeaderInfo(ra.buf), wav::readHeaderInfo(rb.buf)));
            QByteArray again;
            require(reorder(after, again, false) == WavWriteResult::Done && again == after);
        } else {
            require(after.isEmpty() && before.isEmpty());
        }
    }
    // Root key: the file keeps its length, at most the five bytes of the two
    // note fields change, and the RIFF size only to the length less 8; a
    // second write changes nothing.
    {
        const qint64 key = size > 0 ? data[size - 1] & 0x7f : 60;
        QByteArray out;
        const WavWriteResult res = writeKey(in, out, key);
        if (res == WavWriteResult::Done) {
            require(out.size() == in.size());
            int changed = 0;
            bool riffChanged = false;
            for (qsizetype i = 0; i < in.size(); ++i)
                if (in[i] != out[i]) {
                    if (i >= 4 && i < 8) {
                        riffChanged = true;
                        continue;
                    }
                    require(i >= 20);
                    ++changed;
                }
            require(changed <= 5);
            require(!riffChanged || qFromLittleEndian<quint32>(out.constData() + 4) == quint32(out.size() - 8));
            QByteArray again;
            require(writeKey(out, again, key) == WavWriteResult::Done && again == out);
        } else {
            require(out.isEmpty());
        }
        QByteArray outside;
        require(writeKey(in, outside, 128) == WavWriteResult::OutOfRange && outside.isEmpty());
    }
    return 0;
}
