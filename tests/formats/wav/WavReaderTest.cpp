#include "formats/wav/WavReader.h"

#include "formats/wav/WavFiles.h"

#include "WavBuilder.h"
#include "WavTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(WavHeader, CanonicalFile)
{
    const auto h = headerOf(WavBuilder().fmt(2, 44100, 16).data(1000).bytes());
    EXPECT_EQ(h.dataSizePos, 40);
    EXPECT_EQ(h.frameCount, 250);
    EXPECT_EQ(h.unityNote, -1);
    EXPECT_EQ(h.pitchCents, 0);
    EXPECT_EQ(h.loopStart, -1);
    EXPECT_EQ(h.loopEnd, -1);
}

TEST(WavHeader, FrameCounts)
{
    struct Case {
        qint16 channels, bits;
        quint32 size;
        qint64 frames;
    };
    const Case cases[] = {
        {1, 8, 100, 100}, {2, 8, 100, 50},    {1, 16, 100, 50}, {2, 16, 1000, 250}, {2, 16, 1001, 250},
        {1, 24, 30, 10},  {2, 24, 600, 100},  {1, 12, 3, 2},    {2, 12, 6, 2},      {1, 12, 4, 2},
        {1, 16, 0, 0},    {1, 32, 40, 10},
        // no frame count, never a division by zero
        {0, 16, 100, -1}, {1, 0, 100, -1},    {-2, 16, 100, -1}, {2, -16, 100, -1},
    };
    for (const Case& c : cases) {
        const auto h = headerOf(WavBuilder().fmt(c.channels, 44100, c.bits).data(c.size).bytes());
        EXPECT_EQ(h.frameCount, c.frames) << c.channels << " ch, " << c.bits << " bit, " << c.size << " bytes";
    }
}

TEST(WavHeader, PitchFractionCents)
{
    const std::pair<quint32, qint64> cases[] = {
        {0, 0}, {1u << 31, 50}, {0xFFFFFFFFu, 100}, {1u << 30, 25}, {1u << 25, 1}, {1u << 24, 0}, {3u << 30, 75},
    };
    for (const auto& [fraction, cents] : cases) {
        EXPECT_EQ(wav::pitchFractionCents(fraction), cents) << fraction;
        EXPECT_EQ(headerOf(WavBuilder().fmt(1, 44100, 16).smpl(60, fraction).data(2).bytes()).pitchCents, cents);
    }
}

TEST(WavHeader, Loops)
{
    auto none = headerOf(WavBuilder().fmt(1, 44100, 16).data(2).smpl(61).bytes());
    EXPECT_EQ(none.unityNote, 61);
    EXPECT_EQ(none.loopStart, -1);
    EXPECT_EQ(none.loopEnd, -1);

    auto one = headerOf(WavBuilder().fmt(1, 44100, 16).data(2).smpl(61, 0, {{100, 1900}}).bytes());
    EXPECT_EQ(one.loopStart, 100);
    EXPECT_EQ(one.loopEnd, 1900);

    auto two = headerOf(WavBuilder().smpl(61, 0, {{5, 50}, {7, 70}}).bytes());
    EXPECT_EQ(two.loopStart, 5);
    EXPECT_EQ(two.loopEnd, 50);

    // A loop count the chunk has no room for: no loop, not the bytes behind it.
    auto claimed = headerOf(WavBuilder().smpl(61, 0, {}, "smpl", 1).chunk("LIST", QByteArray(24, '\x07')).bytes());
    EXPECT_EQ(claimed.unityNote, 61);
    EXPECT_EQ(claimed.loopStart, -1);
    EXPECT_EQ(claimed.loopEnd, -1);

    auto negativeCount = headerOf(WavBuilder().smpl(61, 0, {{5, 50}}, "smpl", -1).bytes());
    EXPECT_EQ(negativeCount.loopStart, -1);
}

TEST(WavHeader, LastChunkOfEachKindCounts)
{
    auto h = headerOf(WavBuilder()
                          .fmt(1, 44100, 8)
                          .smpl(50, 1u << 31, {{1, 2}})
                          .data(100)
                          .fmt(2, 44100, 16)
                          .data(40)
                          .smpl(70, 0, {{3, 4}})
                          .bytes());
    EXPECT_EQ(h.unityNote, 70);
    EXPECT_EQ(h.pitchCents, 0);
    EXPECT_EQ(h.loopStart, 3);
    EXPECT_EQ(h.loopEnd, 4);
    EXPECT_EQ(h.frameCount, 10);
    EXPECT_EQ(h.dataSizePos, 12 + 24 + 68 + 108 + 24 + 4);

    auto before = headerOf(WavBuilder().fmt(1, 44100, 16).smpl(64, 0, {{9, 99}}).data(20).bytes());
    auto after = headerOf(WavBuilder().fmt(1, 44100, 16).data(20).smpl(64, 0, {{9, 99}}).bytes());
    EXPECT_EQ(before.unityNote, after.unityNote);
    EXPECT_EQ(before.loopEnd, after.loopEnd);
    EXPECT_EQ(before.frameCount, after.frameCount);

    // A smpl chunk too short for its unity note is no smpl chunk to read.
    auto shortLast = headerOf(WavBuilder().smpl(50, 1u << 31, {{1, 2}}).chunk("smpl", QByteArray(8, '\x46')).bytes());
    EXPECT_EQ(shortLast.unityNote, 50);
    EXPECT_EQ(shortLast.pitchCents, 50);
    EXPECT_EQ(shortLast.loopEnd, 2);
}

TEST(WavHeader, UnityNoteAndRootKey)
{
    QTemporaryDir dir;
    const QString p300 = dir.filePath("a.wav"), pNeg = dir.filePath("b.wav"), pNone = dir.filePath("c.wav");
    ASSERT_TRUE(WavBuilder().smpl(300).writeTo(p300));
    ASSERT_TRUE(WavBuilder().smpl(-5).writeTo(pNeg));
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(2).writeTo(pNone));
    EXPECT_EQ(headerOf(WavBuilder().smpl(300).bytes()).unityNote, 300);
    EXPECT_EQ(GetRootKeyFromFolderitem(p300), 300);
    EXPECT_EQ(headerOf(WavBuilder().smpl(-5).bytes()).unityNote, -5);
    EXPECT_EQ(GetRootKeyFromFolderitem(pNeg), -1);
    EXPECT_EQ(GetRootKeyFromFolderitem(pNone), -1);
    EXPECT_EQ(GetRootKeyFromFolderitem(dir.path()), -1);
    EXPECT_EQ(GetRootKeyFromFolderitem(QString()), -1);
}

TEST(WavHeader, IdsInAnyCaseAndLowerCaseHeader)
{
    auto h = headerOf(WavBuilder("riff", "wave")
                          .fmt(1, 44100, 16, "FMT ")
                          .chunk("LIST", "INFO")
                          .data(20, "DATA")
                          .smpl(72, 0, {{1, 9}}, "SMPL")
                          .bytes());
    EXPECT_EQ(h.unityNote, 72);
    EXPECT_EQ(h.frameCount, 10);
    EXPECT_EQ(h.loopEnd, 9);
    EXPECT_EQ(headerOf(WavBuilder().fmt(1, 44100, 16).data(20, "Data").bytes()).frameCount, 10);
}

TEST(WavHeader, DataWithoutFmt)
{
    auto h = headerOf(WavBuilder().data(20).bytes());
    EXPECT_EQ(h.dataSizePos, 16);
    EXPECT_EQ(h.frameCount, -1);
}

TEST(WavHeader, ChunksTooShortForTheirFields)
{
    // A short chunk's fields are not taken from the chunk behind it.
    auto shortFmt = headerOf(WavBuilder().chunk("fmt ", le16(1) + le16(1) + le32(44100)).data(20).bytes());
    EXPECT_EQ(shortFmt.frameCount, -1);
    EXPECT_EQ(shortFmt.dataSizePos, 12 + 16 + 4);

    auto smpl14 = headerOf(WavBuilder().chunk("smpl", QByteArray(14, '\0')).chunk("LIST", le32(0x40404040) + le32(7)).bytes());
    EXPECT_EQ(smpl14.unityNote, -1);
    EXPECT_EQ(smpl14.pitchCents, 0);

    auto smpl16 = headerOf(WavBuilder().chunk("smpl", QByteArray(12, '\0') + le32(62)).chunk("LIST", le32(1u << 31)).bytes());
    EXPECT_EQ(smpl16.unityNote, 62);
    EXPECT_EQ(smpl16.pitchCents, 0);
}

TEST(WavHeader, MalformedFilesKeepWhatWasFoundBefore)
{
    // A size that runs past the end is not followed: what lies behind it is not read.
    auto h = headerOf(WavBuilder()
                          .fmt(1, 44100, 16)
                          .data(20)
                          .chunk("junk", {})
                          .size(0xFFFFFFF8u)
                          .smpl(60, 0, {{1, 2}})
                          .bytes());
    EXPECT_EQ(h.frameCount, 10);
    EXPECT_EQ(h.unityNote, -1);

    auto truncatedData = headerOf(WavBuilder().fmt(1, 44100, 16).data(20).size(2000).bytes());
    EXPECT_EQ(truncatedData.frameCount, -1);
    EXPECT_EQ(truncatedData.dataSizePos, -1);

    auto tail = headerOf(WavBuilder().fmt(1, 44100, 16).data(20).raw("smp").bytes());
    EXPECT_EQ(tail.frameCount, 10);

    for (const QByteArray& b : {QByteArray(), QByteArray("RIFF"), QByteArray("RIFF\0\0\0\0WAVE", 12)}) {
        auto e = headerOf(b);
        EXPECT_EQ(e.dataSizePos, -1);
        EXPECT_EQ(e.frameCount, -1);
    }
}

TEST(WavHeader, FilesThatGiveNothing)
{
    QTemporaryDir dir;
    const QString rifx = dir.filePath("x.wav"), text = dir.filePath("t.wav");
    ASSERT_TRUE(WavBuilder("RIFX").fmt(1, 44100, 16).data(20).smpl(60).writeTo(rifx));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<region> sample=a.wav\n");
    }
    for (const QString& path : {rifx, text, dir.path(), dir.filePath("missing.wav"), QString()}) {
        qint64 a = 7, b = 7, c = 7, d = 7, e = 7, f = 7; // what the caller passes in never survives
        GetHeaderInfosFromFolderItem(path, a, b, c, d, e, f);
        EXPECT_EQ((std::vector<qint64>{a, b, c, d, e, f}), (std::vector<qint64>{-1, -1, 0, -1, -1, -1})) << path.toStdString();
    }
    const QString good = dir.filePath("g.wav");
    ASSERT_TRUE(WavBuilder().fmt(2, 44100, 16).data(1000).smpl(60, 1u << 31, {{10, 20}}).writeTo(good));
    qint64 a, b, c, d, e, f;
    GetHeaderInfosFromFolderItem(good, a, b, c, d, e, f);
    EXPECT_EQ((std::vector<qint64>{a, b, c, d, e, f}), (std::vector<qint64>{40, 60, 50, 250, 10, 20}));
}

// The last inst chunk that holds all seven fields counts, as the key writer's does.
TEST(WavInst, ReadsTheInstChunkThatCounts)
{
    const QByteArray file = WavBuilder()
                                .fmt(1, 44100, 16)
                                .data(20)
                                .inst(10)
                                .inst(0xFF, qint8(0xCE), qint8(0x80), 1, 2, 3, 4)
                                .chunk("inst", "\x3c\x05\x00")
                                .bytes();
    auto i = instOf(file);
    EXPECT_EQ(i.instPos, 12 + 24 + 28 + 16);
    EXPECT_EQ(i.unshiftedNote, 255);
    EXPECT_EQ(i.fineTune, -50);
    EXPECT_EQ(i.gain, -128);
    EXPECT_EQ(i.lowNote, 1);
    EXPECT_EQ(i.highNote, 2);
    EXPECT_EQ(i.lowVelocity, 3);
    EXPECT_EQ(i.highVelocity, 4);

    EXPECT_EQ(instOf(WavBuilder("riff", "wave").inst(61, 12, 0, 0, 127, 0, 127, "INST").data(2).bytes()).fineTune, 12);
    EXPECT_EQ(instOf(WavBuilder().inst(61, 5).bytes()).instPos, 12);
    EXPECT_EQ(instOf(WavBuilder().data(3).noPad().inst(60, 5).bytes()).fineTune, 5) << "behind a missing pad byte";
}

TEST(WavInst, NothingOrAll)
{
    auto expectNone = [](const WavInstInfo& i, const char* what) {
        EXPECT_EQ(i.instPos, -1) << what;
        EXPECT_EQ(i.unshiftedNote, -1) << what;
        EXPECT_EQ(i.fineTune, 0) << what;
        EXPECT_EQ(i.gain, 0) << what;
        EXPECT_EQ(i.lowNote, -1) << what;
        EXPECT_EQ(i.highVelocity, -1) << what;
    };
    expectNone(instOf(WavBuilder().bytes()), "header alone");
    expectNone(instOf(WavBuilder().fmt(1, 44100, 16).data(20).bytes()), "no inst");
    expectNone(instOf(WavBuilder().chunk("inst", "\x3c\x05\x00").chunk("LIST", "abcd").bytes()), "inst of 3 bytes");
    expectNone(instOf(WavBuilder().data(3).size(0xFFFFFFFFu).inst(60, 5).bytes()), "inst behind a size past the end");
    expectNone(instOf(WavBuilder("RF64").inst(60, 5).bytes()), "RF64");

    QTemporaryDir dir;
    qint64 v[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    GetInstHeaderInfosFromFolderItem(dir.path(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    EXPECT_EQ(std::vector<qint64>(v, v + 8), (std::vector<qint64>{-1, -1, 0, 0, -1, -1, -1, -1}));
    const QString p = dir.filePath("i.wav");
    ASSERT_TRUE(WavBuilder().inst(60, -7, 3, 10, 20, 30, 40).writeTo(p));
    GetInstHeaderInfosFromFolderItem(p, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    EXPECT_EQ(std::vector<qint64>(v, v + 8), (std::vector<qint64>{12, 60, -7, 3, 10, 20, 30, 40}));
}

TEST(WavSmplTest, FindsSmplChunksOnly)
{
    EXPECT_TRUE(smplIn(WavBuilder().fmt(1, 44100, 16).data(20).smpl(60).bytes()));
    EXPECT_TRUE(smplIn(WavBuilder("riff", "Wave").inst(60).smpl(60, 0, {}, "SMPL").bytes()));
    EXPECT_FALSE(smplIn(WavBuilder().fmt(1, 44100, 16).data(20).bytes()));
    EXPECT_FALSE(smplIn(WavBuilder("RIFF", "AIFF").smpl(60).bytes()));
    EXPECT_FALSE(smplIn(WavBuilder().data(20).size(0xFFFFFFF8u).smpl(60).bytes()));

    QTemporaryDir dir;
    const QString p = dir.filePath("s.wav");
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(20).smpl(60).writeTo(p));
    EXPECT_TRUE(CheckObEsSMPLAbschnittGibt(p));
    EXPECT_FALSE(CheckObEsSMPLAbschnittGibt(dir.path()));
    EXPECT_FALSE(CheckObEsSMPLAbschnittGibt(dir.filePath("none.wav")));
    EXPECT_FALSE(CheckObEsSMPLAbschnittGibt(QString()));
}

// Another program swaps a pipe and the file back and forth at the path while
// it is opened again and again: what the look-up saw is never trusted, and
// no open waits on the pipe for a writer.
TEST(WavFiles, APipeSwappedInForTheFileNeverHoldsAnOpen)
{
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    const QByteArray file = QFile::encodeName(path);
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).smpl(40).data(4).writeTo(path));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0644), 0);
    if (::renameat2(AT_FDCWD, file.constData(), AT_FDCWD, pipe.constData(), RENAME_EXCHANGE) != 0)
        GTEST_SKIP() << "the file system cannot swap two entries";
    std::atomic<bool> swapping{true};
    std::atomic<bool> opensEnded{false};
    bool held = false;
    std::thread other([&] {
        for (const auto until = std::chrono::steady_clock::now() + 300ms; std::chrono::steady_clock::now() < until;)
            ::renameat2(AT_FDCWD, file.constData(), AT_FDCWD, pipe.constData(), RENAME_EXCHANGE);
        swapping = false;
        // An open still waiting on the pipe after a second is held: a writer lets it end.
        for (int wait = 0; !opensEnded; ++wait) {
            std::this_thread::sleep_for(10ms);
            held = held || wait >= 100;
            for (const QByteArray& name : {file, pipe})
                if (const int fd = held ? ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1; fd >= 0)
                    ::close(fd);
        }
    });
    int opened = 0;
    while (swapping) {
        QFile f;
        opened += wav::openExistingFile(path, f, QIODevice::ReadOnly) ? 1 : 0;
    }
    opensEnded = true;
    other.join();
    EXPECT_FALSE(held) << "an open waited on the pipe";
    EXPECT_GT(opened, 0);
}
