// A smpl chunk appended in place: through the descriptor's append flag where
// the system knows no append flag for one write, and cut off again after a
// failure, never over bytes another program wrote, whether it appends right
// before the cut, holds the file open, or opens it as the cut is made.
#include "AnotherUser.h"
#include "FileBytes.h"
#include "WavBuilder.h"
#include "WavTestSupport.h"

#include "ProcessesInStep.h"
#include "formats/wav/PendingSyncs.h"
#include "formats/wav/WavEdit.h"
#include "formats/wav/WavWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>

namespace {

using CutBackWhile = SeamWhile<wav::CutFault(const QString& path), wav::setCutBackForTesting>;

// 1044 bytes, RIFF size 1036: a smpl chunk added goes at 1044.
const QByteArray kPlain = WavBuilder().fmt(1, 44100, 16).data(1000).bytes();
const QByteArray kAddedSmpl = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(60).bytes().mid(kPlain.size());
const QByteArray kMore = WavBuilder().chunk("LIST", "INFOmore").bytes().mid(12);      // 16 bytes
const QByteArray kOther = WavBuilder().chunk("LIST", "INFOother!!!").bytes().mid(12); // 20 bytes

WavWriteOutcome addSmpl(const QString& path)
{
    wav::WavEditRequest request;
    request.smpl = wav::WavEditRequest::Smpl::Append;
    return wav::editWavFile(path, request);
}

bool appendTo(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::Append) && f.write(bytes) == bytes.size();
}

QString holds(qint64 length, const QString& mine)
{
    return QStringLiteral("it is now %1 bytes long with a RIFF size of 1036 and holds root key 60 in its smpl "
                          "chunk, no inst key; this write left in it %2")
        .arg(length)
        .arg(mine);
}

QString chunkAt(qint64 at)
{
    return QStringLiteral("the smpl chunk it added (bytes %1 to %2)").arg(at).arg(at + 43);
}

// Why the system grants no write lease on a file of the folder, as a file
// system that knows none: empty where it grants one.
QString noLeaseIn(const QString& folder)
{
    const QString path = folder + QStringLiteral("/lease");
    if (!store(path, "x"))
        return QStringLiteral("no file could be made");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    const bool leased = fd >= 0 && ::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
    const QString why = leased ? QString() : QStringLiteral("the system grants no lease: ") + qt_error_string(errno);
    if (fd >= 0)
        ::close(fd);
    QFile::remove(path);
    return why;
}

// What a cut-back left out for want of a lease says, up to the bytes it names.
QString noLease(int error)
{
    return QStringLiteral("; the system grants no lease that would keep other programs from writing to it "
                          "meanwhile (%1), so it is not cut back: this write left in it ")
        .arg(qt_error_string(error));
}

// The writes of the append: the chunk (0), then the RIFF size (1).
enum Failing { SizePatch, ChunkInPart, ChunkNotWritten, ChunkBehindAnother };

wav::WriteFault faultOf(Failing failing, int write, const QString& path, const QByteArray& after = {})
{
    wav::WriteFault fault;
    if (failing == SizePatch && write == 1)
        fault = {0, ENOSPC, {}};
    if (failing == ChunkInPart && write == 0)
        fault = {20, ENOSPC, {}};
    if (failing == ChunkNotWritten && write == 0)
        fault = {0, ENOSPC, {}};
    if (failing == ChunkBehindAnother && write == 0) {
        fault.before = [=] { ASSERT_TRUE(appendTo(path, kOther)); };
        if (!after.isEmpty())
            fault.then = [=] { ASSERT_TRUE(appendTo(path, after)); };
    }
    return fault;
}

// Another program appends a chunk after the cut-back's check that the file
// holds this write alone, right before the cut (here, or in another
// process), or right after this run's chunk went in behind another
// program's: its chunk stays, and the report names what of this write is
// left where. With a lease, and where the system grants none.
TEST(WavCutBack, AChunkAnotherProgramAppendsRightBeforeTheCutStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    ProcessesInStep other({appendingRound(QFile::encodeName(path), kMore)});
    enum By { ThisProcess, AnotherProcess, RightAfterTheChunk };
    struct Case {
        const char* what;
        Failing failing;
        By by;
        QString reason;
        QByteArray left;
    };
    const QString inPart = QStringLiteral("it is now 1080 bytes long with a RIFF size of 1036 and holds no smpl key, "
                                          "no inst key, chunks that do not walk to its end; this write left in it "
                                          "the first 20 bytes of the smpl chunk it added (from byte 1044)");
    const Case cases[] = {
        {"the size patch fails", SizePatch, ThisProcess, holds(1104, chunkAt(1044)), kPlain + kAddedSmpl + kMore},
        {"the size patch fails, another process", SizePatch, AnotherProcess, holds(1104, chunkAt(1044)),
         kPlain + kAddedSmpl + kMore},
        {"the chunk written in part", ChunkInPart, ThisProcess, inPart, kPlain + kAddedSmpl.left(20) + kMore},
        {"the chunk behind another program's", ChunkBehindAnother, ThisProcess, holds(1124, chunkAt(1064)),
         kPlain + kOther + kAddedSmpl + kMore},
        // Seen by the last look at the length alone: its bytes are as written.
        {"the chunk behind another program's, one more right after it", ChunkBehindAnother, RightAfterTheChunk,
         holds(1124, chunkAt(1064)), kPlain + kOther + kAddedSmpl + kMore},
    };
    for (const Case& c : cases) {
        for (const int leaseRefused : {0, EINVAL}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", lease refused " << leaseRefused);
            ASSERT_TRUE(store(path, kPlain));
            FailingWrite failing([&](int write) {
                return faultOf(c.failing, write, path, c.by == RightAfterTheChunk ? kMore : QByteArray());
            });
            int cuts = 0;
            CutBackWhile beforeTheCut([&](const QString&) {
                ++cuts;
                wav::CutFault fault;
                fault.leaseRefused = leaseRefused;
                if (c.by == ThisProcess)
                    fault.before = [&] { ASSERT_TRUE(appendTo(path, kMore)); };
                if (c.by == AnotherProcess)
                    fault.before = [&] {
                        const auto handedBack = other.round();
                        ASSERT_TRUE(handedBack);
                        EXPECT_EQ((*handedBack)[0], "appended");
                    };
                return fault;
            });
            const WavWriteOutcome outcome = addSmpl(path);
            EXPECT_EQ(cuts, 1) << "the cut is where the other program acts";
            EXPECT_EQ(outcome.result, WavWriteResult::ChangedMeanwhile);
            EXPECT_EQ(outcome.reason.toStdString(), c.reason.toStdString());
            EXPECT_TRUE(bytesOf(path) == c.left) << "every byte the other program appended";
        }
    }
}

// Another process holds the file open, and may append at any moment, or
// the system grants no lease that would keep it from doing so between the
// last look and the cut: the chunk is not cut off, the report names it and
// its place. Once the file is closed, under the lease, the cut goes in.
TEST(WavCutBack, AFileAnotherProcessHoldsOpenIsNotCutBack)
{
    QTemporaryDir dir;
    if (const QString why = noLeaseIn(dir.path()); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    // Even rounds open the file and keep it, odd ones close it.
    ProcessesInStep other({[&](int round) {
        if (round % 2 == 1) {
            ::close(fd);
            return QByteArray("closed");
        }
        fd = ::open(native.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
        return QByteArray(fd >= 0 ? "open" : "failed");
    }});
    const QString enospc = qt_error_string(ENOSPC);
    struct Case {
        const char* what;
        Failing failing;
        bool heldOpen;
        int leaseRefused;
        WavWriteResult result;
        QString reason;
        QByteArray left;
    };
    const Case cases[] = {
        {"the size patch fails", SizePatch, true, 0, WavWriteResult::CutBackFailed,
         enospc + QStringLiteral("; another program has the file open and may be writing to it, so it is not cut "
                                 "back: this write left in it ")
             + chunkAt(1044),
         kPlain + kAddedSmpl},
        {"the chunk written in part", ChunkInPart, true, 0, WavWriteResult::CutBackFailed,
         enospc + QStringLiteral("; another program has the file open and may be writing to it, so it is not cut "
                                 "back: this write left in it the first 20 bytes of the smpl chunk it added (from "
                                 "byte 1044)"),
         kPlain + kAddedSmpl.left(20)},
        // Nothing to cut.
        {"the chunk not written", ChunkNotWritten, true, 0, WavWriteResult::WriteFailed, enospc, kPlain},
        {"the chunk behind another program's", ChunkBehindAnother, true, 0, WavWriteResult::ChangedMeanwhile,
         holds(1108, chunkAt(1064)), kPlain + kOther + kAddedSmpl},
        {"the size patch fails, no lease", SizePatch, true, EINVAL, WavWriteResult::CutBackFailed,
         enospc + noLease(EINVAL) + chunkAt(1044), kPlain + kAddedSmpl},
        {"the size patch fails, closed, no lease", SizePatch, false, EINVAL, WavWriteResult::CutBackFailed,
         enospc + noLease(EINVAL) + chunkAt(1044), kPlain + kAddedSmpl},
        {"the size patch fails, closed", SizePatch, false, 0, WavWriteResult::WriteFailed, enospc, kPlain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store(path, kPlain));
        if (c.heldOpen) {
            const auto opened = other.round();
            ASSERT_TRUE(opened);
            ASSERT_EQ((*opened)[0], "open");
        }
        FailingWrite failing([&](int write) { return faultOf(c.failing, write, path); });
        CutBackWhile lease([&](const QString&) {
            wav::CutFault fault;
            fault.leaseRefused = c.leaseRefused;
            return fault;
        });
        const WavWriteOutcome outcome = addSmpl(path);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.reason.toStdString(), c.reason.toStdString());
        EXPECT_TRUE(bytesOf(path) == c.left);
        if (c.heldOpen) {
            ASSERT_TRUE(other.round());
        }
    }
}

// Another user, whom the mode lets write a file of root's, appends a smpl
// chunk to it and the size patch fails: the system grants that user no
// lease on another owner's file, so nothing fences the file off from
// another program's append between the last look and the cut. The chunk
// is left, and named.
TEST(WavCutBack, AnotherOwnersFileIsNotCutBackWithoutALease)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    ASSERT_TRUE(store(path, kPlain));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    const auto outcome = asAnotherUser([&] {
        FailingWrite failing([&](int write) { return faultOf(SizePatch, write, path); });
        const WavWriteOutcome o = addSmpl(path);
        return std::tuple(int(o.result), o.reason);
    });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(std::get<0>(*outcome), int(WavWriteResult::CutBackFailed));
    EXPECT_EQ(std::get<1>(*outcome).toStdString(),
              (qt_error_string(ENOSPC) + noLease(EACCES) + chunkAt(1044)).toStdString());
    EXPECT_TRUE(bytesOf(path) == kPlain + kAddedSmpl);
}

// Another process opens the file to append while the cut-back holds its
// lease: the open waits until the cut is made, and the process that held
// the lease is not ended by the lease's break. The chunk is cut off, and
// what the other process then appends stays.
TEST(WavCutBack, AnOpenWhileTheCutIsMadeWaitsForIt)
{
    QTemporaryDir dir;
    if (const QString why = noLeaseIn(dir.path()); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    ProcessesInStep other({appendingRound(QFile::encodeName(path), kMore)});
    ASSERT_TRUE(store(path, kPlain));
    FailingWrite failing([&](int write) { return faultOf(SizePatch, write, path); });
    std::optional<std::vector<QByteArray>> handedBack;
    std::thread opener;
    bool waited = false;
    CutBackWhile whileLeased([&](const QString&) {
        wav::CutFault fault;
        fault.leased = [&] {
            opener = std::thread([&] { handedBack = other.round(); });
            // The system lists a lease whose break an open began.
            waited = cameTrue([] {
                QFile locks(QStringLiteral("/proc/locks"));
                return locks.open(QIODevice::ReadOnly) && locks.readAll().contains("BREAKING");
            });
        };
        return fault;
    });
    const WavWriteOutcome outcome = addSmpl(path);
    ASSERT_TRUE(opener.joinable());
    opener.join();
    EXPECT_TRUE(waited) << "the open waited for the lease";
    ASSERT_TRUE(handedBack);
    EXPECT_EQ((*handedBack)[0], "appended");
    EXPECT_EQ(outcome.result, WavWriteResult::WriteFailed);
    EXPECT_EQ(outcome.reason, qt_error_string(ENOSPC));
    EXPECT_TRUE(bytesOf(path) == kPlain + kMore) << "cut back, then the other process's chunk";
}

// The system knows no append flag for the chunk's write: the descriptor
// appends for it, and the patches after it are positioned writes again.
// The whole edit, byte for byte, in a run and in a walk.
TEST(WavAppend, AChunkAppendedThroughTheDescriptorsFlagLeavesTheWholeEdit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F.wav"));
    const QByteArray withInst = WavBuilder().fmt(1, 44100, 16).data(1000).inst(40).bytes();
    struct Edit {
        const char* what;
        QByteArray wav;
        qint64 key; // -1: none
        QByteArray done;
    };
    const Edit edits[] = {
        {"smpl chunk added", kPlain, -1, WavBuilder().fmt(1, 44100, 16).data(1000).smpl(60).bytes()},
        {"root key 61, smpl chunk added", withInst, 61, WavBuilder().fmt(1, 44100, 16).data(1000).inst(61).smpl(61).bytes()},
    };
    for (const Edit& e : edits) {
        for (const int refused : {0, EOPNOTSUPP, EINVAL, ENOSYS}) {
            for (const bool inWalk : {false, true}) {
                SCOPED_TRACE(::testing::Message() << e.what << ", refused " << refused << ", walk " << inWalk);
                ASSERT_TRUE(store(path, e.wav));
                FailingWrite appendRefused([&](int write) {
                    wav::WriteFault fault;
                    if (write == 0)
                        fault.appendRefused = refused;
                    return fault;
                });
                wav::WavEditRequest request;
                request.smpl = wav::WavEditRequest::Smpl::AppendIfMissing;
                if (e.key >= 0)
                    request.key = e.key;
                WavWriteOutcome outcome;
                if (inWalk) {
                    wav::PendingSyncs syncs(1);
                    outcome = wav::editWavFile(path, request, &syncs, 0);
                    if (outcome.result == WavWriteResult::Done)
                        outcome = syncs.finish()[0];
                } else {
                    outcome = wav::editWavFile(path, request);
                }
                EXPECT_EQ(outcome.result, WavWriteResult::Done) << outcome.reason.toStdString();
                const QByteArray after = bytesOf(path);
                EXPECT_EQ(after.size(), e.done.size());
                EXPECT_EQ(qFromLittleEndian<quint32>(after.constData() + 4), quint32(after.size() - 8));
                EXPECT_TRUE(after == e.done) << "the chunk at its place, every field as written";
            }
        }
    }
}

} // namespace
