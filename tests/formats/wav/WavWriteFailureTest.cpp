// The WAV writers that replace a file whole or append to it in place, when
// the last block or the sync cannot be written: the result says so, with the
// system's reason, and the file is as it was.
#include "FileBytes.h"
#include "RemovableAtEnd.h"
#include "WavBuilder.h"
#include "WavTestSupport.h"

#include "AnotherUser.h"
#include "QtPrint.h"
#include "WriteFailures.h"
#include "formats/wav/PendingSyncs.h"
#include "formats/wav/WavEdit.h"
#include "formats/wav/WavWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <optional>
#include <tuple>
#include <thread>
#include <utility>
#include <vector>

#include <cstdio>

#include <sys/stat.h>

namespace {

// A little over 1 MiB, its data chunk before its smpl chunk or after it.
// Without one, it ends at the end of a page: a chunk added in place needs
// one more.
QByteArray bigWav(bool withSmpl, bool smplFirst = false)
{
    WavBuilder b;
    b.fmt(1, 44100, 16);
    if (withSmpl && smplFirst)
        b.smpl(50);
    b.data(withSmpl ? (1 << 20) + 1000 : (1 << 20) + 4096 - 44);
    if (withSmpl && !smplFirst)
        b.smpl(50);
    return b.bytes();
}

struct WriterCase {
    const char* name;
    bool withSmpl;
    bool smplFirst; // a file already in order is left as it is
    std::function<WavWriteResult(const QString& path, QString* reason)> run;
    enum Way {
        NewFile,  // written beside the old file, synced, renamed over it
        Appended, // the chunk is appended: synced, then the sizes patched and synced
        Patched,  // the key patched in place and synced: a full disk does not stop it
    } way = NewFile;
};

// Root key 61 written as the root-key window asks for it: a smpl chunk
// added where none is, and with reorder smpl and inst before data.
wav::WavEditRequest keyRequest(bool reorder)
{
    wav::WavEditRequest request;
    request.key = 61;
    request.smpl = wav::WavEditRequest::Smpl::AppendIfMissing;
    if (reorder)
        request.reorderSmplBeforeData = true;
    return request;
}

WavWriteResult writeKey(const QString& path, bool reorder, QString* reason)
{
    const WavWriteOutcome outcome = wav::editWavFile(path, keyRequest(reorder));
    const QString& why = outcome.result == WavWriteResult::Done ? outcome.note : outcome.reason;
    if (reason && !why.isEmpty())
        *reason = why;
    return outcome.result;
}

const WriterCase kWriters[] = {
    {"default smpl appended", false, false,
     [](const QString& p, QString* r) { return AddSMPLDummyHeaderToFile(p, r); }, WriterCase::Appended},
    {"chunks reordered", true, true,
     [](const QString& p, QString* r) { return WAVHeaderRichtigeReihenfolgeBringen(p, false, r); }},
    {"chunks reordered, smpl first", true, false,
     [](const QString& p, QString* r) { return WAVHeaderRichtigeReihenfolgeBringen(p, true, r); }},
    // The key, a new chunk and a new order go through one temporary file.
    {"root key with reorder", true, false, [](const QString& p, QString* r) { return writeKey(p, true, r); }},
    {"root key, smpl added", false, false, [](const QString& p, QString* r) { return writeKey(p, false, r); },
     WriterCase::Appended},
    {"root key, smpl added, reorder", false, false, [](const QString& p, QString* r) { return writeKey(p, true, r); }},
    {"root key", true, false, [](const QString& p, QString* r) { return WriteRK(p, 61, r); }, WriterCase::Patched},
    {"root key with reorder, in order already", true, true,
     [](const QString& p, QString* r) { return writeKey(p, true, r); }, WriterCase::Patched},
};

void expectRefusedAndUntouched(const WriterCase& c, const QString& folder, const QByteArray& old,
                               const QString& expectedReason)
{
    const QString path = folder + QStringLiteral("/a.wav");
    const auto before = snapshot(folder);
    QString reason;
    EXPECT_EQ(c.run(path, &reason), WavWriteResult::WriteFailed) << c.name;
    EXPECT_EQ(reason, expectedReason) << c.name;
    const auto after = snapshot(folder);
    EXPECT_EQ(after.keys(), before.keys()) << c.name << ": no temporary file is left";
    EXPECT_TRUE(after.value(QStringLiteral("a.wav")) == old) << c.name << ": the file is byte for byte as it was";
}

// Every writer, a failed data sync at each of its syncs.
TEST(WavWriteFailure, AFailedSyncLeavesTheFileAsItWas)
{
    for (const WriterCase& c : kWriters) {
        // In place, the sync of the appended chunk or the last one after the size patch.
        for (int failing = 0; failing < (c.way == WriterCase::Appended ? 2 : 1); ++failing) {
            SCOPED_TRACE(failing);
            QTemporaryDir dir;
            const QByteArray old = bigWav(c.withSmpl, c.smplFirst);
            ASSERT_TRUE(store(dir.filePath(QStringLiteral("a.wav")), old));
            int syncs = 0;
            FailingSync sync([&](const QString&) { return syncs++ == failing; });
            expectRefusedAndUntouched(c, dir.path(), old, qt_error_string(EIO));
        }
    }
}

// The chunk is written, then the RIFF size, then the inst key: a failure at
// any write cuts the file back and puts the fields back.
TEST(WavWriteFailure, AFailedAppendOrSizePatchCutsTheFileBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    const QByteArray old = WavBuilder().fmt(1, 44100, 16).inst(40).data(1000).bytes();
    struct Case {
        const char* what;
        int failing;       // the write made to fail
        qint64 written;    // bytes of it that reach the file
    };
    const Case cases[] = {
        {"the chunk", 0, 0},
        {"the chunk in part", 0, 20},
        {"the RIFF size", 1, 0},
        {"the RIFF size in part", 1, 2},
        {"the inst key", 2, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(store(path, old));
        FailingWrite failing([&](int write) { return write == c.failing ? wav::WriteFault{c.written, ENOSPC, {}} : wav::WriteFault{}; });
        QString reason;
        EXPECT_EQ(writeKey(path, false, &reason), WavWriteResult::WriteFailed) << c.what;
        EXPECT_EQ(reason, qt_error_string(ENOSPC)) << c.what;
        EXPECT_TRUE(snapshot(dir.path()).value(QStringLiteral("a.wav")) == old) << c.what << ": byte for byte as it was";
    }
}

// Bytes another program appends while the new file is written would be lost
// with the old file: the rename is refused.
TEST(WavWriteFailure, AFileThatGrewSinceThePlanIsNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    const QByteArray old = WavBuilder().fmt(1, 44100, 16).data(100).smpl(50).bytes();
    ASSERT_TRUE(store(path, old));
    const QByteArray more = WavBuilder().chunk("LIST", "INFOmore").bytes().mid(12);
    // The new file's sync is the last step before the rename.
    FailingSync appendMeanwhile([&](const QString&) {
        QFile f(path);
        return !(f.open(QIODevice::Append) && f.write(more) == more.size());
    });
    QString reason;
    EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, true, &reason), WavWriteResult::WriteFailed);
    EXPECT_EQ(reason, QStringLiteral("another program changed the file meanwhile"));
    const auto after = snapshot(dir.path());
    EXPECT_EQ(after.keys(), QStringList{QStringLiteral("a.wav")});
    EXPECT_TRUE(after.value(QStringLiteral("a.wav")) == old + more);

    // A chunk appended in a walk's last step would go over them.
    const QByteArray noSmpl = WavBuilder().fmt(1, 44100, 16).data(100).bytes();
    ASSERT_TRUE(store(path, noSmpl));
    wav::WavEditRequest append;
    append.smpl = wav::WavEditRequest::Smpl::Append;
    wav::PendingSyncs syncs(1);
    ASSERT_EQ(wav::editWavFile(path, append, &syncs, 0).result, WavWriteResult::Done);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append) && f.write(more) == more.size());
    }
    const WavWriteOutcome outcome = syncs.finish()[0];
    EXPECT_EQ(outcome.result, WavWriteResult::WriteFailed);
    EXPECT_EQ(outcome.reason, QStringLiteral("another program changed the file meanwhile"));
    EXPECT_TRUE(snapshot(dir.path()).value(QStringLiteral("a.wav")) == noSmpl + more);

    // A byte changed while the appended chunk is synced: the RIFF size is
    // not written, and the chunk is cut off again.
    ASSERT_TRUE(store(path, noSmpl));
    QByteArray changed = noSmpl;
    const qsizetype sample = noSmpl.indexOf("data") + 8 + 50;
    changed[sample] = '\x5a';
    bool first = true;
    FailingSync changeMeanwhile([&](const QString&) {
        if (std::exchange(first, false)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // past the tick of the file's own write
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(sample) && f.write("\x5a", 1) == 1);
        }
        return false;
    });
    QString why;
    EXPECT_EQ(AddSMPLDummyHeaderToFile(path, &why), WavWriteResult::WriteFailed);
    EXPECT_EQ(why, QStringLiteral("another program changed the file meanwhile"));
    EXPECT_TRUE(snapshot(dir.path()).value(QStringLiteral("a.wav")) == changed);
}

// The same write in a walk over many files, whose last steps wait in the pool.
WavWriteOutcome writeKeyInWalk(const QString& path, bool reorder)
{
    wav::PendingSyncs syncs(1);
    if (WavWriteOutcome outcome = wav::editWavFile(path, keyRequest(reorder), &syncs, 0);
        outcome.result != WavWriteResult::Done || !outcome.note.isEmpty())
        syncs.setOutcome(0, std::move(outcome));
    return syncs.finish()[0];
}

// Another program renames a copy over the path, or changes a byte of the
// file, right before one of a write's steps: that step and every later one
// are left out, what the write did so far is undone, the path holds what
// the other program left there, and the report says which it was.
TEST(WavWriteFailure, AFileReplacedOrChangedBeforeAWriteGetsNothingMore)
{
    // Two key patches; a chunk, the RIFF size and the inst key; a new file and its rename.
    const QByteArray keyed = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(40).inst(40).bytes();
    const QByteArray plain = WavBuilder().fmt(1, 44100, 16).data(1000).inst(40).bytes();
    const QByteArray unordered
        = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(40).inst(40).chunk("LIST", "ab").bytes();
    enum Other { RenamesACopyOver, ChangesAByte, RemovesIt };
    struct Case {
        const char* what;
        QByteArray wav;
        bool reorder;
        int steps; // checks the write makes before its steps
        Other other;
    };
    const Case cases[] = {
        {"key patches", keyed, false, 2, RenamesACopyOver},
        {"key patches", keyed, false, 2, ChangesAByte},
        {"key patches", keyed, false, 1, RemovesIt},
        {"chunk appended", plain, false, 3, RenamesACopyOver},
        {"chunk appended", plain, false, 3, ChangesAByte},
        {"reorder", unordered, true, 2, RenamesACopyOver},
        {"reorder", unordered, true, 2, ChangesAByte},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    for (const Case& c : cases) {
        for (const bool inWalk : {false, true}) {
            for (int step = 0; step < c.steps; ++step) {
                SCOPED_TRACE(::testing::Message() << c.what << " other " << int(c.other) << " walk " << inWalk
                                                  << " step " << step);
                ASSERT_TRUE(store(path, c.wav));
                QByteArray left = c.wav; // what the other program leaves at the path
                const qsizetype sample = c.wav.indexOf("data") + 8 + 500;
                left[sample] = '\x5a';
                ActBeforeWrite other([&](int check) {
                    if (check != step)
                        return;
                    if (c.other == RenamesACopyOver) {
                        ASSERT_TRUE(store(path + QStringLiteral(".copy"), left));
                        ASSERT_EQ(::rename(QFile::encodeName(path + QStringLiteral(".copy")).constData(),
                                           QFile::encodeName(path).constData()),
                                  0);
                    } else if (c.other == ChangesAByte) {
                        // Past the clock tick of the file's own writes, so that its change time moves.
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        QFile f(path);
                        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(sample) && f.write("\x5a", 1) == 1);
                    } else {
                        ASSERT_TRUE(QFile::remove(path));
                    }
                });
                WavWriteOutcome outcome;
                if (inWalk) {
                    outcome = writeKeyInWalk(path, c.reorder);
                } else {
                    outcome.result = writeKey(path, c.reorder, &outcome.reason);
                }
                EXPECT_EQ(outcome.result, WavWriteResult::WriteFailed);
                EXPECT_EQ(outcome.reason, c.other == ChangesAByte
                                              ? QStringLiteral("another program changed the file meanwhile")
                                              : QStringLiteral("another program replaced the file meanwhile"));
                const auto after = snapshot(dir.path());
                if (c.other == RemovesIt) {
                    EXPECT_TRUE(after.isEmpty());
                    continue;
                }
                EXPECT_EQ(after.keys(), QStringList{QStringLiteral("a.wav")}) << "no new file is left";
                EXPECT_TRUE(after.value(QStringLiteral("a.wav")) == left) << "the other program's file, as it left it";
            }
        }
    }
}

// Another program writes into the file, appends a chunk or renames a copy
// over it after the last check and right before the new order's rename, or
// writes into the new file right before it is read back. The new file
// written into is never renamed: the path holds what the other program left
// there, and no new file is left. Past the last check, the exchange goes
// ahead and nothing is exchanged back: the new order holds the path, and
// the old file as the other program changed it, or its copy renamed over
// the path, stays at the new file's name, named.
TEST(WavWriteFailure, AFileChangedRightBeforeTheReordersRenameStaysBesideIt)
{
    const QByteArray unordered = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(40).bytes();
    const QByteArray more = WavBuilder().chunk("LIST", "INFOmore").bytes().mid(12);
    // A tagger's write, which puts the modification time back.
    enum Other { WritesAByte, WritesAByteKeepingTheTime, AppendsAChunk, RenamesACopyOver, WritesTheNewFile };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    for (const Other other : {WritesAByte, WritesAByteKeepingTheTime, AppendsAChunk, RenamesACopyOver, WritesTheNewFile}) {
        for (const bool inWalk : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "other " << int(other) << " walk " << inWalk);
            ASSERT_TRUE(store(path, unordered));
            QByteArray left;
            const auto act = [&] {
                // Past the clock tick of the file's last write.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (other == RenamesACopyOver) {
                    left = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(45).bytes();
                    ASSERT_TRUE(store(path + QStringLiteral(".copy"), left));
                    ASSERT_EQ(::rename(QFile::encodeName(path + QStringLiteral(".copy")).constData(),
                                       QFile::encodeName(path).constData()),
                              0);
                    return;
                }
                if (other == WritesTheNewFile) {
                    const QStringList hidden = QDir(dir.path()).entryList({QStringLiteral(".F.wav.*")}, QDir::Files | QDir::Hidden);
                    ASSERT_EQ(hidden.size(), 1);
                    QFile f(dir.filePath(hidden[0]));
                    ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(100) && f.write("\x5a", 1) == 1);
                    left = unordered;
                    return;
                }
                QFile f(path);
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
                if (other == AppendsAChunk) {
                    ASSERT_TRUE(f.open(QIODevice::Append) && f.write(more) == more.size());
                } else {
                    ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(100) && f.write("\x5a", 1) == 1);
                }
                f.close();
                if (other == WritesAByteKeepingTheTime) {
                    const struct timespec times[2] = {st.st_atim, st.st_mtim};
                    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
                }
                left = bytesOf(path);
            };
            const ActBeforeRename beforeRename([&](const QString&) {
                if (other != WritesTheNewFile)
                    act();
            });
            const RenameStepsWhile beforeReadBack([&](const QString&) {
                fileio::RenameSteps steps;
                if (other == WritesTheNewFile)
                    steps.beforeReadBack = act;
                return steps;
            });
            WavWriteOutcome outcome;
            if (inWalk) {
                wav::WavEditRequest request;
                request.reorderSmplBeforeData = true;
                wav::PendingSyncs syncs(1);
                ASSERT_EQ(wav::editWavFile(path, request, &syncs, 0).result, WavWriteResult::Done);
                outcome = syncs.finish()[0];
            } else {
                outcome.result = WAVHeaderRichtigeReihenfolgeBringen(path, true, &outcome.reason);
            }
            const auto after = snapshot(dir.path());
            if (other != WritesTheNewFile) {
                EXPECT_EQ(outcome.result, WavWriteResult::Done);
                ASSERT_EQ(after.size(), 2);
                const QString theirs = after.firstKey();
                EXPECT_EQ(inWalk ? outcome.note : outcome.reason,
                          (other == RenamesACopyOver
                               ? QStringLiteral("another program's file stays as %1")
                               : QStringLiteral("the old file, which another program changed while the new one took "
                                                "its place, stays with that change as %1"))
                              .arg(dir.filePath(theirs)));
                EXPECT_TRUE(after.value(theirs) == left) << "the other program's file, as it left it";
                EXPECT_TRUE(after.value(QStringLiteral("F.wav")) == WavBuilder().fmt(1, 44100, 16).smpl(40).data(1000).bytes());
                ASSERT_TRUE(QFile::remove(dir.filePath(theirs)));
                continue;
            }
            EXPECT_EQ(outcome.result, WavWriteResult::WriteFailed);
            EXPECT_EQ(outcome.reason, QStringLiteral("another program wrote into the new file before it took "
                                                     "the old one's place"));
            EXPECT_EQ(after.keys(), QStringList{QStringLiteral("F.wav")}) << "no new file is left";
            EXPECT_TRUE(after.value(QStringLiteral("F.wav")) == left) << "the other program's file, as it left it";
        }
    }
}

// As a user, the folder is made read-only after the new order's file is
// made and before its rename: the system's reason, and the new file, which
// cannot be removed either, named with its path.
TEST(WavWriteFailure, ANewFileThatCannotBeRemovedIsNamed)
{
    QTemporaryDir dir;
    const RemovableAtEnd removable(dir.path());
    const QString folder = dir.filePath(QStringLiteral("mine"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString path = folder + QStringLiteral("/F.wav");
    const QByteArray unordered = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(40).bytes();
    ASSERT_TRUE(store(path, unordered));
    giveToAnotherUser(folder);
    ActBeforeRename readOnly([&](const QString&) { ::chmod(QFile::encodeName(folder).constData(), 0555); });
    const auto seen = asAnotherUser([&] {
        QString reason;
        const int result = int(WAVHeaderRichtigeReihenfolgeBringen(path, true, &reason));
        return std::make_tuple(result, reason);
    });
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_TRUE(seen);
    const auto& [result, reason] = *seen;
    EXPECT_EQ(WavWriteResult(result), WavWriteResult::WriteFailed);
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 2) << "the new file stays";
    const QString copy = folder + u'/' + (left[0] == QStringLiteral("F.wav") ? left[1] : left[0]);
    EXPECT_EQ(reason, qt_error_string(EACCES) + QStringLiteral("; the new file could not be removed and stays as ")
                          + copy);
    EXPECT_TRUE(bytesOf(path) == unordered);
}

// A link retargeted while an order is written: the new file replaces the
// file the plan read through the link, and the link's new target is left alone.
TEST(WavWriteFailure, AReorderThroughALinkRetargetedMeanwhileReplacesTheFileItRead)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.wav"));
    const QString b = dir.filePath(QStringLiteral("b.wav"));
    const QString link = dir.filePath(QStringLiteral("link.wav"));
    const QByteArray aBytes = WavBuilder().fmt(1, 44100, 16).data(3000).smpl(40).bytes();
    const QByteArray bBytes = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(50).bytes();
    ASSERT_TRUE(store(a, aBytes));
    ASSERT_TRUE(store(b, bBytes));
    ASSERT_TRUE(QFile::link(a, link));
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(store(a, aBytes));
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(a, link));
        ActBeforeWrite retarget([&](int check) {
            if (check == step) {
                ASSERT_TRUE(QFile::remove(link));
                ASSERT_TRUE(QFile::link(b, link));
            }
        });
        ASSERT_EQ(WAVHeaderRichtigeReihenfolgeBringen(link, true), WavWriteResult::Done);
        EXPECT_EQ(snapshot(dir.path()).value(QStringLiteral("a.wav")),
                  WavBuilder().fmt(1, 44100, 16).smpl(40).data(3000).bytes());
        EXPECT_TRUE(snapshot(dir.path()).value(QStringLiteral("b.wav")) == bBytes) << "the new target is untouched";
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), b);
    }
}

// Another program puts a link to the same file in the file's place before
// the new order is written or renamed: the entry is the other program's
// link now, and stays one.
TEST(WavWriteFailure, ALinkPutInTheFilesPlaceIsNotReplaced)
{
    const QByteArray unordered = WavBuilder().fmt(1, 44100, 16).data(300).smpl(40).bytes();
    for (const int step : {0, 1}) {
        SCOPED_TRACE(step);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.wav"));
        const QString kept = dir.filePath(QStringLiteral("b.wav"));
        ASSERT_TRUE(store(path, unordered));
        ActBeforeWrite linkInstead([&](int check) {
            if (check != step)
                return;
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()), 0);
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::link(QStringLiteral("b.wav"), path));
        });
        QString reason;
        EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(path, true, &reason), WavWriteResult::WriteFailed);
        EXPECT_EQ(reason, QStringLiteral("another program replaced the file meanwhile"));
        const auto after = snapshot(dir.path());
        EXPECT_EQ(after.keys(), (QStringList{QStringLiteral("a.wav"), QStringLiteral("b.wav")}));
        EXPECT_EQ(after.value(QStringLiteral("a.wav")), "-> " + QFile::encodeName(kept)) << "the link stays";
        EXPECT_TRUE(after.value(QStringLiteral("b.wav")) == unordered);
    }
}

// The folder of a file whose order is written (named as it is, or through a
// link to it) is moved away, and a link to another folder, or a new folder
// holding another file of that name, put at its path: before the new file
// is made or before its rename. The moved folder's own file gets the new
// order; the other file is never touched, and no temporary file is left.
TEST(WavWriteFailure, AReorderWhoseFolderIsMovedMeanwhileStaysInTheFolderItRead)
{
    const QByteArray unordered = WavBuilder().fmt(1, 44100, 16).data(300).smpl(40).bytes();
    const QByteArray ordered = WavBuilder().fmt(1, 44100, 16).smpl(40).data(300).bytes();
    const QByteArray another = WavBuilder().fmt(1, 44100, 16).data(200).smpl(50).bytes();
    struct Case {
        bool throughLink; // the file named through a link to it
        bool newLink;     // a link to the other folder put at the moved folder's path; else a new folder
        int step;         // the check before which the folder is moved
    };
    std::vector<Case> cases;
    for (const bool throughLink : {false, true})
        for (const bool newLink : {true, false})
            for (const int step : {0, 1})
                cases.push_back({throughLink, newLink, step});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "through a link " << c.throughLink << ", a new link " << c.newLink
                                          << ", at step " << c.step);
        QTemporaryDir dir;
        const QString d1 = dir.filePath(QStringLiteral("D1"));
        const QString d2 = dir.filePath(QStringLiteral("D2"));
        ASSERT_TRUE(QDir().mkdir(d1) && QDir().mkdir(d2));
        ASSERT_TRUE(store(d1 + QStringLiteral("/F.wav"), unordered));
        ASSERT_TRUE(store(d2 + QStringLiteral("/F.wav"), another));
        const QString named = c.throughLink ? dir.filePath(QStringLiteral("L.wav")) : d1 + QStringLiteral("/F.wav");
        if (c.throughLink) {
            ASSERT_TRUE(QFile::link(d1 + QStringLiteral("/F.wav"), named));
        }
        ActBeforeWrite swap([&](int check) {
            if (check != c.step)
                return;
            ASSERT_TRUE(QDir().rename(d1, d1 + QStringLiteral(".moved")));
            if (c.newLink) {
                ASSERT_TRUE(QFile::link(d2, d1));
            } else {
                ASSERT_TRUE(QDir().mkdir(d1) && store(d1 + QStringLiteral("/F.wav"), another));
            }
        });
        QString reason;
        EXPECT_EQ(WAVHeaderRichtigeReihenfolgeBringen(named, true, &reason), WavWriteResult::Done)
            << reason.toStdString();
        const auto after = snapshot(dir.path());
        const QString moved = QStringLiteral("D1.moved/F.wav");
        EXPECT_TRUE(after.value(moved) == ordered) << "the file read gets its order";
        EXPECT_TRUE(after.value(QStringLiteral("D2/F.wav")) == another) << "another folder's file is untouched";
        QStringList expected{QStringLiteral("D1.moved/"), moved, QStringLiteral("D2/"), QStringLiteral("D2/F.wav")};
        if (c.newLink) {
            expected << QStringLiteral("D1");
        } else {
            EXPECT_TRUE(after.value(QStringLiteral("D1/F.wav")) == another) << "the new folder's file is untouched";
            expected << QStringLiteral("D1/") << QStringLiteral("D1/F.wav");
        }
        if (c.throughLink) {
            expected << QStringLiteral("L.wav");
        }
        expected.sort();
        EXPECT_EQ(after.keys(), expected) << "no temporary file is left";
    }
}

// Another program rewrites the file in place after the smpl key is patched:
// seen at the check before the inst key, or already there when the patch
// returns. Neither the inst key nor a put-back goes into its content, and
// the report says what the file holds now.
TEST(WavWriteFailure, AFileRewrittenInPlaceAfterTheFirstPatchIsLeftAsTheOtherProgramLeftIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    const QByteArray wav = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(40).inst(40).bytes();
    struct Case {
        const char* what;
        QByteArray other; // what the other program writes
        bool asThePatchReturns;
        const char* holds; // what the report says it holds
    };
    const char* const noWav = "no RIFF/WAVE header";
    const char* const key45 = "root key 45 in its smpl chunk, root key 45 in its inst chunk";
    const Case cases[] = {
        {"100 bytes", QByteArray(100, 'o'), false, noWav},
        {"emptied", {}, false, noWav},
        {"a larger copy", WavBuilder().fmt(1, 44100, 16).data(3000).smpl(45).inst(45).bytes(), false, key45},
        {"a copy of the same size", WavBuilder().fmt(1, 44100, 16).data(1000).smpl(45).inst(45).bytes(), false, key45},
        {"144 bytes as the patch returns", QByteArray(144, 'o'), true, noWav},
        {"emptied as the patch returns", {}, true, noWav},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store(path, wav));
        const auto rewrite = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // past the tick of the patch's own write
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(c.other) == c.other.size());
        };
        ActBeforeWrite beforeTheCheck([&](int check) {
            if (!c.asThePatchReturns && check == 1)
                rewrite();
        });
        FailingWrite asThePatchReturns([&](int write) {
            wav::WriteFault fault;
            if (c.asThePatchReturns && write == 0)
                fault.then = rewrite;
            return fault;
        });
        QString reason;
        EXPECT_EQ(WriteRK(path, 61, &reason), WavWriteResult::ChangedMeanwhile);
        const QString riff = c.other.size() >= 8
            ? QStringLiteral(" with a RIFF size of %1").arg(qFromLittleEndian<quint32>(c.other.constData() + 4))
            : QString();
        EXPECT_EQ(reason.toStdString(), QStringLiteral("it is now %1 bytes long%2 and holds %3; nothing of this write "
                                                       "is left in it")
                                            .arg(c.other.size())
                                            .arg(riff, QLatin1String(c.holds))
                                            .toStdString());
        EXPECT_TRUE(bytesOf(path) == c.other) << "byte for byte what the other program wrote";
    }
}

// Another program appends a chunk after the new smpl chunk is synced and
// before the RIFF size counts it: the file is not cut back over it.
TEST(WavWriteFailure, AChunkAnotherProgramAppendsAfterTheNewOneIsNotCutOff)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    const QByteArray noSmpl = WavBuilder().fmt(1, 44100, 16).data(1000).bytes();
    ASSERT_TRUE(store(path, noSmpl));
    const QByteArray more = WavBuilder().chunk("LIST", "INFOmore").bytes().mid(12);
    QByteArray left;
    ActBeforeWrite appendMeanwhile([&](int check) {
        if (check != 1)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append) && f.write(more) == more.size());
        f.close();
        left = bytesOf(path);
    });
    QString reason;
    EXPECT_EQ(AddSMPLDummyHeaderToFile(path, &reason), WavWriteResult::ChangedMeanwhile);
    EXPECT_EQ(reason.toStdString(), "it is now 1104 bytes long with a RIFF size of 1036 and holds root key 60 in its "
                                    "smpl chunk, no inst key; this write left in it the smpl chunk it added (bytes "
                                    "1044 to 1087)");
    EXPECT_EQ(left.size(), noSmpl.size() + 44 + more.size());
    EXPECT_TRUE(bytesOf(path) == left) << "as the other program left it";
}

// Two runs on one file, B (root key 70) run whole while A (root key 61 and
// a new smpl chunk) waits in its first sync or before one of its patches.
// A holds the file locked: B names it and leaves it alone. A run of a
// program that takes no lock is seen by A's checks instead. Either way the
// file stays a whole RIFF file, and a run reports Done only where the file
// holds its key in every chunk that holds one.
TEST(WavWriteFailure, TwoRunsOnOneFileLeaveItWholeAndOnlyTheOneWhoseKeyItHoldsReportsDone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    const QByteArray wav = WavBuilder().fmt(1, 44100, 16).data(1000).inst(40).bytes();
    wav::WavEditRequest a;
    a.smpl = wav::WavEditRequest::Smpl::AppendIfMissing;
    a.key = 61;
    struct Case {
        int when; // A's check before which B runs (before the chunk, the RIFF size, the inst key); -1: in the chunk's sync
        bool bLocks;
        WavWriteResult a, b;
        qint64 key; // that the file holds afterwards
    };
    const Case cases[] = {
        {-1, true, WavWriteResult::Done, WavWriteResult::WriteFailed, 61},
        {1, true, WavWriteResult::Done, WavWriteResult::WriteFailed, 61},
        {2, true, WavWriteResult::Done, WavWriteResult::WriteFailed, 61},
        {-1, false, WavWriteResult::ChangedMeanwhile, WavWriteResult::Done, 70},
        {1, false, WavWriteResult::ChangedMeanwhile, WavWriteResult::Done, 70},
        {2, false, WavWriteResult::ChangedMeanwhile, WavWriteResult::Done, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "when " << c.when << ", B locks " << c.bLocks);
        ASSERT_TRUE(store(path, wav));
        bool inB = false;
        int aChecks = 0;
        std::optional<WavWriteResult> b;
        QString bReason;
        const auto runB = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a slow disk: later than A's own write
            inB = true;
            b = WriteRK(path, 70, &bReason);
            inB = false;
        };
        // A program that takes no lock is one to which the system gives none.
        RefusedLocks noLockForB([&] { return inB && !c.bLocks ? ENOLCK : 0; });
        ActBeforeWrite atACheck([&](int) {
            if (!inB && aChecks++ == c.when)
                runB();
        });
        FailingSync inASync([&](const QString&) {
            if (!inB && c.when < 0 && !b)
                runB();
            return false;
        });
        const WavWriteOutcome outcome = wav::editWavFile(path, a);
        ASSERT_TRUE(b);
        EXPECT_EQ(outcome.result, c.a) << outcome.reason.toStdString();
        EXPECT_EQ(*b, c.b) << bReason.toStdString();
        if (c.bLocks) {
            EXPECT_EQ(bReason, QStringLiteral("another program holds a write lock on the file"));
        }
        const QByteArray after = bytesOf(path);
        EXPECT_EQ(qFromLittleEndian<quint32>(after.constData() + 4), quint32(after.size() - 8)) << "a whole RIFF file";
        EXPECT_EQ(headerOf(after).unityNote, c.key);
        EXPECT_EQ(instOf(after).unshiftedNote, c.key);
    }
}

// 110 bytes: a LIST chunk of odd size 41 at 12 without its pad byte, then
// an inst chunk of size 41 at 61, note 60 at byte 69. The walk takes the pad
// byte as left out because bytes 62 to 69 read as no chunk header: byte 69,
// the note, is the high byte of that header's size. With a note of 0 there,
// they read as an empty chunk "nst)" that leads on to an inst chunk (note
// 62) hidden inside the first one's body, and then to a junk chunk.
QByteArray ambiguousPadWav()
{
    QByteArray w = "RIFF" + le32(102) + "WAVE";
    w += "LIST" + le32(41) + QByteArray(41, 'a');
    w += "inst" + le32(41);
    w += '\x3c' + ("inst" + le32(7)) + QByteArray("\x3e\0\0\0\x7f\x01\x7f", 7) + '\0';
    w += "junk" + le32(16) + QByteArray(16, '\0');
    return w;
}

// A key whose bytes would change which chunks the walk finds is refused
// before anything is written, in a file and in memory; a key that leaves
// the walk as it is goes in.
TEST(WavWriteFailure, AKeyThatWouldChangeTheChunkWalkIsRefusedBeforeAnyWrite)
{
    const QByteArray wav = ambiguousPadWav();
    ASSERT_EQ(wav.size(), 110);
    ASSERT_EQ(instOf(wav).unshiftedNote, 60);
    struct Case {
        qint64 key;
        WavWriteResult result;
        QByteArray left;
    };
    const Case cases[] = {
        {0, WavWriteResult::Ambiguous, wav},
        {1, WavWriteResult::Done, QByteArray(wav).replace(69, 1, "\x01")},
        {127, WavWriteResult::Done, QByteArray(wav).replace(69, 1, "\x7f")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.wav"));
        ASSERT_TRUE(store(path, wav));
        int writes = 0;
        FailingWrite counted([&](int) {
            ++writes;
            return wav::WriteFault{};
        });
        wav::WavEditRequest request;
        request.key = c.key;
        const WavWriteOutcome written = wav::editWavFile(path, request);
        EXPECT_EQ(written.result, c.result) << written.reason.toStdString();
        EXPECT_TRUE(bytesOf(path) == c.left);
        EXPECT_EQ(writes, c.result == WavWriteResult::Done ? 1 : 0) << "written only where the walk stays";
        EXPECT_EQ(instOf(bytesOf(path)).unshiftedNote, c.result == WavWriteResult::Done ? c.key : 60);

        QByteArray in = wav;
        QBuffer inBuf(&in);
        ASSERT_TRUE(inBuf.open(QIODevice::ReadOnly));
        QByteArray out;
        QBuffer outBuf(&out);
        ASSERT_TRUE(outBuf.open(QIODevice::WriteOnly));
        EXPECT_EQ(wav::writeRootKey(inBuf, outBuf, c.key), c.result);
        EXPECT_TRUE(out == (c.result == WavWriteResult::Done ? c.left : QByteArray()));
    }
    EXPECT_TRUE(wavWriteProblem(WavWriteResult::Ambiguous).startsWith(QStringLiteral("the file's chunk layout is ambiguous")));
}

TEST(WavWriteFailure, OnAFullDiskTheLastBlockFailsAndTheFileIsAsItWas)
{
    for (const WriterCase& c : kWriters) {
        if (c.way == WriterCase::Patched)
            continue;
        FullDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.whyNot().toStdString();
        const QByteArray old = bigWav(c.withSmpl, c.smplFirst);
        ASSERT_TRUE(store(disk.path() + QStringLiteral("/a.wav"), old));
        // Room for the whole pages of the old size: the new file's tail is
        // short. In place, no room: the appended chunk needs a new page.
        ASSERT_TRUE(disk.fill(c.way == WriterCase::Appended ? 0 : old.size() / 4096 * 4096));
        expectRefusedAndUntouched(c, disk.path(), old, QStringLiteral("No space left on device"));
    }
}

} // namespace
