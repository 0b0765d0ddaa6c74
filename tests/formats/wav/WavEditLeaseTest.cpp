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
// it is; one that does not is listed as not written, the lock named.
TEST(WavEditLease, ALockedFileThatAlreadyHoldsTheKeyNeedsNothingWritten)
{
    struct Case {
        const char* what;
        LockingProgram::Kind lock;
        qint64 key;
        WavWriteResult result;
        QString reason;
    };
    const Case cases[] = {
        {"flock, the key there", LockingProgram::Kind::Flock, 61, WavWriteResult::Done, {}},
        {"fcntl, the key there", LockingProgram::Kind::Fcntl, 61, WavWriteResult::Done, {}},
        {"flock, another key", LockingProgram::Kind::Flock, 62, WavWriteResult::WriteFailed,
         QStringLiteral("another program holds a write lock on the file")},
        {"fcntl, another key", LockingProgram::Kind::Fcntl, 62, WavWriteResult::WriteFailed,
         QStringLiteral("another program holds a write lock on the file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.wav"));
        const QByteArray wav = WavBuilder().fmt(1, 44100, 16).data(1000).smpl(61).inst(61).bytes();
        ASSERT_TRUE(store(path, wav));
        const LockingProgram other(path, c.lock, true);
        ASSERT_TRUE(other.locked());
        wav::WavEditRequest request;
        request.key = c.key;
        request.smpl = wav::WavEditRequest::Smpl::AppendIfMissing;
        const WavWriteOutcome outcome = wav::editWavFile(path, request);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_TRUE(bytesOf(path) == wav);
    }
}

} // namespace
