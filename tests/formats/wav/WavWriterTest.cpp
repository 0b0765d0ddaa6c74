#include "formats/wav/WavWriter.h"

#include "formats/wav/WavReader.h"

#include "WavBuilder.h"
#include "WavTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint32 u32At(const QByteArray& b, qsizetype pos)
{
    return qFromLittleEndian<quint32>(b.constData() + pos);
}

struct Files : ::testing::Test {
    QTemporaryDir dir;
    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

// Output that accepts `room` bytes, then fails.
class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override
    {
        if (len > m_room)
            return -1;
        m_room -= len;
        return len;
    }

private:
    qint64 m_room;
};

WavWriteResult appendBytes(QByteArray in, QByteArray& out)
{
    QBuffer src(&in);
    src.open(QIODevice::ReadOnly);
    QBuffer dst(&out);
    dst.open(QIODevice::WriteOnly);
    return wav::appendDefaultSmpl(src, dst);
}

} // namespace

using Append = Files;
using Reorder = Files;

TEST_F(Append, DefaultSmplChunk)
{
    // 12 + 24 (fmt) + 8 + 964 (data) = 1008 bytes, RIFF size 1000
    const QByteArray before = WavBuilder().fmt(1, 44100, 16).data(964).bytes();
    ASSERT_EQ(before.size(), 1008);
    ASSERT_EQ(u32At(before, 4), 1000u);
    const QString path = put("a.wav", before);

    ASSERT_EQ(AddSMPLDummyHeaderToFile(path), WavWriteResult::Done);
    const QByteArray after = readAll(path);
    ASSERT_EQ(after.size(), 1052);
    EXPECT_EQ(u32At(after, 4), 1044u);
    EXPECT_EQ(after.left(4), "RIFF");
    EXPECT_EQ(after.mid(8, 1000), before.mid(8));
    const QByteArray expected = "smpl" + le32(36) + le32(0) + le32(0) + le32(22675) + le32(60) + le32(0)
        + le32(0) + le32(0) + le32(0) + le32(0);
    EXPECT_EQ(after.mid(1008), expected);

    EXPECT_TRUE(CheckObEsSMPLAbschnittGibt(path));
    EXPECT_EQ(GetRootKeyFromFolderitem(path), 60);
    EXPECT_EQ(AddSMPLDummyHeaderToFile(path), WavWriteResult::HasSmpl);
    EXPECT_EQ(readAll(path), after);
}

TEST_F(Append, SamplePeriodFollowsTheLastFmt)
{
    struct Case {
        QByteArray wav;
        quint32 period;
    };
    const Case cases[] = {
        {WavBuilder().fmt(1, 44100, 16).data(4).fmt(2, 48000, 24).bytes(), 20833},
        {WavBuilder().fmt(1, 0, 16).data(4).bytes(), 0},
        {WavBuilder().data(4).bytes(), 0},
        {WavBuilder().fmt(1, -44100, 16).data(4).bytes(), 0},
        {WavBuilder().chunk("fmt ", le16(1) + le16(1)).data(4).bytes(), 0}, // too short for its rate
        {WavBuilder("riff", "wave").fmt(1, 96000, 16, "FMT ").bytes(), 10416},
    };
    for (const Case& c : cases) {
        QByteArray out;
        ASSERT_EQ(appendBytes(c.wav, out), WavWriteResult::Done);
        EXPECT_EQ(u32At(out, out.size() - 44 + 16), c.period);
        EXPECT_EQ(out.left(c.wav.size()).mid(8), c.wav.mid(8));
    }
}

TEST_F(Append, RefusesAndLeavesTheFileAlone)
{
    struct Case {
        const char* name;
        QByteArray wav;
        WavWriteResult result;
    };
    const Case cases[] = {
        {"smpl present", WavBuilder().fmt(1, 44100, 16).data(4).smpl(61).bytes(), WavWriteResult::HasSmpl},
        {"SMPL present", WavBuilder().smpl(61, 0, {}, "SMPL").data(4).bytes(), WavWriteResult::HasSmpl},
        {"not WAVE", WavBuilder("RIFF", "AVI ").data(4).bytes(), WavWriteResult::NotWav},
        {"RIFX", WavBuilder("RIFX").data(4).bytes(), WavWriteResult::NotWav},
        {"last chunk without its pad byte", WavBuilder().fmt(1, 44100, 16).data(5).noPad().bytes(), WavWriteResult::Malformed},
        {"size 0xFFFFFFF8", WavBuilder().fmt(1, 44100, 16).data(4).size(0xFFFFFFF8u).bytes(), WavWriteResult::Malformed},
        {"size past the end", WavBuilder().fmt(1, 44100, 16).data(4).size(40).bytes(), WavWriteResult::Malformed},
        {"tail under 8 bytes", WavBuilder().fmt(1, 44100, 16).data(4).raw("smpl").bytes(), WavWriteResult::Malformed},
        {"RIFF size would overflow", WavBuilder().riffSize(0xFFFFFFF0u).data(4).bytes(), WavWriteResult::Malformed},
        {"shorter than a header", QByteArray("RIFF\x04\0\0\0WAV", 11), WavWriteResult::NotWav},
    };
    for (const Case& c : cases) {
        const QString path = put("r.wav", c.wav);
        EXPECT_EQ(AddSMPLDummyHeaderToFile(path), c.result) << c.name;
        EXPECT_EQ(readAll(path), c.wav) << c.name;
    }
    EXPECT_EQ(AddSMPLDummyHeaderToFile(dir.path()), WavWriteResult::NoFile);
    EXPECT_EQ(AddSMPLDummyHeaderToFile(dir.filePath("none.wav")), WavWriteResult::NoFile);
    EXPECT_EQ(AddSMPLDummyHeaderToFile(QString()), WavWriteResult::NoFile);
}

TEST_F(Reorder, SwitchBothWaysWithUnpaddedOddChunks)
{
    // The inst chunk lacks its pad byte, the odd data chunk has a non-zero one.
    const QByteArray in = WavBuilder()
                              .chunk("LIST", "INFOabcd")
                              .fmt(2, 44100, 16)
                              .inst(60, -3)
                              .noPad()
                              .chunk("cue ", le32(0))
                              .data(5)
                              .padByte('\x7f')
                              .chunk("acid", QByteArray(24, '\x02'))
                              .smpl(60, 0, {{1, 2}})
                              .bytes();
    const QByteArray after = WavBuilder()
                                 .fmt(2, 44100, 16)
                                 .data(5)
                                 .smpl(60, 0, {{1, 2}})
                                 .inst(60, -3)
                                 .chunk("acid", QByteArray(24, '\x02'))
                                 .chunk("LIST", "INFOabcd")
                                 .chunk("cue ", le32(0))
                                 .bytes();
    const QByteArray before = WavBuilder()
                                  .fmt(2, 44100, 16)
                                  .smpl(60, 0, {{1, 2}})
                                  .inst(60, -3)
                                  .data(5)
                                  .chunk("acid", QByteArray(24, '\x02'))
                                  .chunk("LIST", "INFOabcd")
                                  .chunk("cue ", le32(0))
                                  .bytes();
    const QString path = put("o.wav", in);
    ASSERT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, false), WavWriteResult::Done);
    EXPECT_EQ(readAll(path), after);
    EXPECT_EQ(readAll(path).size(), in.size() + 1) << "the inst chunk gains its pad byte";
    ASSERT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, true), WavWriteResult::Done);
    EXPECT_EQ(readAll(path), before);
    ASSERT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, false), WavWriteResult::Done);
    EXPECT_EQ(readAll(path), after);
}

TEST_F(Reorder, RewritesEvenWhenInOrder)
{
    struct Case {
        const char* name;
        QByteArray in, out;
    };
    const Case cases[] = {
        {"header alone", WavBuilder().bytes(), QByteArray("RIFF\x04\0\0\0WAVE", 12)},
        {"in order", WavBuilder().fmt(1, 44100, 16).data(8).smpl(60).bytes(), WavBuilder().fmt(1, 44100, 16).data(8).smpl(60).bytes()},
        {"lower-case header, IDs kept as written",
         WavBuilder("riff", "wave").data(2, "Data").fmt(1, 44100, 16, " Fmt").bytes(),
         WavBuilder().fmt(1, 44100, 16, " Fmt").data(2, "Data").bytes()},
        {"false RIFF size", WavBuilder().riffSize(20).fmt(1, 44100, 16).smpl(60).data(8).bytes(),
         WavBuilder().fmt(1, 44100, 16).data(8).smpl(60).bytes()},
        {"two data chunks keep their order", WavBuilder().data(2, "data").fmt(1, 8000, 8).chunk("data", "xyzw").bytes(),
         WavBuilder().fmt(1, 8000, 8).data(2, "data").chunk("data", "xyzw").bytes()},
        {"no fmt, no data", WavBuilder().chunk("LIST", "ab").smpl(60).bytes(), WavBuilder().smpl(60).chunk("LIST", "ab").bytes()},
        {"last odd chunk without pad byte", WavBuilder().fmt(1, 44100, 16).data(3).noPad().bytes(),
         WavBuilder().fmt(1, 44100, 16).data(3).bytes()},
        {"odd chunk without pad byte in the middle", WavBuilder().data(3).noPad().fmt(1, 44100, 16).bytes(),
         WavBuilder().fmt(1, 44100, 16).data(3).bytes()},
        {"padded inst", WavBuilder().inst(60).chunk("LIST", "abcd").fmt(1, 44100, 16).bytes(),
         WavBuilder().fmt(1, 44100, 16).inst(60).chunk("LIST", "abcd").bytes()},
        {"size 0 chunk", WavBuilder().chunk("fact", {}).fmt(1, 44100, 16).bytes(), WavBuilder().fmt(1, 44100, 16).chunk("fact", {}).bytes()},
    };
    for (const Case& c : cases) {
        const QString path = put("w.wav", c.in);
        EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, false), WavWriteResult::Done) << c.name;
        EXPECT_EQ(readAll(path), c.out) << c.name;
    }
}

TEST_F(Reorder, MalformedFilesAreRefusedUnchanged)
{
    struct Case {
        const char* name;
        QByteArray wav;
        WavWriteResult result;
    };
    const Case cases[] = {
        {"size 0xFFFFFFF8", WavBuilder().fmt(1, 44100, 16).chunk("junk", {}).size(0xFFFFFFF8u).data(4).bytes(), WavWriteResult::Malformed},
        {"size past the end", WavBuilder().fmt(1, 44100, 16).data(4).size(5000).bytes(), WavWriteResult::Malformed},
        {"tail under 8 bytes", WavBuilder().fmt(1, 44100, 16).data(4).raw("LIST\0\0").bytes(), WavWriteResult::Malformed},
        {"not WAVE", WavBuilder("RIFF", "WAVX").data(4).bytes(), WavWriteResult::NotWav},
        {"RF64", WavBuilder("RF64").data(4).bytes(), WavWriteResult::NotWav},
        {"empty file", QByteArray(), WavWriteResult::NotWav},
    };
    for (const Case& c : cases) {
        const QString path = put("m.wav", c.wav);
        EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, true), c.result) << c.name;
        EXPECT_EQ(readAll(path), c.wav) << c.name;
    }
    EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(dir.path(), false), WavWriteResult::NoFile);
    EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(dir.filePath("gone.wav"), false), WavWriteResult::NoFile);
}

TEST(MalformedWav, ReadersGiveNothingWhereTheFileIsBroken)
{
    // The same broken files, seen by the readers: no crash, no value from outside a chunk.
    struct Case {
        const char* name;
        QByteArray wav;
        qint64 frames, unity;
    };
    const Case cases[] = {
        {"size 0xFFFFFFF8 before smpl", WavBuilder().fmt(1, 44100, 16).data(4).chunk("junk", {}).size(0xFFFFFFF8u).smpl(60).bytes(), 2, -1},
        {"data past the end", WavBuilder().fmt(1, 44100, 16).smpl(60).data(4).size(5000).bytes(), -1, 60},
        {"tail under 8 bytes", WavBuilder().fmt(1, 44100, 16).data(4).raw("smpl\x24").bytes(), 2, -1},
        {"zero channels", WavBuilder().fmt(0, 44100, 16).data(4).smpl(60).bytes(), -1, 60},
    };
    for (const Case& c : cases) {
        const auto h = headerOf(c.wav);
        EXPECT_EQ(h.frameCount, c.frames) << c.name;
        EXPECT_EQ(h.unityNote, c.unity) << c.name;
        EXPECT_EQ(instOf(c.wav).instPos, -1) << c.name;
    }
}

TEST_F(Files, LockedFilesAreLeftAlone)
{
    const QByteArray wav = WavBuilder().data(4).fmt(1, 44100, 16).bytes();
    const QString path = put("l.wav", wav);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, false), WavWriteResult::Locked);
    EXPECT_EQ(AddSMPLDummyHeaderToFile(path), WavWriteResult::Locked);
    EXPECT_EQ(readAll(path), wav);
    // A locked file that is no WAV file is refused for that first.
    const QString text = put("t.wav", "not a wave");
    ASSERT_TRUE(QFile::setPermissions(text, QFileDevice::ReadOwner));
    EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(text, false), WavWriteResult::NotWav);
}

TEST_F(Files, RewriteKeepsPermissions)
{
    const QString path = put("p.wav", WavBuilder().data(4).fmt(1, 44100, 16).bytes());
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, perms));
    ASSERT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, false), WavWriteResult::Done);
    ASSERT_EQ(AddSMPLDummyHeaderToFile(path), WavWriteResult::Done);
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), perms);
}

TEST(WriteFailure, IsReportedAndWritesNoPartialResult)
{
    QByteArray in = WavBuilder().fmt(1, 44100, 16).data(100).smpl(60).bytes();
    QBuffer src(&in);
    src.open(QIODevice::ReadOnly);
    for (qint64 room : {qint64(0), qint64(11), qint64(60)}) {
        FailingDevice out(room);
        EXPECT_EQ(wav::reorderChunks(src, out, true), WavWriteResult::WriteFailed) << room;
    }
    QByteArray noSmpl = WavBuilder().fmt(1, 44100, 16).data(100).bytes();
    QBuffer src2(&noSmpl);
    src2.open(QIODevice::ReadOnly);
    for (qint64 room : {qint64(0), qint64(20), qint64(noSmpl.size())}) {
        FailingDevice out(room);
        EXPECT_EQ(wav::appendDefaultSmpl(src2, out), WavWriteResult::WriteFailed) << room;
    }
}
