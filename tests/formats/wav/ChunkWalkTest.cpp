#include "formats/wav/ChunkWalk.h"
#include "formats/wav/WavEdit.h"

#include "WavBuilder.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

using namespace wav;

namespace {

struct WalkResult {
    QStringList ids;
    QList<qint64> starts;
    WalkEnd end;
};

WalkResult walk(QByteArray bytes)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    ByteReader r(buf);
    ChunkWalk w(r);
    WalkResult out;
    Chunk c;
    while (w.next(c)) {
        out.ids << c.id;
        out.starts << c.headerStart;
    }
    out.end = w.end();
    return out;
}

} // namespace

TEST(ChunkWalk, HeaderTestIgnoresCaseAndRefusesOtherForms)
{
    auto isWave = [](QByteArray b) {
        QBuffer buf(&b);
        buf.open(QIODevice::ReadOnly);
        return isRiffWave(ByteReader(buf));
    };
    EXPECT_TRUE(isWave(WavBuilder().bytes()));
    EXPECT_TRUE(isWave(WavBuilder("riff", "wave").bytes()));
    EXPECT_TRUE(isWave(WavBuilder("RiFf", "wAvE").bytes()));
    EXPECT_FALSE(isWave(WavBuilder("RIFX").bytes()));
    EXPECT_FALSE(isWave(WavBuilder("RF64").bytes()));
    EXPECT_FALSE(isWave(WavBuilder("RIFF", "AVI ").bytes()));
    EXPECT_FALSE(isWave(QByteArray("RIFF\0\0\0\0WAV", 11)));
    EXPECT_FALSE(isWave(QByteArray()));
}

TEST(ChunkWalk, MeetsEveryChunkAndNormalisesIds)
{
    const auto r = walk(WavBuilder()
                            .fmt(1, 44100, 16, "FMT ")
                            .chunk("LIST", "INFOabcd")
                            .data(10, "Data")
                            .smpl(60, 0, {}, "SMPL")
                            .chunk("cue", {})
                            .bytes());
    EXPECT_EQ(r.ids, (QStringList{"fmt", "list", "data", "smpl", "cue"}));
    EXPECT_EQ(r.starts, (QList<qint64>{12, 36, 52, 70, 114}));
    EXPECT_EQ(r.end, WalkEnd::AtEnd);
}

// A zero pad byte is stepped over; another byte in its place starts the
// next header where the walk goes on from there and not from behind it.
TEST(ChunkWalk, PadBytes)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QList<qint64> starts;
        WalkEnd end;
        bool steppedOver;
    };
    const QByteArray smpl28 = le32(0) + le32(0) + le32(22675) + le32(64) + QByteArray(12, '\0');
    const Case cases[] = {
        {"padded", WavBuilder().inst(60).chunk("LIST", "ab").bytes(), {12, 28}, WalkEnd::AtEnd, false},
        {"pad left out", WavBuilder().inst(60).noPad().chunk("LIST", "ab").bytes(), {12, 27}, WalkEnd::AtEnd, true},
        {"pad left out behind any odd chunk", WavBuilder().data(3).noPad().chunk("cue", {}).bytes(), {12, 23},
         WalkEnd::AtEnd, true},
        {"a printable pad byte stays a pad byte", WavBuilder().inst(60).padByte('L').chunk("LIST", "ab").bytes(),
         {12, 28}, WalkEnd::AtEnd, false},
        {"no header either way", WavBuilder().inst(60).noPad().raw(QByteArray("\x01\x02\x03\x04\0\0\0\0", 8)).bytes(),
         {12}, WalkEnd::ShortTail, false},
        // Both readings go on to the end: "XLIS" of 84 bytes, or LIST then
        // junk. The byte stays a pad byte.
        {"a tie keeps the pad byte",
         WavBuilder().inst(60).padByte('X').chunk("LIST", {}).chunk("junk", QByteArray(75, 'j')).noPad().bytes(),
         {12, 28, 36}, WalkEnd::MissingLastPad, false},
        {"last chunk padded", WavBuilder().data(3).bytes(), {12}, WalkEnd::AtEnd, false},
        {"last chunk without its pad", WavBuilder().data(3).noPad().bytes(), {12}, WalkEnd::MissingLastPad, false},
        // 99 bytes: fmt, 4 bytes of data, a 7-byte inst chunk without its pad byte, smpl.
        {"99-byte file", WavBuilder().fmt(1, 44100, 16).data(4).inst(60).noPad().chunk("smpl", smpl28).bytes(),
         {12, 36, 48, 63}, WalkEnd::AtEnd, true},
    };
    for (const Case& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        const ByteReader r(buf);
        const ChunkLayout layout = scanChunks(r);
        QList<qint64> starts;
        for (const Chunk& chunk : layout.chunks)
            starts << chunk.headerStart;
        EXPECT_EQ(starts, c.starts) << c.what;
        EXPECT_EQ(layout.end, c.end) << c.what;
        EXPECT_EQ(layout.steppedOverMissingPad, c.steppedOver) << c.what;
    }
}

TEST(ChunkWalk, SizeZeroAndFalseRiffSize)
{
    auto r = walk(WavBuilder().riffSize(4).chunk("junk", {}).data(2).bytes());
    EXPECT_EQ(r.ids, (QStringList{"junk", "data"}));
    EXPECT_EQ(r.starts, (QList<qint64>{12, 20}));
    EXPECT_EQ(r.end, WalkEnd::AtEnd);
    EXPECT_TRUE(walk(WavBuilder().bytes()).ids.isEmpty()) << "the 12-byte header alone holds no chunk";
}

TEST(ChunkWalk, MalformedFilesEndTheWalk)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList ids;
        WalkEnd end;
    };
    const Case cases[] = {
        {"size 0xFFFFFFF8 (-8 when signed)",
         WavBuilder().fmt(1, 44100, 16).chunk("junk", {}).size(0xFFFFFFF8u).data(4).bytes(), {"fmt"}, WalkEnd::PastEnd},
        {"size 0x80000000", WavBuilder().chunk("data", "abcd").size(0x80000000u).bytes(), {}, WalkEnd::PastEnd},
        {"size one past the end", WavBuilder().fmt(1, 44100, 16).data(10).size(11).bytes(), {"fmt"}, WalkEnd::PastEnd},
        {"tail under 8 bytes", WavBuilder().fmt(1, 44100, 16).raw("LIST\x02").bytes(), {"fmt"}, WalkEnd::ShortTail},
        {"one stray byte", WavBuilder().raw("x").bytes(), {}, WalkEnd::ShortTail},
    };
    for (const Case& c : cases) {
        const auto r = walk(c.bytes);
        EXPECT_EQ(r.ids, c.ids) << c.name;
        EXPECT_EQ(r.end, c.end) << c.name;
    }
}

TEST(ByteReader, RefusesReadsOutsideTheDevice)
{
    QByteArray bytes("\x01\x02\x03\x04\x05", 5);
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    ByteReader r(buf);
    EXPECT_EQ(r.u32(0), quint32(0x04030201));
    EXPECT_EQ(r.u32(1), quint32(0x05040302));
    EXPECT_FALSE(r.u32(2));
    EXPECT_FALSE(r.u8(5));
    EXPECT_FALSE(r.u8(-1));
    EXPECT_FALSE(r.bytes(1, std::numeric_limits<qint64>::max()));
    EXPECT_FALSE(r.bytes(std::numeric_limits<qint64>::max(), 1));
    EXPECT_EQ(r.i16(3), qint16(0x0504));
}

// A read the system refuses keeps its reason, so the writers can name it; a
// field past the end is no refusal.
TEST(ByteReader, KeepsTheSystemsReasonForARefusedRead)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("w.wav")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "RIFF", 4), 4);
    {
        const ByteReader r(fd, 4);
        EXPECT_FALSE(r.u8(9));
        EXPECT_EQ(r.lastError(), 0);
        EXPECT_FALSE(r.u32(0)) << "the descriptor is open for writing only";
        EXPECT_EQ(r.lastError(), EBADF);
    }
    ::close(fd);
}

// A file the system refuses to read is no file of another kind: the plan
// says it could not be read, and the reader holds the system's reason.
TEST(WavEditPlan, ARefusedReadIsReadFailedNotNotWavOrMalformed)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("w.wav")));
    const QByteArray wav = WavBuilder().fmt(1, 44100, 16).data(4).smpl(60).bytes();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, wav.constData(), size_t(wav.size())), wav.size());
    WavEditRequest key, append, reorder;
    key.key = 61;
    append.smpl = WavEditRequest::Smpl::Append;
    reorder.reorderSmplBeforeData = true;
    for (const WavEditRequest& request : {key, append, reorder}) {
        const ByteReader r(fd, wav.size()); // open for writing only
        EXPECT_EQ(planWavEdit(r, request).status, WavWriteResult::ReadFailed);
        EXPECT_EQ(r.lastError(), EBADF);
    }
    ::close(fd);
}
