// The WAV writers that replace a file whole, when the last block or the flush
// cannot be written: the result says so, with the system's reason, and the
// file is as it was.
#include "WavBuilder.h"
#include "WavTestSupport.h"

#include "QtPrint.h"
#include "ScriptedHost.h"
#include "WriteFailures.h"
#include "formats/wav/WavRootKeys.h"
#include "formats/wav/WavWriter.h"
#include "model/Instrument.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A little over 1 MiB, its data chunk before its smpl chunk or after it.
QByteArray bigWav(bool withSmpl, bool smplFirst = false)
{
    WavBuilder b;
    b.fmt(1, 44100, 16);
    if (withSmpl && smplFirst)
        b.smpl(50);
    b.data((1 << 20) + 1000);
    if (withSmpl && !smplFirst)
        b.smpl(50);
    return b.bytes();
}

struct WriterCase {
    const char* name;
    bool withSmpl;
    bool smplFirst; // a file already in order is left as it is
    std::function<WavWriteResult(const QString& path, QString* reason)> run;
};

// Root key 61 written as the root-key window does, smpl and inst before data with reorder.
WavWriteResult writeKey(const QString& path, bool reorder, QString* reason)
{
    ScriptedHost host;
    Instrument ins(&host);
    mp_Zones z;
    z.pathtosample = QFileInfo(path).absolutePath() + u'/';
    z.Samplename = QFileInfo(path).fileName();
    z.RootKey = 61;
    ins.ZoneSamples.push_back(z);
    return SchreibeRootKeyInSample(ins, 0, reorder, true, reason);
}

const WriterCase kWriters[] = {
    {"default smpl appended", false, false,
     [](const QString& p, QString* r) { return AddSMPLDummyHeaderToFile(p, r); }},
    {"chunks reordered", true, true,
     [](const QString& p, QString* r) { return WAVHeaderRichtigeReihenfolgeBringen(p, false, r); }},
    {"chunks reordered, smpl first", true, false,
     [](const QString& p, QString* r) { return WAVHeaderRichtigeReihenfolgeBringen(p, true, r); }},
    // The key, a new chunk and a new order go through one temporary file.
    {"root key with reorder", true, false, [](const QString& p, QString* r) { return writeKey(p, true, r); }},
    {"root key, smpl added", false, false, [](const QString& p, QString* r) { return writeKey(p, false, r); }},
    {"root key, smpl added, reorder", false, false, [](const QString& p, QString* r) { return writeKey(p, true, r); }},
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

TEST(WavWriteFailure, AFailedSyncLeavesTheFileAsItWas)
{
    for (const WriterCase& c : kWriters) {
        QTemporaryDir dir;
        const QByteArray old = bigWav(c.withSmpl, c.smplFirst);
        {
            QFile f(dir.filePath(QStringLiteral("a.wav")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        }
        FailingSync failing([](const QString&) { return true; });
        expectRefusedAndUntouched(c, dir.path(), old, qt_error_string(EIO));
    }
}

TEST(WavWriteFailure, OnAFullDiskTheLastBlockFailsAndTheFileIsAsItWas)
{
    for (const WriterCase& c : kWriters) {
        FullDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.whyNot().toStdString();
        const QByteArray old = bigWav(c.withSmpl, c.smplFirst);
        {
            QFile f(disk.path() + QStringLiteral("/a.wav"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        }
        // Room for the whole pages of the old size: the new file's tail is short.
        ASSERT_TRUE(disk.fill(old.size() / 4096 * 4096));
        expectRefusedAndUntouched(c, disk.path(), old, QStringLiteral("No space left on device"));
    }
}

} // namespace
