// A WAV edit in place of a file another program holds a lease or a lock on.
#include "FileBytes.h"
#include "LockingProgram.h"
#include "ProcessesInStep.h"
#include "WavBuilder.h"
#include "fileio/Reasons.h"
#include "formats/wav/WavEdit.h"
#include "formats/wav/WavWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

// The lease (a file server's, say) keeps others from opening the file to
// write: the report names it, and the file stays as it is.
TEST(WavEditLease, AFileAnotherProgramHoldsALeaseOnIsLeftAndTheLeaseNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    const QByteArray wav = WavBuilder().fmt(1, 44100, 16).data(1000).inst(40).bytes();
    ASSERT_TRUE(store(path, wav));
    ProcessesInStep other({leasingRound(QFile::encodeName(path), F_RDLCK)});
    const auto leased = other.round();
    ASSERT_TRUE(leased);
    if (leased->at(0) != "leased")
        GTEST_SKIP() << leased->at(0).constData();
    wav::WavEditRequest request;
    request.key = 61;
    const WavWriteOutcome outcome = wav::editWavFile(path, request);
    EXPECT_EQ(outcome.result, WavWriteResult::WriteFailed);
    EXPECT_EQ(outcome.reason, fileio::reasonClause(fileio::kLeasedByAnother));
    EXPECT_TRUE(bytesOf(path) == wav);
}

// Another program holds a lock on the file: one that already holds the key
// (in its smpl and inst chunks) needed nothing written, and is done, left as
// it is; one that does not, or that lacks a chunk the edit adds or is to
// have its chunks in another order, is listed as not written, the lock
// named.
TEST(WavEditLease, ALockedFileThatAlreadyHoldsTheKeyNeedsNothingWritten)
{
    const QByteArray keyThere = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(61).inst(61).bytes();
    const QByteArray noSmpl = WavBuilder().fmt(1, 44100, 16).data(1000).inst(61).bytes();
    const QString writeLocked = QStringLiteral("another program holds a write lock on the file");
    struct Case {
        const char* what;
        LockingProgram::Kind lock;
        const QByteArray& wav;
        qint64 key;
        bool reorder; // smpl before data asked
        WavWriteResult result;
        QString reason;
    };
    const Case cases[] = {
        {"flock, the key there", LockingProgram::Kind::Flock, keyThere, 61, false, WavWriteResult::Done, {}},
        {"fcntl, the key there", LockingProgram::Kind::Fcntl, keyThere, 61, false, WavWriteResult::Done, {}},
        {"flock, another key", LockingProgram::Kind::Flock, keyThere, 62, false, WavWriteResult::WriteFailed,
         writeLocked},
        {"fcntl, another key", LockingProgram::Kind::Fcntl, keyThere, 62, false, WavWriteResult::WriteFailed,
         writeLocked},
        {"flock, the key in inst, a smpl chunk to add", LockingProgram::Kind::Flock, noSmpl, 61, false,
         WavWriteResult::WriteFailed, writeLocked},
        {"fcntl, the key there, the chunks to reorder", LockingProgram::Kind::Fcntl, keyThere, 61, true,
         WavWriteResult::WriteFailed, writeLocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.wav"));
        ASSERT_TRUE(store(path, c.wav));
        const LockingProgram other(path, c.lock, true);
        ASSERT_TRUE(other.locked());
        wav::WavEditRequest request;
        request.key = c.key;
        request.smpl = wav::WavEditRequest::Smpl::AppendIfMissing;
        if (c.reorder)
            request.reorderSmplBeforeData = true;
        const WavWriteOutcome outcome = wav::editWavFile(path, request);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_TRUE(bytesOf(path) == c.wav);
    }
}

} // namespace
