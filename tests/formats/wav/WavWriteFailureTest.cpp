// The WAV writers that replace a file whole, when the last block or the flush
// cannot be written: the result says so, with the system's reason, and the
// file is as it was.
#include "WavBuilder.h"

#include "QtPrint.h"
#include "ScriptedHost.h"
#include "WriteFailures.h"
#include "formats/wav/WavRootKeys.h"
#include "formats/wav/WavWriter.h"
#include "model/Instrument.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A little over 1 MiB, its data chunk before its smpl chunk.
QByteArray bigWav(bool withSmpl)
{
    WavBuilder b;
    b.fmt(1, 44100, 16).data((1 << 20) + 1000);
    if (withSmpl)
        b.smpl(50);
    return b.bytes();
}

QByteArray withKey(const QByteArray& wav, qint64 key)
{
    QByteArray in = wav;
    QBuffer src(&in);
    src.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer dst(&out);
    dst.open(QIODevice::WriteOnly);
    return wav::writeRootKey(src, dst, key) == WavWriteResult::Done ? out : QByteArray();
}

struct WriterCase {
    const char* name;
    bool withSmpl;
    std::function<WavWriteResult(const QString& path, QString* reason)> run;
    // The root key may already be in the file when only the reorder after it failed.
    bool keyMayBeWritten;
};

const WriterCase kWriters[] = {
    {"default smpl appended", false,
     [](const QString& p, QString* r) { return AddSMPLDummyHeaderToFile(p, r); }, false},
    {"chunks reordered", true,
     [](const QString& p, QString* r) { return WAVHeaderRichtigeReihenfolgeBringen(p, false, r); }, false},
    {"chunks reordered, smpl first", true,
     [](const QString& p, QString* r) { return WAVHeaderRichtigeReihenfolgeBringen(p, true, r); }, false},
    {"root key with reorder", true,
     [](const QString& p, QString* r) {
         ScriptedHost host;
         Instrument ins(&host);
         mp_Zones z;
         z.pathtosample = QFileInfo(p).absolutePath() + u'/';
         z.Samplename = QFileInfo(p).fileName();
         z.RootKey = 61;
         ins.ZoneSamples.push_back(z);
         return SchreibeRootKeyInSample(ins, 0, true, true, r);
     },
     true},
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
    const QByteArray now = after.value(QStringLiteral("a.wav"));
    if (c.keyMayBeWritten && now != old)
        EXPECT_EQ(now, withKey(old, 61)) << c.name;
    else
        EXPECT_TRUE(now == old) << c.name << ": the file is byte for byte as it was";
}

TEST(WavWriteFailure, AFailedFlushLeavesTheFileAsItWas)
{
    for (const WriterCase& c : kWriters) {
        QTemporaryDir dir;
        const QByteArray old = bigWav(c.withSmpl);
        {
            QFile f(dir.filePath(QStringLiteral("a.wav")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        }
        FailingFlush failing([](const QString&) { return true; });
        expectRefusedAndUntouched(c, dir.path(), old, QString::fromLatin1(FailingFlush::kReason));
    }
}

TEST(WavWriteFailure, OnAFullDiskTheLastBlockFailsAndTheFileIsAsItWas)
{
    for (const WriterCase& c : kWriters) {
        FullDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.whyNot().toStdString();
        const QByteArray old = bigWav(c.withSmpl);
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
