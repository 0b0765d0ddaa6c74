/*
 * Checks the calls that set a WAV file's root key, append a default smpl chunk or reorder its
 * chunks, mostly by comparing the whole file afterwards with bytes put together by WavBuilder. The
 * fixture Files writes an input into a fresh temporary folder, a test runs a writer on it, and
 * readAll and statOf show what became of the bytes and of the inode. Keys and appended chunks are
 * expected in the file itself, while a reorder that moves chunks is expected to leave a new file
 * that has kept the old one's owner, mode and attributes. Later tests change the path, the links
 * or the rights around the writer. Tests that need root or a file system feature skip themselves
 * where it is lacking.
 */
#include "formats/wav/WavWriter.h"

#include "formats/wav/WavEdit.h"
#include "formats/wav/WavFiles.h"
#include "formats/wav/WavReader.h"

#include "fileio/FileMetadata.h"
#include "fileio/Reasons.h"

#include "AnotherUser.h"
#include "FileAttributes.h"
#include "FileBytes.h"
#include "FileSeams.h"
#include "OpenWatch.h"
#include "QtPrint.h"
#include "RemovableAtEnd.h"
#include "WavBuilder.h"
#include "WavTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string_view>
#include <tuple>
#include <utility>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Follows links, as stat does. A failure is recorded but does not stop the test, and the caller
// then gets a zeroed struct, so a comparison of two failed calls would look equal.
struct stat statOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << qPrintable(path);
    return st;
}

// The root-key window's write: key 61, a default smpl chunk where none is.
WavWriteResult writeKey61(const QString& path, bool reorder, QString* reason = nullptr)
{
    wav::WavEditRequest request;
    request.key = 61;
    // With AppendIfMissing a file that has a smpl chunk gets its key changed there, and one
    // without gets a chunk of 44 bytes behind its last byte. The tests pick the path by giving the
    // input a smpl chunk or not.
    request.smpl = wav::WavEditRequest::Smpl::AppendIfMissing;
    // The order is a wish on top of the key: where it cannot be met the key is still written, and
    // the result is Done with a reason.
    if (reorder)
        request.reorderSmplBeforeData = true;
    const WavWriteOutcome outcome = wav::editWavFile(path, request);
    // The reason is handed on whatever the result is, because a write that is Done can still have
    // something to tell.
    if (reason)
        *reason = outcome.why();
    return outcome.result;
}

// A file that cannot be opened reads as empty, so an expected value that is not empty also proves
// that the file can be read.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Does no bounds check: the caller must know that the array holds at least pos + 4 bytes. Offset 4
// of a WAV file is its RIFF size.
quint32 u32At(const QByteArray& b, qsizetype pos)
{
    return qFromLittleEndian<quint32>(b.constData() + pos);
}

// GoogleTest makes a new fixture for every test, so each one starts with an empty folder of its
// own.
struct Files : ::testing::Test {
    QTemporaryDir dir;
    // Opening with WriteOnly empties a file that is there already but keeps its inode, owner and
    // mode, so a round that needs a fresh file must remove the old one first. The bytes are
    // flushed when f goes out of scope, before the caller uses the path.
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
    // Opens itself, since QIODevice refuses writes on a device that is not open.
    explicit FailingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A write is taken whole or not at all: with 11 bytes of room a write of 12 fails and leaves
    // the room at 11, so a later write of 4 would still be taken.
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

// Takes the input by value because QBuffer wants an array it may change. The output should come in
// empty: QBuffer, unlike QFile, does not empty its array when opened with WriteOnly.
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
    // Pins the builder's arithmetic first, so that a wrong input is not mistaken for a wrong write
    // below.
    ASSERT_EQ(before.size(), 1008);
    ASSERT_EQ(u32At(before, 4), 1000u);
    const QString path = put("a.wav", before);

    ASSERT_EQ(AddSMPLDummyHeaderToFile(path), WavWriteResult::Done);
    const QByteArray after = readAll(path);
    // The chunk is 8 bytes of header and 36 of body: 1008 + 44 = 1052, and the RIFF size goes from
    // 1000 to 1044.
    ASSERT_EQ(after.size(), 1052);
    EXPECT_EQ(u32At(after, 4), 1044u);
    EXPECT_EQ(after.left(4), "RIFF");
    // Everything from the WAVE mark to the old end must be the same. Only the four bytes of the
    // RIFF size before it may differ.
    EXPECT_EQ(after.mid(8, 1000), before.mid(8));
    // The third value of the body is the sample period in nanoseconds, cut and not rounded:
    // 1,000,000,000 / 44,100 = 22,675.7 gives 22675. The fourth is the root key, 60 by default.
    const QByteArray expected = "smpl" + le32(36) + le32(0) + le32(0) + le32(22675) + le32(60) + le32(0)
        + le32(0) + le32(0) + le32(0) + le32(0);
    EXPECT_EQ(after.mid(1008), expected);

    EXPECT_TRUE(CheckObEsSMPLAbschnittGibt(path));
    EXPECT_EQ(GetRootKeyFromFolderitem(path), 60);
    // A second call must not add a second chunk: it reports the one that is there and leaves the
    // bytes as they are.
    EXPECT_EQ(AddSMPLDummyHeaderToFile(path), WavWriteResult::HasSmpl);
    EXPECT_EQ(readAll(path), after);
}

// The RIFF size a write leaves is the file's length less 8, whatever the
// file said before, wherever the walk reaches the end of the file.
TEST_F(Append, TheRiffSizeLeftIsTheLengthLessEight)
{
    const QByteArray plain = WavBuilder().fmt(1, 44100, 16).data(1000).bytes();
    const QByteArray withSmpl = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(40).bytes();
    ASSERT_EQ(plain.size(), 1044);
    struct Case {
        const char* what;
        QByteArray wav;
        quint32 riffSize;
        // False only for the file whose walk does not end on the file's end, where the size must
        // stay at the number put in.
        bool mended; // else the size stays as it was
    };
    // In the third case the old size plus 44 does not fit: 0xFFFFFFF0 + 44 is 28 past 2^32, so a
    // sum in 32 bits would come out as 28. Taking the size from the file's length avoids that. The
    // cases with withSmpl append nothing, which shows that a key written in place mends the size
    // as well.
    const Case cases[] = {
        {"0, as a recorder leaves it, and a chunk added", plain, 0, true},
        {"500 for 1,044 bytes, and a chunk added", plain, 500, true},
        {"past what 32 bits hold with the chunk, and a chunk added", plain, 0xFFFFFFF0u, true},
        {"44 short after a cut append, and a key", withSmpl, quint32(withSmpl.size() - 8 - 44), true},
        {"0, and a key", withSmpl, 0, true},
        {"the walk ends before the last pad byte", WavBuilder().fmt(1, 44100, 16).smpl(40).data(5).noPad().bytes(), 7,
         false},
        {"right already", withSmpl, quint32(withSmpl.size() - 8), true},
    };
    for (const Case& c : cases) {
        QByteArray wav = c.wav;
        // The builder's own size is overwritten here, after the chunks are built, so the rest of
        // the file stays well formed.
        wav.replace(4, 4, le32(c.riffSize));
        const QString path = put("r.wav", wav);
        EXPECT_EQ(writeKey61(path, false), WavWriteResult::Done) << c.what;
        const QByteArray after = readAll(path);
        EXPECT_EQ(GetRootKeyFromFolderitem(path), 61) << c.what;
        // For plain with its chunk that is 1044 + 44 - 8 = 1080, whichever of the three sizes it
        // began with.
        EXPECT_EQ(u32At(after, 4), c.mended ? quint32(after.size() - 8) : c.riffSize) << c.what;
        EXPECT_EQ(after.mid(8, wav.size() - 8).size(), wav.size() - 8) << c.what;
    }
    // The chunk alone, as the header tools' own command adds it.
    QByteArray zero = plain;
    // Puts the size to 0 again for the call that adds a chunk without setting a key, as that call
    // has to mend it too.
    zero.replace(4, 4, le32(0));
    const QString path = put("z.wav", zero);
    ASSERT_EQ(AddSMPLDummyHeaderToFile(path), WavWriteResult::Done);
    EXPECT_EQ(u32At(readAll(path), 4), 1044u + 44u - 8u);
}

// The chunk goes behind the file's last byte: the file keeps its inode, so
// every hard link sees it, and a file the user may write gains it in a
// folder the user may not.
TEST_F(Append, TheChunkIsAddedToTheFileItself)
{
    const QByteArray before = WavBuilder().fmt(1, 44100, 16).inst(40).data(964).bytes();
    // Header, four values and 20 zero bytes make up the 44 bytes: 8 + 16 + 20. The key here is 61
    // from the start, not the default 60.
    QByteArray expected = before + "smpl" + le32(36) + le32(0) + le32(0) + le32(22675) + le32(61) + QByteArray(20, '\0');
    expected.replace(4, 4, le32(u32At(before, 4) + 44));
    // The key also goes into the inst chunk, whose first body byte holds it, 8 bytes behind the
    // chunk's ID.
    expected[before.indexOf("inst") + 8] = char(61);

    const QString path = put("a.wav", before);
    const QString link = dir.filePath("link.wav");
    // A writer that replaced the file by a new one would leave this second name with the old
    // bytes, which is what the checks below would show.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    const struct stat was = statOf(path);
    ASSERT_EQ(writeKey61(path, false), WavWriteResult::Done);
    EXPECT_EQ(readAll(path), expected);
    EXPECT_EQ(readAll(link), expected) << "both names see the chunk";
    EXPECT_EQ(statOf(path).st_ino, was.st_ino);
    EXPECT_EQ(statOf(link).st_nlink, 2u);
    // Hidden files are listed too, so a temporary file left behind under a dotted name would be
    // found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.wav", "link.wav"}));

    // Mode 0666, another owner, in a folder the writing user may not write;
    // with a reorder asked for, the key and chunk still go in place.
    for (const bool reorder : {false, true}) {
        SCOPED_TRACE(reorder);
        QTemporaryDir locked;
        const RemovableAtEnd removable(locked.path());
        const QString shared = locked.filePath("shared.wav");
        {
            // The inner scope closes the file, so its bytes are on their way before the mode is
            // changed and the file is looked at.
            QFile f(shared);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
        }
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0666), 0);
        // Without the write bit on the folder no entry can be made or renamed in it, so any way
        // through a new file must fail. Only a write into the file itself can succeed.
        ASSERT_EQ(::chmod(QFile::encodeName(locked.path()).constData(), 0555), 0);
        const struct stat sharedWas = statOf(shared);
        // Root would not be held back by the folder's mode, so the write has to run as another
        // user for the test to mean anything.
        EXPECT_EQ(asAnotherUser([&] { return writeKey61(shared, reorder); }), WavWriteResult::Done);
        ::chmod(QFile::encodeName(locked.path()).constData(), 0755);
        EXPECT_EQ(readAll(shared), expected);
        const struct stat sharedNow = statOf(shared);
        // Same inode, owner and mode: the other user wrote into the file and did not become the
        // owner of a copy.
        EXPECT_EQ(sharedNow.st_ino, sharedWas.st_ino);
        EXPECT_EQ(sharedNow.st_uid, sharedWas.st_uid);
        EXPECT_EQ(sharedNow.st_mode, sharedWas.st_mode);
    }
}

TEST_F(Append, SamplePeriodFollowsTheLastFmt)
{
    struct Case {
        QByteArray wav;
        quint32 period;
    };
    // The period is 1,000,000,000 divided by the rate, cut: 48,000 gives 20833 and 96,000 gives
    // 10416. The first case has two fmt chunks and takes the second, though it stands behind the
    // data. A rate of zero, a negative one, a fmt chunk too short to hold one and no fmt chunk at
    // all give 0, and the chunk is still added.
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
        // The added chunk is the last 44 bytes, and its period lies 16 bytes in: 8 of header and
        // two values of 4.
        EXPECT_EQ(u32At(out, out.size() - 44 + 16), c.period);
        // The first 8 bytes are left out because the RIFF size among them has to change.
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
    // A chunk may only be added where the walk reaches the end of the file without a guess, since
    // a reader must find the new chunk by the same walk. Size 0xFFFFFFF8 is one that wraps: with
    // the 8 bytes of header it comes to 0 in 32 bits, and a walk that counted so would stand
    // still. The byte strings with zeros in them are given their length, as they would otherwise
    // end at the first zero.
    const Case cases[] = {
        {"smpl present", WavBuilder().fmt(1, 44100, 16).data(4).smpl(61).bytes(), WavWriteResult::HasSmpl},
        {"SMPL present", WavBuilder().smpl(61, 0, {}, "SMPL").data(4).bytes(), WavWriteResult::HasSmpl},
        {"not WAVE", WavBuilder("RIFF", "AVI ").data(4).bytes(), WavWriteResult::NotWav},
        {"RIFX", WavBuilder("RIFX").data(4).bytes(), WavWriteResult::NotWav},
        {"last chunk without its pad byte", WavBuilder().fmt(1, 44100, 16).data(5).noPad().bytes(), WavWriteResult::Malformed},
        {"size 0xFFFFFFF8", WavBuilder().fmt(1, 44100, 16).data(4).size(0xFFFFFFF8u).bytes(), WavWriteResult::Malformed},
        {"size past the end", WavBuilder().fmt(1, 44100, 16).data(4).size(40).bytes(), WavWriteResult::Malformed},
        {"tail under 8 bytes", WavBuilder().fmt(1, 44100, 16).data(4).raw("smpl").bytes(), WavWriteResult::Malformed},
        // The walk stepped over the inst chunk's missing pad byte: a guess
        // the chunk behind is not built on.
        {"a missing pad byte stepped over",
         WavBuilder().fmt(1, 44100, 16).inst(60).noPad().chunk("LIST", "INFOabcd").bytes(), WavWriteResult::Malformed},
        {"shorter than a header", QByteArray("RIFF\x04\0\0\0WAV", 11), WavWriteResult::NotWav},
        // The walk reaches the end, but with a chunk behind it reads the
        // odd chunk's doubtful pad byte otherwise and never finds the chunk.
        {"a chunk behind it changes the walk",
         QByteArray("RIFF\xf9\xcf\xef\x27wave\0\0\0\0\x03\0\0\0waveWAVE\0\0\0\0\0\0\0\0\x10\0\0\0"
                    "S\0\0\x01\0\0\0\xf5\0\0\0\0\x07\0\0e",
                    56),
         WavWriteResult::Malformed},
    };
    for (const Case& c : cases) {
        const QString path = put("r.wav", c.wav);
        EXPECT_EQ(AddSMPLDummyHeaderToFile(path), c.result) << c.name;
        // Checked for every refusal: the decision must fall before the first byte is written.
        EXPECT_EQ(readAll(path), c.wav) << c.name;
    }
    // A folder, a missing file and an empty path all count as no file.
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
    // With false the data chunk comes before smpl and inst. The acid chunk follows them, and
    // chunks without a place of their own, here LIST and cue, come last in the order they had.
    const QByteArray after = WavBuilder()
                                 .fmt(2, 44100, 16)
                                 .data(5)
                                 .smpl(60, 0, {{1, 2}})
                                 .inst(60, -3)
                                 .chunk("acid", QByteArray(24, '\x02'))
                                 .chunk("LIST", "INFOabcd")
                                 .chunk("cue ", le32(0))
                                 .bytes();
    // With true only data changes its place, behind smpl and inst. All else stands as in the other
    // order.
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
    // The body of inst is 7 bytes long and gets the pad byte it lacked. The pad byte of data is
    // replaced by another, which adds nothing to the length.
    EXPECT_EQ(readAll(path).size(), in.size() + 1) << "the inst chunk gains its pad byte";
    ASSERT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, true), WavWriteResult::Done);
    EXPECT_EQ(readAll(path), before);
    // Going back must give the same bytes as the first time, so switching to and fro loses nothing
    // and adds nothing.
    ASSERT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, false), WavWriteResult::Done);
    EXPECT_EQ(readAll(path), after);
}

TEST_F(Reorder, RewritesEvenWhenInOrder)
{
    struct Case {
        const char* name;
        QByteArray in, out;
    };
    // Here a missing pad byte is no reason to refuse, unlike for an appended chunk: the chunks are
    // laid out anew and each odd one gets its pad. The RIFF size is worked out again too, 4 for a
    // header alone, and the header comes out in capitals, while the chunk IDs keep their spelling
    // and are still recognized. Two chunks of one kind stay in the order they had.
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
        // A file already in order also gives Done, with its bytes unchanged.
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
    // Moving chunks needs the true extent of each, so a size that runs out of the file or a rest
    // too short for an 8-byte chunk header is refused instead of being cut or dropped. An empty
    // file has no header to read and is therefore NotWav, not Malformed.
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
        // A refused file must keep every byte, as there is no second copy of it.
        EXPECT_EQ(readAll(path), c.wav) << c.name;
    }
    EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(dir.path(), false), WavWriteResult::NoFile);
    EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(dir.filePath("gone.wav"), false), WavWriteResult::NoFile);
}

// The new file of a reorder stands in for the old one: another user's file,
// its group, mode, ACL and attributes stay as they were.
TEST_F(Reorder, TheNewFileKeepsOwnerGroupAclAndAttributes)
{
    const QByteArray in = WavBuilder().fmt(1, 44100, 16).data(8).smpl(60).bytes();
    const QString path = put("owned.wav", in);
    QString whyNot;
    // Giving a file to another user takes rights and a file system that can do it, so the test is
    // skipped with the reason, not failed, where that is not possible.
    if (!makePrivateTo(path, kAnotherUser, &whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    // Taken after the attributes are set and before the reorder, as this is the state the new file
    // has to match.
    const struct stat was = statOf(path);
    const KeptAttributes kept = KeptAttributes::of(path);

    ASSERT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, true), WavWriteResult::Done);
    EXPECT_EQ(readAll(path), WavBuilder().fmt(1, 44100, 16).smpl(60).data(8).bytes());
    const struct stat now = statOf(path);
    // Without this check a write into the old file would pass too, as nothing would have had to be
    // carried over.
    EXPECT_NE(now.st_ino, was.st_ino) << "a new file";
    EXPECT_EQ(KeptAttributes::of(path), kept);
}

// The new file of a reorder keeps the old one's file flags (chattr +d +S)
// and file capabilities, which its writes took off and which it is given
// again; where the system refuses it the flags, the file is not reordered.
TEST_F(Reorder, TheNewFileKeepsFlagsAndCapabilitiesOrThereIsNone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file capabilities";
    using FlagChangeRefused = SeamWhile<int(), fileio::setFlagChangeFailureForTesting>;
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "flags refused" : "all kept");
        QString whyNot;
        const std::unique_ptr<QTemporaryDir> folder = folderWithFlags(&whyNot);
        if (!folder)
            GTEST_SKIP() << "no file flags here: " << whyNot.toStdString();
        const QByteArray in = WavBuilder().fmt(1, 44100, 16).data(8).smpl(60).bytes();
        const QString path = folder->filePath(QStringLiteral("f.wav"));
        ASSERT_TRUE(store(path, in));
        ASSERT_TRUE(setFlagsWithTool(path, QStringLiteral("+dS")));
        // The capabilities are set after the bytes are stored, because a write into a file makes
        // the system take them off.
        if (!setCapabilitiesWithTool(path, QStringLiteral("cap_net_raw+ep"), &whyNot))
            GTEST_SKIP() << "no file capabilities here: " << whyNot.toStdString();
        const QString flags = flagsWithTool(path);
        const struct stat was = statOf(path);
        // Declared inside the loop and filled only in the second round, so the first round runs
        // with no refusal in place.
        std::optional<FlagChangeRefused> refusal;
        if (refused)
            refusal.emplace([] { return EPERM; });
        QString reason;
        const WavWriteResult result = WAVHeaderRichtigeReihenfolgeBringen(path, true, &reason);
        // A refused flag ends the whole reorder: the old file stays rather than being replaced by
        // one that lacks its flags.
        EXPECT_EQ(result, refused ? WavWriteResult::WriteFailed : WavWriteResult::Done);
        EXPECT_EQ(reason, refused ? QStringLiteral("a new file could not take its place (Operation not permitted)")
                                  : QString());
        EXPECT_EQ(readAll(path), refused ? in : WavBuilder().fmt(1, 44100, 16).smpl(60).data(8).bytes());
        // The comparison is itself the value to check: the inode is the same exactly in the round
        // where the flags were refused.
        EXPECT_EQ(statOf(path).st_ino == was.st_ino, refused);
        EXPECT_EQ(flagsWithTool(path), flags);
        // The tool is given "cap_net_raw+ep" and reports the same set as "cap_net_raw=ep".
        EXPECT_EQ(capabilitiesWithTool(path), QStringLiteral("cap_net_raw=ep"));
        // Holds in both rounds, so the new file that could not take the flags must have been
        // removed again.
        EXPECT_EQ(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.wav"});
    }
}

// The new file is made in a folder whose default ACL new files take: it
// keeps the old file's mode and takes none of the folder's entries.
TEST_F(Reorder, TheNewFileTakesNothingOfTheFoldersDefaultAcl)
{
    const QByteArray in = WavBuilder().fmt(1, 44100, 16).data(8).smpl(60).bytes();
    const QString path = put("d.wav", in);
    // The file is made before the folder gets its default ACL. Made afterwards, it would have
    // taken the entries itself.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    // Owner rwx, user 4242 rwx, group r-x, mask rwx, others nothing.
    const auto entry = [](quint16 tag, quint16 perm, quint32 id) { return le16(tag) + le16(perm) + le32(id); };
    // The attribute's binary form on Linux: a version of 4 bytes, then entries of 8 bytes with
    // tag, rights and ID, so 4 + 5 * 8 = 44 bytes. Entries without a user or group of their own
    // carry 0xFFFFFFFF as ID.
    const QByteArray acl = le32(2) + entry(0x01, 7, 0xFFFFFFFF) + entry(0x02, 7, 4242) + entry(0x04, 5, 0xFFFFFFFF)
        + entry(0x10, 7, 0xFFFFFFFF) + entry(0x20, 0, 0xFFFFFFFF);
    const QByteArray folder = QFile::encodeName(dir.path());
    if (::setxattr(folder.constData(), "system.posix_acl_default", acl.constData(), size_t(acl.size()), 0) != 0)
        GTEST_SKIP() << "the file system keeps no ACLs here";
    const struct stat was = statOf(path);
    // Makes sure that the old file has no ACL, or finding none on the new one would not be asked
    // for.
    ASSERT_FALSE(attribute(path, "system.posix_acl_access"));

    ASSERT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, true), WavWriteResult::Done);
    const struct stat now = statOf(path);
    EXPECT_NE(now.st_ino, was.st_ino) << "a new file";
    // Where a file has an ACL, the group bits of its mode show the mask, so entries taken from the
    // folder could show up here as well.
    EXPECT_EQ(now.st_mode, was.st_mode);
    EXPECT_FALSE(attribute(path, "system.posix_acl_access")) << "no ACL the old file did not have";
    EXPECT_FALSE(attribute(path, "system.posix_acl_default"));
    EXPECT_EQ(readAll(path), WavBuilder().fmt(1, 44100, 16).smpl(60).data(8).bytes());
}

// A new file would leave the other names with the old one: the file is
// not reordered, and the reason says why.
TEST_F(Reorder, AFileWithOtherHardLinksIsNotReorderedButGetsItsKey)
{
    const QByteArray in = WavBuilder().fmt(1, 44100, 16).data(8).inst(40).bytes();
    const QString path = put("h.wav", in);
    const QString link = dir.filePath("h2.wav");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    QString reason;
    // The refusal comes before anything is changed, and the reason is text for the user.
    EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, true, &reason), WavWriteResult::WriteFailed);
    EXPECT_EQ(reason, QStringLiteral("it has other hard links"));
    EXPECT_EQ(readAll(path), in);

    // The same file with a key and an order asked for: the key is written, the order is not, and
    // the result is Done with the reason for the part left undone.
    ASSERT_EQ(writeKey61(path, true, &reason), WavWriteResult::Done);
    EXPECT_EQ(reason, QStringLiteral("it has other hard links"));
    // Read through the other name, which sees the key only if the write went into the shared
    // inode.
    const QByteArray after = readAll(link);
    EXPECT_EQ(after.indexOf("data"), in.indexOf("data")) << "the order is kept";
    EXPECT_EQ(GetRootKeyFromFolderitem(link), 61);
    // The input has an inst chunk but no smpl chunk, so one of 44 bytes is added at the end.
    EXPECT_EQ(after.size(), in.size() + 44);
}

// An attribute that this user may read but not set: a new file could not
// keep it, so the file is not reordered and its key goes in place.
TEST_F(Reorder, AFileWhoseAttributesANewFileCannotTakeGetsItsKeyInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can set the attribute a user cannot copy";
    const QByteArray in = WavBuilder().fmt(1, 44100, 16).data(8).smpl(40).bytes();
    const QString path = put("s.wav", in);
    const QByteArray native = QFile::encodeName(path);
    // Attributes in the security namespace can be set only with administrator rights, while their
    // value can be read by others. That makes one that is seen but cannot be copied.
    if (::setxattr(native.constData(), "security.zonaris", "x", 1, 0) != 0)
        GTEST_SKIP() << "the file system keeps no security attributes here";
    // The writing user owns the file and may make files in the folder, so owner, group and folder
    // rights are no obstacle. Only the attribute is left to stop a new file.
    ASSERT_EQ(::chown(native.constData(), kAnotherUser, kAnotherUser), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const struct stat was = statOf(path);
    EXPECT_EQ(asAnotherUser([&] { return writeKey61(path, true); }), WavWriteResult::Done);
    // The same inode shows that the key went into the file itself.
    EXPECT_EQ(statOf(path).st_ino, was.st_ino);
    EXPECT_EQ(GetRootKeyFromFolderitem(path), 61);
    EXPECT_EQ(readAll(path).indexOf("data"), in.indexOf("data")) << "the order is kept";
    EXPECT_EQ(attribute(path, "security.zonaris"), QByteArray("x"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"s.wav"});
}

// Files whose new file, made by the user who reorders them, could not keep
// what they have: another user's file (its owner), the user's own file in a
// group not theirs (its group), the user's own set-id file, whose bits the
// user's writes into a new file would clear. None is reordered, each keeps
// its bytes and mode, and the reason says why.
TEST_F(Reorder, AFileWhoseNewFileCouldNotKeepItsOwnerGroupOrSetIdBitsIsNotReordered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make the files and reorder them as another user";
    constexpr uid_t kSomeoneElse = 4243;
    struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        const char* reason;
    };
    // In each case the user can write the file, yet cannot make an equal one: a user cannot give a
    // file away, cannot give it to a group they are not in, and loses the set-id bits when writing
    // into the new file. The reasons are compared word for word.
    const Case cases[] = {
        {"another user's 0666 file", kSomeoneElse, kSomeoneElse, 0666, "it belongs to another user"},
        {"the user's own file in another group", kAnotherUser, kSomeoneElse, 0664, "its group is not one of yours"},
        {"the user's own set-id file", kAnotherUser, kAnotherUser, 06777,
         "a write of this user's would clear its set-user-ID and set-group-ID bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray in = WavBuilder().fmt(1, 44100, 16).data(8).smpl(40).bytes();
        const QString path = put("u.wav", in);
        const QByteArray native = QFile::encodeName(path);
        ASSERT_EQ(::chown(native.constData(), c.owner, c.group), 0);
        // The mode is set after the owner, because a change of owner can clear the set-id bits and
        // 06777 would shrink to 0777.
        ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
        // The folder is open to everyone, so the refusal cannot come from a new file being
        // impossible there.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        // Result and reason are returned together, as both arise inside the call that runs as the
        // other user.
        const auto reordered = asAnotherUser([&] {
            QString reason;
            const WavWriteResult result = WAVHeaderRichtigeReihenfolgeBringen(path, true, &reason);
            return std::tuple(result, reason);
        });
        ASSERT_TRUE(reordered);
        EXPECT_EQ(std::get<0>(*reordered), WavWriteResult::WriteFailed);
        EXPECT_EQ(std::get<1>(*reordered), QString::fromUtf8(c.reason));
        EXPECT_EQ(readAll(path), in);
        // The mask 07777 leaves out the file type and keeps the set-id bits along with the
        // permissions.
        EXPECT_EQ(statOf(path).st_mode & 07777, c.mode);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"u.wav"});
    }
}

// Every write into a file takes its file capabilities off, root's too, and
// a write of a user without the right to keep them its set-id bits. A key
// or a chunk written in place gives back what the writing user may (root
// the capabilities, the owner the set-id bits) and names what it may not.
TEST_F(Files, AWriteInPlaceGivesBackWhatTheWriteTookOrNamesIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file capabilities and write as another user";
    constexpr uid_t kSomeoneElse = 4243;
    const QString capabilitiesGone =
        QStringLiteral("The system took its file capabilities (security.capability) off when it was written, and "
                       "only an administrator may give them back.");
    const QString setIdGone = QStringLiteral("The system took its set-user-ID and set-group-ID bits off when this "
                                             "user wrote into it, and only its owner may give them back.");
    struct Case {
        const char* what;
        bool append; // a smpl chunk added, else a key written into it
        uid_t writer, owner;
        mode_t mode;
        bool capabilities;
        mode_t modeAfter;
        // Empty where all was given back, else the full sentence that the caller gets as its
        // reason.
        QString notKept;
    };
    // Root gives back both the bits and the capabilities. The owner gives back the bits, 06777
    // before and after, but not the capabilities. A user who is not the owner can give back
    // neither, so 06777 ends as 0777. Key and chunk are both tried because one changes bytes
    // inside the file and the other makes it longer.
    const Case cases[] = {
        {"root, a key", false, 0, kAnotherUser, 06755, true, 06755, {}},
        {"root, a chunk", true, 0, kAnotherUser, 06755, true, 06755, {}},
        {"its owner, a key", false, kAnotherUser, kAnotherUser, 06777, false, 06777, {}},
        {"its owner, a chunk", true, kAnotherUser, kAnotherUser, 06777, false, 06777, {}},
        {"its owner, capabilities", false, kAnotherUser, kAnotherUser, 0755, true, 0755, capabilitiesGone},
        {"another user", true, kAnotherUser, kSomeoneElse, 06777, false, 0777, setIdGone},
    };
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavBuilder in = WavBuilder().fmt(1, 44100, 16).data(8);
        // The input decides which write takes place: without a smpl chunk writeKey61 appends one,
        // with one it only changes the key.
        const QString path = put(QStringLiteral("k.wav"), (c.append ? in.inst(40) : in.smpl(40)).bytes());
        const QByteArray native = QFile::encodeName(path);
        // The order matters: a change of owner takes off capabilities and set-id bits, so the
        // owner is set first, then the capabilities and the mode.
        ASSERT_EQ(::chown(native.constData(), c.owner, c.owner), 0);
        QString whyNot;
        if (c.capabilities && !setCapabilitiesWithTool(path, QStringLiteral("cap_net_raw+ep"), &whyNot))
            GTEST_SKIP() << "no file capabilities here: " << whyNot.toStdString();
        ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
        const auto write = [&] {
            QString reason;
            const WavWriteResult result = writeKey61(path, false, &reason);
            return std::tuple(result, reason);
        };
        // Root's own write is wrapped in an optional so that both ways give the same type and the
        // checks below serve for both.
        const auto written = c.writer == 0 ? std::optional(write()) : asUser(c.writer, c.writer, write);
        ASSERT_TRUE(written);
        // Bits or capabilities that could not be given back do not make the write a failure: the
        // key is in the file, and the loss is told in the reason.
        EXPECT_EQ(std::get<0>(*written), WavWriteResult::Done);
        EXPECT_EQ(std::get<1>(*written), c.notKept);
        EXPECT_EQ(GetRootKeyFromFolderitem(path), 61);
        EXPECT_EQ(statOf(path).st_mode & 07777, c.modeAfter);
        // The capabilities are expected only where there were some and root was the writer. In the
        // round where the owner writes they must be gone.
        EXPECT_EQ(capabilitiesWithTool(path),
                  c.capabilities && c.writer == 0 ? QStringLiteral("cap_net_raw=ep") : QString());
        // A file left here would pass its owner on to the next round, as put only empties a file
        // that exists.
        QFile::remove(path);
    }
}

TEST(MalformedWav, ReadersGiveNothingWhereTheFileIsBroken)
{
    // The same broken files, seen by the readers: no crash, no value from outside a chunk.
    struct Case {
        const char* name;
        QByteArray wav;
        qint64 frames, unity;
    };
    // The value -1 means that nothing usable was found. Four bytes of data at one channel of 16
    // bits are 2 frames. What lies before the break still counts: a smpl chunk ahead of the bad
    // data size gives 60, one behind the bad junk size gives -1. With zero channels a frame has no
    // length, so there is no count instead of a division by zero.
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
        // None of these files has an inst chunk, so a position here could only come from misread
        // bytes.
        EXPECT_EQ(instOf(c.wav).instPos, -1) << c.name;
    }
}

TEST_F(Files, LockedFilesAreLeftAlone)
{
    // The data stands before fmt, so the reorder would have to change the file and cannot give
    // Done for want of work.
    const QByteArray wav = WavBuilder().data(4).fmt(1, 44100, 16).bytes();
    const QString path = put("l.wav", wav);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, false), WavWriteResult::Locked);
    EXPECT_EQ(AddSMPLDummyHeaderToFile(path), WavWriteResult::Locked);
    EXPECT_EQ(readAll(path), wav);
    // A locked file that is no WAV file is refused for that first.
    const QString text = put("t.wav", "not a wave");
    ASSERT_TRUE(QFile::setPermissions(text, QFileDevice::ReadOwner));
    // The contents are judged before the lock, so the user is not told to unlock a file that could
    // not be used anyway.
    EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(text, false), WavWriteResult::NotWav);
}

// A pipe, and a link to a device: refused by every writer, and never opened.
TEST_F(Files, APipeOrADeviceIsRefusedByEveryWriterAndNeverOpened)
{
    const QString fifo = dir.filePath(QStringLiteral("p.wav"));
    const QString device = dir.filePath(QStringLiteral("d.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // The entry itself is a link, so what counts is the kind of file at its end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    // Opening a pipe for reading alone waits until someone opens it for writing, so a writer that
    // did so could hang here.
    OpenWatch watch(fifo);
    // A watch that does not work would also count 0 opens, so the test must not go on without it.
    ASSERT_TRUE(watch.watching());
    for (const QString& path : {fifo, device}) {
        EXPECT_EQ(WriteRK(path, 60), WavWriteResult::NoFile);
        EXPECT_EQ(AddSMPLDummyHeaderToFile(path), WavWriteResult::NoFile);
        EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, true), WavWriteResult::NoFile);
    }
    EXPECT_EQ(watch.opens(), 0) << "the pipe was opened";
}

// Every writer that opens an existing file for writing, as the root-key
// and header windows call them.
const std::pair<const char*, std::function<WavWriteResult(const QString&, QString*)>> kFileWriters[] = {
    {"root key in place", [](const QString& p, QString* r) { return WriteRK(p, 61, r); }},
    {"root key, optimized", [](const QString& p, QString* r) { return writeKey61(p, true, r); }},
    {"smpl appended", [](const QString& p, QString* r) { return AddSMPLDummyHeaderToFile(p, r); }},
    {"reorder", [](const QString& p, QString* r) { return WAVHeaderRichtigeReihenfolgeBringen(p, true, r); }},
};

// A pipe, or a device node, put at the path between the writer's look at
// the entry and its open: refused, and never opened (a reader waiting on the
// pipe would be let go, a device would take the write).
TEST_F(Files, APipeOrADeviceSwappedInBeforeTheOpenIsNeverOpened)
{
    // The system calls below take the path as bytes, while the writers take a QString, so it is
    // turned back where they are called.
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.wav")));
    const QByteArray swapIn = QFile::encodeName(dir.filePath(QStringLiteral("other")));
    struct Kind {
        const char* what;
        std::function<int()> make;
    };
    const Kind kinds[] = {
        {"a pipe", [&] { return ::mkfifo(swapIn.constData(), 0666); }},
        {"a device", [&] { return ::mknod(swapIn.constData(), S_IFCHR | 0666, makedev(1, 3)); }}, // /dev/null's
    };
    for (const auto& [what, make] : kinds) {
        for (const auto& [writer, run] : kFileWriters) {
            SCOPED_TRACE(::testing::Message() << what << ", " << writer);
            // Each round needs a proper WAV file at the path, so that the writer's first look
            // finds nothing to refuse. The round removes whatever the path holds at its end.
            put(QStringLiteral("a.wav"), WavBuilder().fmt(1, 44100, 16).data(100).smpl(40).bytes());
            ::unlink(swapIn.constData());
            // Making a device node takes rights that ordinary users lack, while a pipe does not.
            // The pipe rounds therefore come first and have run when the device is skipped.
            if (make() != 0)
                GTEST_SKIP() << what << ": " << std::strerror(errno);
            // Set while the pipe or node still has its first name, so that no open after the swap
            // can be missed.
            OpenWatch watch(QFile::decodeName(swapIn));
            ASSERT_TRUE(watch.watching());
            bool swapped = false;
            ActBeforeOpen other([&](const QByteArray&) {
                // Acts once only: after the first rename nothing is left at the first name, and a
                // second would fail.
                if (!std::exchange(swapped, true)) {
                    // The rename replaces the WAV file in one step, so the path is never empty. In
                    // a lambda this assertion ends only the lambda, not the test.
                    ASSERT_EQ(::rename(swapIn.constData(), path.constData()), 0);
                }
            });
            EXPECT_EQ(run(QFile::decodeName(path), nullptr), WavWriteResult::NoFile);
            // Proves that the swap took place, as the refusal would otherwise say nothing about
            // the open.
            EXPECT_TRUE(swapped);
            EXPECT_EQ(watch.opens(), 0) << "opened";
            ::unlink(path.constData());
        }
    }
}

// Without /proc no writer can open the file as it looked at it: each says
// so and leaves the file, and the pipe another program put at the path
// after the look is never opened.
TEST_F(Files, WithoutProcEveryWriterSaysWhyAndOpensNothing)
{
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    const QByteArray other = QFile::encodeName(dir.filePath(QStringLiteral("other")));
    const QByteArray wav = WavBuilder().fmt(1, 44100, 16).data(100).smpl(40).bytes();
    // The first pass shows that the file is left as it was, the second that a pipe put at the path
    // is not opened as a way out.
    for (const bool swap : {false, true}) {
        for (const auto& [writer, run] : kFileWriters) {
            SCOPED_TRACE(::testing::Message() << writer << (swap ? ", a pipe put at the path" : ""));
            // The path is removed at the end of each round. With the pipe still there, put would
            // open it and could wait for a reader.
            put(QStringLiteral("a.wav"), wav);
            ASSERT_EQ(::mkfifo(other.constData(), 0666), 0);
            OpenWatch watch(QFile::decodeName(other));
            ASSERT_TRUE(watch.watching());
            const WithoutProc noProc([&](const QByteArray&) {
                if (swap)
                    ::rename(other.constData(), QFile::encodeName(path).constData());
            });
            QString reason;
            // All writers give the same result and reason, for the pass with the pipe as well, so
            // the refusal does not depend on what is now at the path.
            EXPECT_EQ(run(path, &reason), WavWriteResult::ReadFailed);
            EXPECT_EQ(reason, fileio::reasonClause(fileio::kNoSafeOpen));
            EXPECT_EQ(watch.opens(), 0) << "opened";
            // Not done after a swap, since readAll would open the pipe and wait for someone to
            // write into it.
            if (!swap) {
                EXPECT_TRUE(readAll(path) == wav);
            }
            ::unlink(other.constData());
            ::unlink(QFile::encodeName(path).constData());
        }
    }
}

// Links in a sticky folder that everyone may write, owned by another user
// than the folder's owner or the writer: a link to root's file, and a link
// to root's private folder on the way to it. No writer follows one; the
// folder owner's links are followed.
TEST_F(Files, AnotherUsersLinkInAStickyFolderIsFollowedByNoWriter)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make links of other users";
    constexpr uid_t kFolderOwner = 4243;
    const QString shared = dir.filePath(QStringLiteral("st"));
    const QString secret = dir.filePath(QStringLiteral("secret"));
    ASSERT_TRUE(QDir().mkdir(shared) && QDir().mkdir(secret));
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), kFolderOwner, kFolderOwner), 0);
    // The sticky bit together with write access for everyone is what makes the rule about links
    // apply. In such a folder Linux can refuse a link unless it belongs to the one following it or
    // to the folder's owner.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0700), 0);
    const QString file = secret + QStringLiteral("/F.wav");
    struct Link {
        const char* what;
        const char* name;  // in st
        QString to;
        const char* named; // the path handed to the writer, in st
    };
    // The second case has the link in the middle of the path, so looking at the last part of a
    // path alone would not be enough.
    const Link links[] = {
        {"a link to the file", "F.wav", file, "F.wav"},
        {"a link to its folder", "dirlink", secret, "dirlink/F.wav"},
    };
    const QString notFollowed = QStringLiteral(
        "it is another user's link in a folder that everyone may write, which the system does not follow");
    for (const Link& l : links) {
        for (const uid_t owner : {kAnotherUser, kFolderOwner}) {
            for (const auto& [writer, run] : kFileWriters) {
                SCOPED_TRACE(::testing::Message() << l.what << " of " << owner << ", " << writer);
                const QByteArray old = WavBuilder().fmt(1, 44100, 16).data(100).smpl(40).bytes();
                const QByteArray noSmpl = WavBuilder().fmt(1, 44100, 16).data(100).bytes();
                // The append needs a file without a smpl chunk, or it would give HasSmpl and
                // change nothing. The name is compared through string_view because comparing two
                // char pointers would compare addresses.
                const QByteArray& wav = std::string_view(writer) == "smpl appended" ? noSmpl : old;
                {
                    // The file is written by its real path in every round, 2 links by 2 owners by
                    // 4 writers, as a successful round has changed it.
                    QFile f(file);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size());
                }
                const QByteArray link = QFile::encodeName(shared + u'/' + QLatin1String(l.name));
                ::unlink(link.constData());
                ASSERT_EQ(::symlink(QFile::encodeName(l.to).constData(), link.constData()), 0);
                // lchown changes the owner of the link itself. chown would follow it and give away
                // the file or folder at its end.
                ASSERT_EQ(::lchown(link.constData(), owner, owner), 0);
                QString reason;
                const WavWriteResult result = run(shared + u'/' + QLatin1String(l.named), &reason);
                if (owner == kAnotherUser) {
                    EXPECT_EQ(result, WavWriteResult::WriteFailed);
                    EXPECT_EQ(reason, notFollowed);
                    EXPECT_TRUE(readAll(file) == wav) << "root's file is untouched";
                } else {
                    EXPECT_EQ(result, WavWriteResult::Done) << reason.toStdString();
                    // Every writer has something to change here: the key goes from 40 to 61, a
                    // chunk is added, or smpl moves ahead of data. Unchanged bytes would mean that
                    // the write went elsewhere.
                    EXPECT_FALSE(readAll(file) == wav);
                }
                // Root's folder must hold the one file and nothing more, hidden entries included,
                // whether the link was followed or not.
                EXPECT_EQ(QDir(secret).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                          QStringList{QStringLiteral("F.wav")});
            }
        }
    }
}

// A folder on the way that this user may not enter: the system's reason,
// never "missing".
TEST_F(Files, AFolderThatMayNotBeEnteredGivesTheSystemsReason)
{
    // QTemporaryDir makes its folder for its owner alone. It is opened here so that the refusal
    // comes from the inner folder and not from this one.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString closed = dir.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkdir(closed));
    const QString path = put(QStringLiteral("closed/F.wav"), WavBuilder().fmt(1, 44100, 16).data(100).smpl(40).bytes());
    giveToAnotherUser(closed);
    // The owner may read the folder but lacks the execute bit needed to pass through it. The file
    // was put there before, while that was still possible.
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0600), 0);
    const auto seen = asAnotherUser([&] {
        QString reason;
        const int result = int(WriteRK(path, 61, &reason));
        return std::make_tuple(result, reason, wav::whyNoRegularFile(QFileInfo(path)));
    });
    // Opened again before the assertions, so that a failing one does not leave behind a folder
    // that cannot be cleared away.
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0700), 0);
    ASSERT_TRUE(seen);
    const auto& [result, reason, why] = *seen;
    EXPECT_EQ(WavWriteResult(result), WavWriteResult::ReadFailed);
    // The text is that of EACCES, so a path that cannot be looked into is not reported as a file
    // that does not exist.
    EXPECT_EQ(reason, qt_error_string(EACCES));
    EXPECT_EQ(why, qt_error_string(EACCES));
}

// The file is looked at through the descriptor the write goes through: a
// file replaced by another of another size meanwhile is still read whole
// (a reorder of a file in order writes nothing, so that many rounds are quick).
TEST_F(Files, AFileReplacedDuringTheWriteIsReadAsTheOneOpened)
{
    const QString path = put("a.wav", WavBuilder().fmt(1, 44100, 16).data(10).smpl(40).inst(40).bytes());
    // Both files are in the order asked for, fmt, data, smpl and inst, but their data is 10 and
    // 6000 bytes long. A length taken from one and chunks read from the other would not fit
    // together and give something else than Done.
    const QByteArray variants[] = {WavBuilder().fmt(1, 44100, 16).data(10).smpl(40).inst(40).bytes(),
                                   WavBuilder().fmt(1, 44100, 16).data(6000).smpl(40).inst(40).bytes()};
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const QByteArray target = QFile::encodeName(path);
        for (int i = 0; !stop; ++i) {
            // Written whole under another name and then renamed, so that the path names a complete
            // file at every moment.
            const QByteArray next = target + ".next";
            QFile f(QString::fromLocal8Bit(next));
            if (f.open(QIODevice::WriteOnly) && f.write(variants[i % 2]) == variants[i % 2].size()) {
                // Closing first flushes what Qt still holds. A rename before that could put a
                // shortened file at the path.
                f.close();
                ::rename(next.constData(), target.constData());
            }
        }
    });
    // Counts each result that occurs, so one bad round in 5000 is enough to add a second key.
    QMap<WavWriteResult, int> results;
    for (int i = 0; i < 5000; ++i)
        ++results[WAVHeaderRichtigeReihenfolgeBringen(path, false)];
    // Must come before join, as the thread's loop ends only when it sees the flag.
    stop = true;
    swapper.join();
    EXPECT_EQ(results.keys(), QList<WavWriteResult>{WavWriteResult::Done}) << results.size();
}

TEST_F(Files, RewriteKeepsPermissions)
{
    const QString path = put("p.wav", WavBuilder().data(4).fmt(1, 44100, 16).bytes());
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, perms));
    // The data stands before fmt, so this call has to move chunks, and the next one adds a chunk
    // to the outcome. The permissions, 0640, must come through both.
    ASSERT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, false), WavWriteResult::Done);
    ASSERT_EQ(AddSMPLDummyHeaderToFile(path), WavWriteResult::Done);
    // QFile::permissions also reports what the current user may do, in bits of their own that were
    // not part of the mode set above.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), perms);
}

TEST(WriteFailure, IsReportedAndWritesNoPartialResult)
{
    QByteArray in = WavBuilder().fmt(1, 44100, 16).data(100).smpl(60).bytes();
    QBuffer src(&in);
    src.open(QIODevice::ReadOnly);
    // With 0 bytes nothing can be written, 11 is one short of the 12-byte header, and 60 ends 16
    // bytes into the data, which begins at 44. The source is not rewound between the rounds, so
    // the call must not depend on where the last one left it.
    for (qint64 room : {qint64(0), qint64(11), qint64(60)}) {
        FailingDevice out(room);
        EXPECT_EQ(wav::reorderChunks(src, out, true), WavWriteResult::WriteFailed) << room;
    }
    QByteArray noSmpl = WavBuilder().fmt(1, 44100, 16).data(100).bytes();
    QBuffer src2(&noSmpl);
    src2.open(QIODevice::ReadOnly);
    // The last room is the input's full length, 144 bytes: the copy fits, and only the chunk
    // behind it fails. That failure must be reported although everything before it was written.
    for (qint64 room : {qint64(0), qint64(20), qint64(noSmpl.size())}) {
        FailingDevice out(room);
        EXPECT_EQ(wav::appendDefaultSmpl(src2, out), WavWriteResult::WriteFailed) << room;
    }
}
