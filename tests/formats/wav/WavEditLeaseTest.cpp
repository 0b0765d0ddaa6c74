// A WAV edit in place of a file another program holds a lease on.
#include "FileBytes.h"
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

} // namespace
