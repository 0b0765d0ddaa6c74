/*
 * Turns sample files into zones and checks the result at two depths. make() drives
 * makeImportedZone for one file and looks at the zone added last: its keys, tune, sample end and
 * loop points, against WAV headers that SetUp writes. importSampleFiles is then run as a whole,
 * for what it does around the zones: groups, widened key ranges, instrument name, offset path and
 * the host calls that ScriptedHost counts. Tests change the shared options and prefs midway, so
 * the order of their steps matters.
 */
#include "model/SampleImportZones.h"

#include "model/Instrument.h"
#include "settings/Preferences.h"

#include "ScriptedHost.h"
#include "WavBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Import : ::testing::Test {
    QTemporaryDir dir;
    // Stands before ins, which is built with its address, and so also outlives it.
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
    // Needs at least one zone. The reference points into the list, so it is to be used before the
    // next zone is added.
    const mp_Zones& last() const { return ins.ZoneSamples.back(); }
    void make(const QString& name, qint64 key) { makeImportedZone(ins, folder(), {name, key}, options, prefs); }
};

} // namespace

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
    // 0 is a real key, the lowest, and must not be taken for the missing one, -1.
    make("plain.wav", 0);
    EXPECT_EQ(last().RootKey, 0);
}

TEST_F(Import, PointsFromTheHeaderWhenAsked)
{
    prefs.prefs_alwaysimportloopinfo = true;
    make("loop.wav", 60);
    // The end is the index of the last frame, not the count: 100 frames end at 99, no frames at
    // -1.
    EXPECT_EQ(last().Sampleend, 99);
    EXPECT_EQ(last().loopstart, 10);
    EXPECT_EQ(last().loopend, 90);
    EXPECT_EQ(last().looptune, 0);
    make("plain.wav", 60); // 24-bit mono, 31 bytes: 10 frames, no loop
    EXPECT_EQ(last().Sampleend, 9);
    EXPECT_EQ(last().loopstart, -1);
    make("empty.wav", 60);
    EXPECT_EQ(last().Sampleend, -1);
    // SetUp writes no such file; a header that cannot be read leaves the points at -1 and is no
    // error.
    make("gone.wav", 60);
    EXPECT_EQ(last().Sampleend, -1);
    EXPECT_EQ(last().loopend, -1);
    make("loop.wav", -1); // read also without a key
    EXPECT_EQ(last().loopend, 90);

    // Drum mode still reads the end but leaves out the loop 10..90, as the zone becomes a
    // one-shot.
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
    // Low lies above high here: the import brings low down to 20 rather than swapping the two.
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
    // A zone reaches up to the key below the next root, 64 - 1 = 63, not to the middle between the
    // two roots.
    EXPECT_EQ(ins.ZoneSamples[0].KeyHigh, 63);
    EXPECT_EQ(ins.ZoneSamples[1].KeyLow, 64);
    EXPECT_EQ(ins.ZoneSamples[1].KeyHigh, 127);
    EXPECT_EQ(ins.instrumentName(), QDir(dir.path()).dirName());
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
    // One rebuild for the whole import, not one for each of the two files.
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

    // A zone exists now, so the offset cannot just be dropped: it is folded into that zone's
    // folder, which keeps naming the same file, and the new zone goes in without it.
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
    // Both calls ask for a new group, yet none may be added: empty input must change nothing.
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

// The host's exception passes through to the caller, and the flag must be clear on that way out as
// well.
TEST(WavSampleImport, FailedImportLeavesTheFlagClear)
{
    QTemporaryDir dir;
    ThrowingHost host;
    Instrument ins(&host);
    ins.ZoneSamples.clear();
    EXPECT_THROW(importSampleFiles(ins, dir.path(), {{"a.wav", 60}}, false, {}, Preferences{}), std::runtime_error);
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
}
