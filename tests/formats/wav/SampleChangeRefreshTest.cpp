#include "formats/wav/WavZoneRefresh.h"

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
        const mp_Zones& other = ins.ZoneSamples[1];
        EXPECT_EQ(other.Sampleend, 5000) << "another selected zone keeps its points";
        EXPECT_EQ(other.loopend, 180);
    }
}
