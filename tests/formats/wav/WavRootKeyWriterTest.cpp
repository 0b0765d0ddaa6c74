#include "formats/wav/WavWriter.h"

#include "formats/wav/WavReader.h"
#include "formats/wav/WavSampleImport.h"

#include "FileBytes.h"
#include "WavBuilder.h"
#include "WavTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

WavWriteResult writeKey(QByteArray in, QByteArray& out, qint64 key)
{
    QBuffer src(&in);
    src.open(QIODevice::ReadOnly);
    QBuffer dst(&out);
    dst.open(QIODevice::WriteOnly);
    return wav::writeRootKey(src, dst, key);
}

// The offsets at which two byte arrays differ.
QList<qsizetype> differences(const QByteArray& a, const QByteArray& b)
{
    QList<qsizetype> out;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            out << i;
    return out;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(RootKeyWriter, PatchesOnlyTheUnityNoteAndTheUnshiftedNote)
{
    // fmt at 12 (size 16), smpl at 36: the unity note lies at 56..59.
    const QByteArray in = WavBuilder().fmt(1, 44100, 16).smpl(40).inst(40, -3).data(6).bytes();
    QByteArray out;
    ASSERT_EQ(writeKey(in, out, 60), WavWriteResult::Done);
    ASSERT_EQ(out.size(), in.size());
    const qsizetype inst = in.indexOf("inst") + 8;
    EXPECT_EQ(differences(in, out), (QList<qsizetype>{56, inst}));
    EXPECT_EQ(out.mid(56, 4), QByteArray("\x3c\x00\x00\x00", 4));
    EXPECT_EQ(headerOf(out).unityNote, 60);
    EXPECT_EQ(instOf(out).unshiftedNote, 60);
    EXPECT_EQ(instOf(out).fineTune, -3);
}

TEST(RootKeyWriter, LastChunksCountAndOddOrShortOnesAreHandled)
{
    struct Case {
        const char* what;
        QByteArray wav;
        WavWriteResult result;
        qint64 unity; // read back after a write
    };
    const Case cases[] = {
        {"later smpl wins", WavBuilder().smpl(1).data(2).smpl(2).bytes(), WavWriteResult::Done, 72},
        {"odd LIST before smpl", WavBuilder().chunk("LIST", QByteArray(25, 'x')).smpl(1).bytes(), WavWriteResult::Done, 72},
        {"upper-case IDs, lower-case form", WavBuilder("riff", "wave").smpl(1, 0, {}, "SMPL").bytes(), WavWriteResult::Done, 72},
        {"inst only", WavBuilder().inst(5).data(2).bytes(), WavWriteResult::Done, -1},
        {"inst without its pad byte", WavBuilder().inst(5).noPad().smpl(1).bytes(), WavWriteResult::Done, 72},
        {"smpl too short", WavBuilder().chunk("smpl", QByteArray(12, 0)).data(2).bytes(), WavWriteResult::NoKeyChunk, -1},
        {"no chunk to write", WavBuilder().fmt(1, 44100, 16).data(4).bytes(), WavWriteResult::NoKeyChunk, -1},
        {"12 bytes", WavBuilder().bytes(), WavWriteResult::NoKeyChunk, -1},
        {"size past the end", WavBuilder().smpl(1).data(4).size(5000).bytes(), WavWriteResult::Malformed, -1},
        {"RIFX", WavBuilder("RIFX").smpl(1).bytes(), WavWriteResult::NotWav, -1},
        {"RF64", WavBuilder("RF64").smpl(1).bytes(), WavWriteResult::NotWav, -1},
    };
    for (const Case& c : cases) {
        QByteArray out;
        EXPECT_EQ(writeKey(c.wav, out, 72), c.result) << c.what;
        if (c.result != WavWriteResult::Done) {
            EXPECT_TRUE(out.isEmpty()) << c.what;
            continue;
        }
        EXPECT_EQ(out.size(), c.wav.size()) << c.what;
        EXPECT_EQ(headerOf(out).unityNote, c.unity) << c.what;
        EXPECT_LE(differences(c.wav, out).size(), 5) << c.what;
    }
    // Of two smpl chunks only the later one changes.
    QByteArray out;
    ASSERT_EQ(writeKey(WavBuilder().smpl(1).smpl(2).bytes(), out, 72), WavWriteResult::Done);
    EXPECT_EQ(qFromLittleEndian<qint32>(out.constData() + 12 + 8 + 12), 1);
}

// The header reader, the import window's key read, the inst reader and the
// writer take the same smpl and inst chunks, so a key written is the key
// read, whatever the layout.
TEST(RootKeyWriter, EveryReaderFindsTheKeyWhereItWasWritten)
{
    struct Case {
        const char* what;
        QByteArray wav;
        qint64 key; // read before the write
        qint64 instNote = -1; // the inst reader's, before the write; -1: no inst chunk counts
    };
    const QByteArray smpl28 = le32(0) + le32(0) + le32(22675) + le32(64) + QByteArray(12, '\0');
    const QByteArray smpl8(8, '\x46');
    const Case cases[] = {
        {"inst without its pad byte, 99 bytes",
         WavBuilder().fmt(1, 44100, 16).data(4).inst(64).noPad().chunk("smpl", smpl28).bytes(), 64, 64},
        {"a short smpl behind a full one", WavBuilder().fmt(1, 44100, 16).smpl(40).data(4).chunk("smpl", smpl8).bytes(), 40},
        {"the same with an inst chunk", WavBuilder().smpl(40).chunk("smpl", smpl8).inst(40).bytes(), 40, 40},
        {"two smpl chunks", WavBuilder().fmt(1, 44100, 16).smpl(40).data(4).smpl(50).bytes(), 50},
        {"two inst chunks", WavBuilder().fmt(1, 44100, 16).smpl(40).inst(44).data(4).inst(45).bytes(), 40, 45},
        {"a short inst behind a full one",
         WavBuilder().fmt(1, 44100, 16).smpl(40).inst(45).data(4).chunk("inst", "\x2d\x00\x00").bytes(), 40, 45},
    };
    ASSERT_EQ(cases[0].wav.size(), 99);
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("k.wav"));
        ASSERT_TRUE(store(path, c.wav));
        const auto instNote = [&] {
            qint64 pos, note, fine, gain, lowNote, highNote, lowVel, highVel;
            GetInstHeaderInfosFromFolderItem(path, pos, note, fine, gain, lowNote, highNote, lowVel, highVel);
            return note;
        };
        EXPECT_EQ(GetRootKeyFromFolderitem(path), c.key) << c.what;
        EXPECT_EQ(wav::importRootKeyFromFile(path), c.key) << c.what;
        EXPECT_EQ(instNote(), c.instNote) << c.what;
        EXPECT_TRUE(CheckObEsSMPLAbschnittGibt(path)) << c.what;

        ASSERT_EQ(WriteRK(path, 72), WavWriteResult::Done) << c.what;
        EXPECT_EQ(instNote(), c.instNote < 0 ? -1 : 72) << c.what;
        EXPECT_EQ(GetRootKeyFromFolderitem(path), 72) << c.what;
        EXPECT_EQ(wav::importRootKeyFromFile(path), 72) << c.what;
        EXPECT_EQ(AddSMPLDummyHeaderToFile(path), WavWriteResult::HasSmpl) << c.what;
        EXPECT_EQ(contents(path).size(), c.wav.size()) << c.what;
    }
}

TEST(RootKeyWriter, KeysOutsideTheNoteRangeAreNeverWritten)
{
    const QByteArray in = WavBuilder().smpl(40).inst(40).bytes();
    for (qint64 key : {qint64(-1), qint64(128), qint64(300)}) {
        QByteArray out;
        EXPECT_EQ(writeKey(in, out, key), WavWriteResult::OutOfRange) << key;
        EXPECT_TRUE(out.isEmpty());
    }
    QByteArray out;
    EXPECT_EQ(writeKey(in, out, 0), WavWriteResult::Done);
    EXPECT_EQ(headerOf(out).unityNote, 0);
}

TEST(RootKeyWriter, TheFileIsPatchedOrLeftAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    const QByteArray wav = WavBuilder().fmt(1, 44100, 16).data(10).smpl(50).bytes();
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(10).smpl(50).writeTo(path));
    EXPECT_EQ(WriteRK(path, 61), WavWriteResult::Done);
    EXPECT_EQ(GetRootKeyFromFolderitem(path), 61);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), wav.size());
    f.close();

    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    EXPECT_EQ(WriteRK(path, 62), WavWriteResult::Locked);
    EXPECT_EQ(GetRootKeyFromFolderitem(path), 61);
    EXPECT_EQ(WriteRK(dir.path(), 62), WavWriteResult::NoFile);
    EXPECT_EQ(WriteRK(dir.filePath(QStringLiteral("gone.wav")), 62), WavWriteResult::NoFile);
    EXPECT_FALSE(wavWriteProblem(WavWriteResult::Locked).isEmpty());
    EXPECT_TRUE(wavWriteProblem(WavWriteResult::Done).isEmpty());
}

TEST(RootKeyWriter, WritesInPlaceSoHardLinksSeeTheKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    const QString link = dir.filePath(QStringLiteral("link.wav"));
    const QByteArray wav = WavBuilder().fmt(1, 44100, 16).data(4000).smpl(40).inst(40).bytes();
    ASSERT_TRUE(store(path, wav));
    ASSERT_EQ(::link(path.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &before), 0);

    ASSERT_EQ(WriteRK(path, 0x45), WavWriteResult::Done);
    const QByteArray after = contents(path);
    ASSERT_EQ(after.size(), wav.size());
    const qsizetype smplNote = wav.indexOf("smpl") + 8 + 12;
    // 40 and 0x45 differ only in the low byte of the 32-bit field.
    EXPECT_EQ(differences(wav, after), (QList<qsizetype>{smplNote, wav.indexOf("inst") + 8}));
    EXPECT_EQ(after.mid(smplNote, 4), le32(0x45));
    EXPECT_EQ(contents(link), after);
    struct stat now {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &now), 0);
    EXPECT_EQ(now.st_ino, before.st_ino);
    EXPECT_EQ(now.st_nlink, 2u);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{"a.wav", "link.wav"})) << "no temporary file";
}

TEST(RootKeyWriter, ARefusedFileStaysByteForByte)
{
    struct Case {
        const char* what;
        QByteArray wav;
        WavWriteResult result;
    };
    const Case cases[] = {
        {"size past the end", WavBuilder().smpl(1).data(4).size(5000).bytes(), WavWriteResult::Malformed},
        {"short tail", WavBuilder().smpl(1).raw("abc").bytes(), WavWriteResult::Malformed},
        {"no key chunk", WavBuilder().fmt(1, 44100, 16).data(4).bytes(), WavWriteResult::NoKeyChunk},
        {"RIFX", WavBuilder("RIFX").smpl(1).bytes(), WavWriteResult::NotWav},
        {"text", QByteArray("<region> sample=a.wav"), WavWriteResult::NotWav},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("x.wav"));
        ASSERT_TRUE(store(path, c.wav));
        EXPECT_EQ(WriteRK(path, 70), c.result) << c.what;
        EXPECT_EQ(contents(path), c.wav) << c.what;
    }
    // A locked file is still named as malformed when it is.
    const QString path = dir.filePath(QStringLiteral("x.wav"));
    ASSERT_TRUE(store(path, cases[0].wav));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    EXPECT_EQ(WriteRK(path, 70), WavWriteResult::Malformed);
    EXPECT_EQ(contents(path), cases[0].wav);
}

// The smpl field is written first, then the inst field; a failure puts back
// every field it may have touched, or says that it could not.
TEST(RootKeyWriter, AFailedWriteIsReportedAndPutBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    const QByteArray wav = WavBuilder().fmt(1, 44100, 16).smpl(40).inst(40).data(6).bytes();
    QByteArray smplOnly = wav;
    smplOnly.replace(wav.indexOf("smpl") + 8 + 12, 4, le32(70));
    enum Syncs { SyncsPass, FirstSyncFails, EverySyncFails };
    struct Case {
        const char* what;
        std::function<wav::WriteFault(int write)> fault;
        Syncs syncs;
        WavWriteResult result;
        QByteArray after;
    };
    const auto failAt = [](int failing, qint64 written = 0) {
        return [=](int write) { return write == failing ? wav::WriteFault{written, EIO, {}} : wav::WriteFault{}; };
    };
    const auto failFrom = [](int first) {
        return [=](int write) { return write >= first ? wav::WriteFault{0, EIO, {}} : wav::WriteFault{}; };
    };
    const Case cases[] = {
        {"smpl write fails", failAt(0), SyncsPass, WavWriteResult::WriteFailed, wav},
        {"smpl written in part", failAt(0, 2), SyncsPass, WavWriteResult::WriteFailed, wav},
        {"inst write fails", failAt(1), SyncsPass, WavWriteResult::WriteFailed, wav},
        {"inst fails, then the put-back of smpl", failFrom(1), SyncsPass, WavWriteResult::PutBackFailed, smplOnly},
        {"sync fails, then the put-back of smpl", failFrom(2), FirstSyncFails, WavWriteResult::PutBackFailed, {}},
        {"sync fails, then the put-back of inst", failFrom(3), FirstSyncFails, WavWriteResult::PutBackFailed, {}},
        // The old bytes are back, but not known to be on the disk.
        {"sync fails, then the put-back's sync", failAt(99), EverySyncFails, WavWriteResult::PutBackFailed, wav},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(store(path, wav));
        FailingWrite failing(c.fault);
        FailingSync sync([&](const QString&) { return c.syncs != SyncsPass; },
                         c.syncs == EverySyncFails ? FailingSync::Every : FailingSync::FirstOfEachPath);
        QString reason;
        EXPECT_EQ(WriteRK(path, 70, &reason), c.result) << c.what;
        EXPECT_EQ(reason, qt_error_string(EIO)) << c.what;
        if (!c.after.isEmpty()) {
            EXPECT_EQ(contents(path), c.after) << c.what;
        }
    }
    EXPECT_TRUE(wavWriteProblem(WavWriteResult::PutBackFailed).contains(
        QStringLiteral("the key may now differ between the smpl and inst chunks")));

    ASSERT_TRUE(store(path, wav));
    int writes = 0;
    FailingWrite counting([&](int) {
        ++writes;
        return wav::WriteFault{};
    });
    EXPECT_EQ(WriteRK(path, 70), WavWriteResult::Done);
    EXPECT_EQ(writes, 2) << "one write per chunk";
    EXPECT_EQ(GetRootKeyFromFolderitem(path), 70);
}
