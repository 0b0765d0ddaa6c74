#include "model/WavZoneRefresh.h"

#include "model/Instrument.h"

#include "ScriptedHost.h"
#include "WavBuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SampleChangeRefresh, TheChangedZoneFollowsItsNewFile)
{
    QTemporaryDir dir;
    // 16-bit stereo, 800 bytes: 200 frames.
    ASSERT_TRUE(WavBuilder().fmt(2, 44100, 16).data(800).smpl(60, 0, {{10, 150}}).writeTo(dir.filePath("smpl.wav")));
    ASSERT_TRUE(WavBuilder().fmt(2, 44100, 16).data(800).writeTo(dir.filePath("plain.WAV")));
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(0).writeTo(dir.filePath("empty.wav")));
    ASSERT_TRUE(WavBuilder("RIFX").fmt(1, 44100, 16).data(800).writeTo(dir.filePath("broken.wav")));
    QFile flac(dir.filePath("f.flac"));
    ASSERT_TRUE(flac.open(QIODevice::WriteOnly));
    flac.write("fLaC");
    flac.close();

    struct Case {
        const char* file;
        bool takeHeader;
        qint64 end, loopStart, loopEnd, loopTune; // before: 5000, 100, 180, 7
    };
    const Case cases[] = {
        {"smpl.wav", true, 199, 10, 150, 0},
        {"plain.WAV", true, 199, 100, 180, 7},  // no smpl: the old loop stays while it fits
        {"smpl.wav", false, -1, 100, 180, 7},   // the old end lies past the new file
        {"empty.wav", true, -1, -1, -1, 7},     // no frames: every point is past the end
        {"f.flac", true, 5000, 100, 180, 7},    // never parsed
        {"missing.wav", true, 5000, 100, 180, 7},
        {"broken.wav", true, 5000, 100, 180, 7},
    };
    for (const Case& c : cases) {
        ScriptedHost host;
        Instrument ins(&host);
        for (int i = 0; i < 2; ++i) {
            mp_Zones z;
            z.pathtosample = dir.path();
            z.Samplename = QLatin1String(c.file);
            z.Sampleend = 5000;
            z.loopstart = 100;
            z.loopend = 180;
            z.looptune = 7;
            z.Selected = true;
            ins.ZoneSamples.push_back(z);
        }
        AktualisiereWerteNachSampleWechsel(ins, 0, c.takeHeader);
        const mp_Zones& z = ins.ZoneSamples[0];
        EXPECT_EQ(z.Sampleend, c.end) << c.file << c.takeHeader;
        EXPECT_EQ(z.loopstart, c.loopStart) << c.file << c.takeHeader;
        EXPECT_EQ(z.loopend, c.loopEnd) << c.file << c.takeHeader;
        EXPECT_EQ(z.looptune, c.loopTune) << c.file << c.takeHeader;
        // The other selected zone names the same file: with the setting it
        // follows it alike, without it it is not visited.
        const mp_Zones& other = ins.ZoneSamples[1];
        EXPECT_EQ(other.Sampleend, c.takeHeader ? c.end : 5000) << c.file;
        EXPECT_EQ(other.loopstart, c.takeHeader ? c.loopStart : 100) << c.file;
        EXPECT_EQ(other.loopend, c.takeHeader ? c.loopEnd : 180) << c.file;
    }
}

TEST(SampleChangeRefresh, EverySelectedZoneOfAnyGroupFollowsItsOwnFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(400).smpl(60, 0, {{20, 60}}).writeTo(dir.filePath("new.wav")));
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(200).smpl(60, 0, {{5, 90}}).writeTo(dir.filePath("b.wav")));
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(600).writeTo(dir.filePath("c.wav")));

    struct Zone {
        const char* file;
        qint64 group;
        bool selected;
        qint64 end, loopStart, loopEnd, loopTune; // after the change; before: 5000, 100, 280, 7
    };
    const Zone zones[] = {
        {"new.wav", 0, true, 199, 20, 60, 0},    // the changed zone
        {"b.wav", 1, true, 99, 5, 90, 0},        // another group
        {"c.wav", 0, true, 299, 100, 280, 7},    // no smpl: the loop stays while it fits
        {"b.wav", 0, false, 5000, 100, 280, 7},  // not selected
        {"gone.wav", 1, true, 5000, 100, 280, 7},
    };
    ScriptedHost host;
    Instrument ins(&host);
    ins.mapGroups.push_back(Instrument::defaultGroup());
    ins.mapGroups.push_back(Instrument::defaultGroup());
    for (const Zone& zone : zones) {
        mp_Zones z;
        z.pathtosample = dir.path();
        z.Samplename = QLatin1String(zone.file);
        z.GroupNumber = zone.group;
        z.Selected = zone.selected;
        z.Sampleend = 5000;
        z.loopstart = 100;
        z.loopend = 280;
        z.looptune = 7;
        ins.ZoneSamples.push_back(z);
    }
    AktualisiereWerteNachSampleWechsel(ins, 0, true);
    for (size_t i = 0; i < std::size(zones); ++i) {
        const mp_Zones& z = ins.ZoneSamples[i];
        EXPECT_EQ(z.Samplename, QLatin1String(zones[i].file)) << i;
        EXPECT_EQ(z.Sampleend, zones[i].end) << i;
        EXPECT_EQ(z.loopstart, zones[i].loopStart) << i;
        EXPECT_EQ(z.loopend, zones[i].loopEnd) << i;
        EXPECT_EQ(z.looptune, zones[i].loopTune) << i;
    }
}
