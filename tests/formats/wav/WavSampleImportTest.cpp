#include "formats/wav/WavSampleImport.h"
#include "model/SampleImportZones.h"

#include "formats/wav/WavFiles.h"
#include "model/Instrument.h"
#include "settings/Preferences.h"

#include "RefusedThreads.h"
#include "ScriptedHost.h"
#include "WavBuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>

namespace {

qint64 firstNoteOf(QByteArray bytes)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    return wav::smplUnityNote(buf);
}

struct Import : ::testing::Test {
    QTemporaryDir dir;
    ScriptedHost host;
    Instrument ins{&host};
    Preferences prefs;
    SampleImportOptions options;

    void SetUp() override
    {
        ins.ZoneSamples.clear();
        // 16-bit stereo, 400 bytes: 100 frames; loop 10..90; 51 cents sharp; inst fine tune 20
        ASSERT_TRUE(WavBuilder()
                        .fmt(2, 44100, 16)
                        .data(400)
                        .smpl(60, 0x83333333u, {{10, 90}})
                        .inst(60, 20)
                        .writeTo(dir.filePath("loop.wav")));
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 24).data(31).writeTo(dir.filePath("plain.wav")));
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(0).inst(60, 51).writeTo(dir.filePath("empty.wav")));
    }

    QString folder() const { return dir.path() + '/'; }
    const mp_Zones& last() const { return ins.ZoneSamples.back(); }
    void make(const QString& name, qint64 key) { makeImportedZone(ins, folder(), {name, key}, options, prefs); }
};

} // namespace

TEST(WavSampleImport, RootKeyFromTheSmplChunkThatCounts)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 key;
    };
    const Case cases[] = {
        {"unity 60", WavBuilder().fmt(1, 44100, 16).data(10).smpl(60).bytes(), 60},
        {"unity 0", WavBuilder().smpl(0).bytes(), 0},
        {"unity 127", WavBuilder().smpl(127).bytes(), 127},
        {"out of range", WavBuilder().smpl(300).bytes(), -1},
        {"negative", WavBuilder().smpl(-5).bytes(), -1},
        {"last of two", WavBuilder().smpl(40).smpl(70).bytes(), 70},
        {"a short one behind", WavBuilder().smpl(40).chunk("smpl", QByteArray(8, '\x46')).bytes(), 40},
        {"behind an odd chunk", WavBuilder().chunk("LIST", "abc").smpl(61, 0, {}, "SMPL").bytes(), 61},
        {"lower-case ids", WavBuilder("riff", "Wave").smpl(62).bytes(), 62},
        {"inst only", WavBuilder().inst(64).bytes(), -1},
        {"smpl too short", WavBuilder().chunk("smpl", QByteArray(12, 0)).bytes(), -1},
        {"smpl past the end", WavBuilder().smpl(60).size(4000).bytes(), -1},
        {"not RIFF", QByteArray("fLaC\0\0\0\0", 8), -1},
        {"empty", QByteArray(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstNoteOf(c.bytes), c.key) << c.what;

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.wav"));
    EXPECT_EQ(wav::importRootKeyFromFile(dir.filePath("folder.wav")), -1);
    EXPECT_EQ(wav::importRootKeyFromFile(dir.filePath("missing.wav")), -1);
}

namespace {

// The key as it was read before: a QFile opened after a QFileInfo, walked
// through the same chunk reader.
qint64 referenceRootKey(const QString& path)
{
    QFile file;
    return wav::openExistingFile(path, file, QIODevice::ReadOnly) ? wav::smplUnityNote(file) : -1;
}

} // namespace

// Files on disk read as their bytes read, one by one and together, in one
// folder and spread over two: smpl chunks behind long data chunks (reads far
// from the first block), broken headers, and entries that are no file.
TEST(WavSampleImport, RootKeysOfFilesOnDiskReadAsBefore)
{
    QTemporaryDir dir;
    QTemporaryDir second;
    QStringList paths;
    QRandomGenerator rng(99);
    for (int i = 0; i < 60; ++i) {
        WavBuilder wav;
        wav.fmt(1, 44100, 16).data(quint32(rng.bounded(3) == 0 ? 4000 + rng.bounded(20000) : rng.bounded(300)));
        switch (rng.bounded(6)) {
        case 0:
            wav.smpl(qint32(rng.bounded(200)) - 20).size(quint32(rng.bounded(2) ? 36 : 99999));
            break;
        case 1:
            wav.chunk("LIST", QByteArray(int(rng.bounded(9000)), 'x')).smpl(qint32(rng.bounded(128)));
            break;
        case 2:
            wav.inst(64);
            break;
        default:
            wav.smpl(qint32(rng.bounded(128))).smpl(5);
            break;
        }
        QByteArray bytes = wav.bytes();
        if (rng.bounded(8) == 0)
            bytes.truncate(rng.bounded(int(bytes.size())));
        const QString path = (rng.bounded(4) == 0 ? second.path() : dir.path()) + QStringLiteral("/%1.wav").arg(i);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        paths << path;
    }
    // The smpl header right where the first block read ends, and about it.
    for (quint32 dataBytes : {4062u, 4063u, 4064u, 4065u}) {
        paths << dir.filePath(QStringLiteral("edge%1.wav").arg(dataBytes));
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(dataBytes).smpl(70).writeTo(paths.back()));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.wav")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(paths.first(), dir.filePath("link.wav")));
    ASSERT_TRUE(QFile::link(dir.filePath("gone.wav"), dir.filePath("dangling.wav")));
    for (const char* name : {"folder.wav", "pipe.wav", "link.wav", "dangling.wav", "missing.wav"})
        paths << dir.filePath(name);
    paths << QString();

    std::vector<qint64> expected;
    for (const QString& path : paths) {
        expected.push_back(referenceRootKey(path));
        EXPECT_EQ(wav::importRootKeyFromFile(path), expected.back()) << qPrintable(path);
    }
    EXPECT_EQ(wav::importRootKeysFromFiles(paths), expected);
    wav::RootKeyReads reads(paths);
    EXPECT_EQ(reads.keys(), expected);
    EXPECT_EQ(reads.paths(), paths);
    // All in one folder, the case of a listing.
    QStringList oneFolder;
    std::vector<qint64> oneFolderKeys;
    for (qsizetype k = 0; k < paths.size(); ++k) {
        if (paths[k].startsWith(dir.path() + u'/')) {
            oneFolder << paths[k];
            oneFolderKeys.push_back(expected[size_t(k)]);
        }
    }
    EXPECT_EQ(wav::importRootKeysFromFiles(oneFolder), oneFolderKeys);
}

// The background read of a long listing gets the same keys when the system
// grants it no thread at all, only its own, or one helper more.
TEST(WavSampleImport, RootKeysReadInTheBackgroundWhateverThreadsTheSystemGrants)
{
    QTemporaryDir dir;
    QStringList paths;
    std::vector<qint64> expected;
    for (int i = 0; i < 600; ++i) {
        paths << dir.filePath(QStringLiteral("%1.wav").arg(i));
        expected.push_back(i % 3 == 0 ? -1 : i % 128);
        WavBuilder wav;
        wav.fmt(1, 44100, 16).data(4);
        if (i % 3 != 0)
            wav.smpl(i % 128);
        ASSERT_TRUE(wav.writeTo(paths.back()));
    }
    for (int refuseFrom : {1, 2, 3}) {
        const RefusedThreads refused(refuseFrom);
        wav::RootKeyReads reads(paths);
        EXPECT_EQ(reads.keys(), expected) << refuseFrom;
    }
}

TEST_F(Import, ZoneFieldsForAFile)
{
    make("plain.wav", 72);
    const mp_Zones& z = last();
    EXPECT_EQ(z.pathtosample, folder());
    EXPECT_EQ(z.Samplename, "plain.wav");
    EXPECT_EQ(z.RootKey, 72);
    EXPECT_EQ(z.KeyLow, 72);
    EXPECT_EQ(z.KeyHigh, 72);
    EXPECT_EQ(z.TuneOffset, 0);
    // Without the loop setting nothing is read: no points.
    EXPECT_EQ(z.Sampleend, -1);
    EXPECT_EQ(z.loopstart, -1);
    EXPECT_EQ(z.Samplestart, -1);

    make("plain.wav", -1); // no key shown
    EXPECT_EQ(last().RootKey, 60);
    make("plain.wav", 0);
    EXPECT_EQ(last().RootKey, 0);
}

TEST_F(Import, PointsFromTheHeaderWhenAsked)
{
    prefs.prefs_alwaysimportloopinfo = true;
    make("loop.wav", 60);
    EXPECT_EQ(last().Sampleend, 99);
    EXPECT_EQ(last().loopstart, 10);
    EXPECT_EQ(last().loopend, 90);
    EXPECT_EQ(last().looptune, 0);
    make("plain.wav", 60); // 24-bit mono, 31 bytes: 10 frames, no loop
    EXPECT_EQ(last().Sampleend, 9);
    EXPECT_EQ(last().loopstart, -1);
    make("empty.wav", 60);
    EXPECT_EQ(last().Sampleend, -1);
    make("gone.wav", 60);
    EXPECT_EQ(last().Sampleend, -1);
    EXPECT_EQ(last().loopend, -1);
    make("loop.wav", -1); // read also without a key
    EXPECT_EQ(last().loopend, 90);

    options.drumMode = true;
    make("loop.wav", 60);
    EXPECT_EQ(last().Sampleend, 99);
    EXPECT_EQ(last().loopstart, -1);
    EXPECT_EQ(last().loopend, -1);
    EXPECT_TRUE(last().OneShot);
}

TEST_F(Import, FineTuneFromSmplOrInst)
{
    prefs.prefs_importfinetune = 1; // smpl: 51 cents sharp is the next key 49 cents flat
    make("loop.wav", 60);
    EXPECT_EQ(last().RootKey, 61);
    EXPECT_EQ(last().KeyLow, 60);
    EXPECT_EQ(last().TuneOffset, -49);
    make("loop.wav", 127); // no key above 127: stays, sharp
    EXPECT_EQ(last().RootKey, 127);
    EXPECT_EQ(last().TuneOffset, 51);
    make("loop.wav", -1); // no key shown: no tune
    EXPECT_EQ(last().RootKey, 60);
    EXPECT_EQ(last().TuneOffset, 0);

    prefs.prefs_importfinetune = 2; // inst fine tune within -50..50
    make("loop.wav", 60);
    EXPECT_EQ(last().RootKey, 60);
    EXPECT_EQ(last().TuneOffset, 20);
    make("empty.wav", 60); // 51: out of range
    EXPECT_EQ(last().TuneOffset, 0);
    make("gone.wav", 60);
    EXPECT_EQ(last().TuneOffset, 0);
}

TEST_F(Import, IntoTheShownGroupAndIntoANewGroup)
{
    options.veloLow = 100;
    options.veloHigh = 20;
    const qint64 made = importSampleFiles(ins, folder(), {{"plain.wav", 60}, {"loop.wav", 64}}, false, options, prefs);
    EXPECT_EQ(made, 2);
    ASSERT_EQ(ins.ZoneSamples.size(), 2u);
    EXPECT_EQ(ins.ZoneSamples[0].GroupNumber, 0);
    EXPECT_EQ(ins.ZoneSamples[0].VeloLow, 20);
    EXPECT_EQ(ins.ZoneSamples[0].VeloHigh, 20);
    // Widened: 60 takes 0..63, 64 takes 64..127 (velocities overlap).
    EXPECT_EQ(ins.ZoneSamples[0].KeyLow, 0);
    EXPECT_EQ(ins.ZoneSamples[0].KeyHigh, 63);
    EXPECT_EQ(ins.ZoneSamples[1].KeyLow, 64);
    EXPECT_EQ(ins.ZoneSamples[1].KeyHigh, 127);
    EXPECT_EQ(ins.instrumentName(), QDir(dir.path()).dirName());
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(host.groupRebuilds, 1);
    EXPECT_EQ(host.zoneImageRefreshes, 1);

    options.drumMode = true;
    ins.ZoneSamples[0].Selected = true;
    ins.setInstrumentName("Kit");
    EXPECT_EQ(importSampleFiles(ins, folder(), {{"plain.wav", 36}}, true, options, prefs), 1);
    ASSERT_EQ(ins.mapGroups.size(), 2u);
    EXPECT_EQ(ins.mapGroups[1].Name, "Import Group - 1");
    EXPECT_EQ(ins.SelectedGroup, 1);
    EXPECT_EQ(last().GroupNumber, 1);
    EXPECT_EQ(last().KeyLow, 36); // drum mode: not widened
    EXPECT_EQ(last().KeyHigh, 36);
    EXPECT_TRUE(last().OneShot);
    EXPECT_FALSE(ins.ZoneSamples[0].Selected);
    EXPECT_EQ(ins.instrumentName(), "Kit");
}

TEST_F(Import, OffsetPathFoldedOrEmptied)
{
    ins.setOffsetPath("sub/");
    importSampleFiles(ins, folder(), {{"plain.wav", 60}}, false, options, prefs);
    // No zones before: the new zone's folder is complete, the offset path goes.
    EXPECT_EQ(ins.offsetPath(), "");
    EXPECT_EQ(ins.GetCompleteSamplePath(0), folder() + "plain.wav");

    ins.setOffsetPath("sub/");
    importSampleFiles(ins, folder(), {{"loop.wav", 60}}, false, options, prefs);
    EXPECT_EQ(ins.offsetPath(), "");
    EXPECT_EQ(ins.ZoneSamples[0].pathtosample, folder() + "sub/");
    EXPECT_EQ(ins.GetCompleteSamplePath(1), folder() + "loop.wav");
}

TEST_F(Import, NothingToImportChangesNothing)
{
    ins.setOffsetPath("sub/");
    const size_t groups = ins.mapGroups.size();
    EXPECT_EQ(importSampleFiles(ins, folder(), {}, true, options, prefs), 0);
    EXPECT_EQ(importSampleFiles(ins, QString(), {{"plain.wav", 60}}, true, options, prefs), 0);
    EXPECT_TRUE(ins.ZoneSamples.empty());
    EXPECT_EQ(ins.mapGroups.size(), groups);
    EXPECT_EQ(ins.offsetPath(), "sub/");
    EXPECT_EQ(host.groupRebuilds, 0);
}

namespace {
struct ThrowingHost : ScriptedHost {
    void instrumentTextsChanged() override { throw std::runtime_error("name field gone"); }
};
} // namespace

TEST(WavSampleImport, FailedImportLeavesTheFlagClear)
{
    QTemporaryDir dir;
    ThrowingHost host;
    Instrument ins(&host);
    ins.ZoneSamples.clear();
    EXPECT_THROW(importSampleFiles(ins, dir.path(), {{"a.wav", 60}}, false, {}, Preferences{}), std::runtime_error);
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
}
