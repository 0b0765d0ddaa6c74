/*
 * Runs AktualisiereAlleWerteAusWAVDateien over zones that name real WAV files and checks what it
 * writes back: sample end, loop points, loop tune, selection and the GeraedeLaeuftUpdate flag. The
 * fixture writes its files into a temporary folder before each test; a test then adds zones, runs
 * the refresh once and reads the zones back by index, in the order they were added.
 */
#include "model/WavZoneRefresh.h"

#include "model/Instrument.h"
#include "settings/Preferences.h"

#include "ScriptedHost.h"
#include "WavBuilder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Refresh : ::testing::Test {
    QTemporaryDir dir;
    ScriptedHost host;
    Instrument ins{&host};
    Preferences prefs;

    void SetUp() override
    {
        // The refresh does nothing without this setting, so the fixture turns it on and
        // SettingOffChangesNothing turns it off again.
        prefs.prefs_alwaysupdateloopinfofromwavfiles = true;
        // 2000 frames of 16-bit mono, loop 100..1900
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(4000).smpl(60, 0, {{100, 1900}}).writeTo(dir.filePath("loop.wav")));
        // This file has no smpl chunk at all, while the next has one that lists no loops; both
        // must leave a zone's loop alone.
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(4000).writeTo(dir.filePath("noloop.wav")));
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(4000).smpl(60).writeTo(dir.filePath("noloops.wav")));
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(0).writeTo(dir.filePath("empty.wav")));
        // Without a fmt chunk the frame size is unknown, so the data length gives no sample end
        // and the zone keeps its own.
        ASSERT_TRUE(WavBuilder().data(4000).smpl(60, 0, {{100, 1900}}).writeTo(dir.filePath("nofmt.wav")));
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(4000).smpl(60, 0, {{100, 1900}}).writeTo(dir.filePath("UPPER.WAV")));
        // The content is as good as that of loop.wav; just the extension differs, and that is
        // enough for the zone to stay as it was.
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(4000).smpl(60, 0, {{100, 1900}}).writeTo(dir.filePath("x.wave")));
        ASSERT_TRUE(QDir(dir.path()).mkdir("folder.wav"));
    }

    mp_Zones& add(const QString& name, qint64 end, qint64 loopStart, qint64 loopEnd)
    {
        mp_Zones z;
        z.pathtosample = dir.path();
        z.Samplename = name;
        z.Sampleend = end;
        z.loopstart = loopStart;
        z.loopend = loopEnd;
        // The 7 is a marker: taking a loop from the file resets the loop tune to 0, so a 7 left
        // afterwards shows that the loop was not touched.
        z.looptune = 7;
        z.Selected = true;
        ins.ZoneSamples.push_back(z);
        return ins.ZoneSamples.back();
    }
    const mp_Zones& zone(size_t i) const { return ins.ZoneSamples[i]; }
};

} // namespace

TEST_F(Refresh, SettingOffChangesNothing)
{
    prefs.prefs_alwaysupdateloopinfofromwavfiles = false;
    // Taking new loops is on here to show that it has no effect by itself while the main setting
    // is off.
    prefs.prefs_alwaysimportnewloopsfromwav = true;
    add("loop.wav", 5000, -1, -1);
    AktualisiereAlleWerteAusWAVDateien(ins, prefs);
    EXPECT_EQ(zone(0).Sampleend, 5000);
    EXPECT_EQ(zone(0).loopstart, -1);
    EXPECT_TRUE(zone(0).Selected);
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
}

TEST_F(Refresh, NoZonesLeavesTheFlag)
{
    AktualisiereAlleWerteAusWAVDateien(ins, prefs);
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
}

TEST_F(Refresh, SetsTheFlagAndDeselects)
{
    add("noloop.wav", -1, -1, -1);
    add("missing.wav", -1, -1, -1);
    AktualisiereAlleWerteAusWAVDateien(ins, prefs);
    // The flag is still set when the refresh returns, unlike after the bulk zone edits. A zone
    // whose file is missing is deselected too.
    EXPECT_TRUE(ins.GeraedeLaeuftUpdate);
    EXPECT_FALSE(zone(0).Selected);
    EXPECT_FALSE(zone(1).Selected);
    EXPECT_EQ(ins.SampleNrWirdPerMausEditiert, -1);
}

TEST_F(Refresh, SampleEnd)
{
    struct Case {
        const char* file;
        qint64 end, expected;
    };
    // 4000 bytes at 2 bytes a frame are 2000 frames, so the last one is 1999. An end of -1 or 0
    // counts as not set and is kept, even though the file could supply one.
    const Case cases[] = {
        {"noloop.wav", 5000, 1999}, {"empty.wav", 100, -1},  {"missing.wav", 5000, 5000},
        {"nofmt.wav", 5000, 5000},  {"noloop.wav", -1, -1},  {"noloop.wav", 0, 0},
        {"UPPER.WAV", 5000, 1999},  {"x.wave", 5000, 5000}, {"folder.wav", 5000, 5000},
    };
    for (const Case& c : cases)
        add(c.file, c.end, -1, -1);
    AktualisiereAlleWerteAusWAVDateien(ins, prefs);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(zone(i).Sampleend, cases[i].expected) << cases[i].file << " " << cases[i].end;
}

TEST_F(Refresh, LoopsWithoutTakingNewOnes)
{
    struct Case {
        const char* file;
        qint64 start, end, newStart, newEnd, looptune;
    };
    const Case cases[] = {
        {"loop.wav", 200, 3000, 100, 1900, 0},
        // a start at frame 0 is a set start: both points come from the file
        {"loop.wav", 0, 3000, 100, 1900, 0},
        {"loop.wav", -1, -1, -1, -1, 7},
        {"noloops.wav", 200, 3000, 200, 3000, 7},
        {"noloop.wav", 200, 3000, 200, 3000, 7},
        {"x.wave", 200, 3000, 200, 3000, 7},
    };
    // The sample end is -1 throughout, so the loop fields are the ones that can change here.
    for (const Case& c : cases)
        add(c.file, -1, c.start, c.end);
    AktualisiereAlleWerteAusWAVDateien(ins, prefs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(zone(i).loopstart, cases[i].newStart) << i;
        EXPECT_EQ(zone(i).loopend, cases[i].newEnd) << i;
        EXPECT_EQ(zone(i).looptune, cases[i].looptune) << i;
    }
}

TEST_F(Refresh, LoopsTakingNewOnes)
{
    prefs.prefs_alwaysimportnewloopsfromwav = true;
    add("loop.wav", -1, -1, -1);
    // A file without a loop does not clear the zone's own: 5..50 stays, with its tune of 7.
    add("noloop.wav", -1, 5, 50);
    add("noloops.wav", -1, -1, -1);
    add("loop.wav", -1, 0, 0); // two zones naming one file: both refreshed
    AktualisiereAlleWerteAusWAVDateien(ins, prefs);
    EXPECT_EQ(zone(0).loopstart, 100);
    EXPECT_EQ(zone(0).loopend, 1900);
    EXPECT_EQ(zone(0).looptune, 0);
    EXPECT_EQ(zone(1).loopstart, 5);
    EXPECT_EQ(zone(1).loopend, 50);
    EXPECT_EQ(zone(1).looptune, 7);
    EXPECT_EQ(zone(2).loopstart, -1);
    EXPECT_EQ(zone(2).looptune, 7);
    EXPECT_EQ(zone(3).loopstart, 100);
    EXPECT_EQ(zone(3).loopend, 1900);
}
