// Group and region opcodes, what follows the parse, and whole files as
// other tools write them.
#include "formats/sfz/SfzReader.h"

#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include "QtPrint.h"
#include "ScriptedHost.h"
#include "SfzReaderFixture.h"
#include "WavBuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace sfzreadertest;

namespace {

// ---- group opcodes ----

TEST(SfzGroup, FieldsAndDefaults)
{
    auto o = open("<group>\n<region> sample=a.wav");
    const mp_Groups& g = o->group(0);
    EXPECT_EQ(g.VeloLow, 0);
    EXPECT_EQ(g.VeloHigh, 127);
    EXPECT_EQ(g.KeyLow, 0);
    EXPECT_EQ(g.KeyHi, 127);
    EXPECT_EQ(g.sw_last_notenr, -1);
    EXPECT_EQ(g.sw_controllernr, -1);
    EXPECT_EQ(g.sw_controllerlow, -1);
    EXPECT_EQ(g.sw_controllerhigh, -1);

    o = open("<group> lovel=c4 hivel=200 volume=-200 pan=150 polyphony=200 lorand=0.5 hirand=x "
             "Amp_VelTrack=50 <group> volume=60 polyphony=-4 volume=-3,5 <region>");
    EXPECT_EQ(o->group(0).VeloLow, 0) << "a note name is no number";
    EXPECT_EQ(o->group(0).VeloHigh, 127);
    EXPECT_EQ(o->group(0).Volume, -144);
    EXPECT_EQ(o->group(0).Pan, 100);
    EXPECT_EQ(o->group(0).Voices, 100);
    EXPECT_EQ(o->group(0).lorand, "0.5");
    EXPECT_EQ(o->group(0).hirand, "x");
    EXPECT_EQ(o->group(0).ExtendedParameters, " amp_veltrack=50");
    EXPECT_EQ(o->group(1).Volume, -3) << "a comma ends the number";
    EXPECT_EQ(o->group(1).Voices, 0);

    EXPECT_EQ(open("<group> hivel=0 name=Soft <region>")->group(0).VeloHigh, 0) << "a name sets no velocity";
    EXPECT_EQ(open("<group> name=Soft hivel=0 <region>")->group(0).VeloHigh, 0);
    EXPECT_EQ(open("<group> name=Soft <region>")->group(0).Name, "Soft");
}

TEST(SfzGroup, KeyDefaultsReachTheZones)
{
    struct Case {
        const char* text;
        qint64 root, lo, hi;
    };
    const Case cases[] = {
        {"<group> key=c4 <region> volume=1", 60, 60, 60},
        {"<group> lokey=48 key=60 <region> volume=1", 60, 60, 60},
        {"<group> key=60 key=62 <region> volume=1", 62, 62, 62},
        // The whole keyboard is a range players do not shift.
        {"<control> octave_offset=1 <group> pitch_keycenter=120 lokey=0 hikey=127 <region> volume=1", 127, 0, 127},
        {"<control> octave_offset=1 <group> pitch_keycenter=120 lokey=1 hikey=127 <region> volume=1", 127, 13, 127},
        {"<group> sample=x\\y.wav lokey=36 hikey=48 key=40 <region> volume=-6", 40, 40, 40},
    };
    for (const Case& c : cases) {
        auto o = open(c.text);
        EXPECT_EQ(o->zone(0).RootKey, c.root) << c.text;
        EXPECT_EQ(o->zone(0).KeyLow, c.lo) << c.text;
        EXPECT_EQ(o->zone(0).KeyHigh, c.hi) << c.text;
    }
    // Read as the region's own sample line: the file a save writes for it.
    EXPECT_EQ(open(cases[5].text)->ins.GetCompleteSamplePath(0), "/data/inst/x/y.wav");
}

TEST(SfzGroup, LoopModeAndTrigger)
{
    auto o = open("<group> loop_mode=one_shot <region> sample=a.wav loop_mode=loop_continuous <region>"
                  "<group> <region> sample=b.wav");
    EXPECT_FALSE(o->zone(0).OneShot) << "the region's own loop mode wins";
    EXPECT_EQ(o->zone(0).ExtendedParameters, " loop_mode=loop_continuous");
    EXPECT_TRUE(o->zone(1).OneShot) << "a region of no line plays as its group";
    EXPECT_FALSE(o->zone(2).OneShot);

    o = open("<group> loop_mode=one_shot loopmode=loop_continuous <region> sample=a.wav");
    EXPECT_FALSE(o->zone(0).OneShot);
    o = open("<group> loop_mode=no_loop <group> loop_mode=sustain <group> trigger=release "
             "<group> trigger=Legato <group> trigger=first trigger=first <region>");
    EXPECT_EQ(o->group(0).ExtendedParameters, " loop_mode=no_loop");
    // A word players do not know stays: it plays as the sample's own loop.
    EXPECT_EQ(o->group(1).ExtendedParameters, " loop_mode=sustain");
    EXPECT_TRUE(o->group(2).TriggerOnRelease);
    EXPECT_EQ(o->group(2).Name, "Group 3 LoVel: 0 HiVel: 127 - Release");
    EXPECT_FALSE(o->group(3).TriggerOnRelease);
    EXPECT_EQ(o->group(3).ExtendedParameters, " trigger=Legato");
    // The second line replaces the first item; the blank before it stays.
    EXPECT_EQ(o->group(4).ExtendedParameters, "  trigger=first");
}

TEST(SfzGroup, NoteAndControllerTriggers)
{
    struct Case {
        const char* lines;
        qint64 note, cc, low, high;
        const char* ext;
    };
    const Case cases[] = {
        {"sw_last=36", 36, -1, -1, -1, ""},
        // The later line replaces the earlier; one that names no key leaves
        // none, and the controller range it left to the text is the group's.
        {"sw_last=36 sw_last=40", 40, -1, -1, -1, ""},
        {"sw_last=36 sw_last=abc", -1, -1, -1, -1, " sw_last=abc"},
        {"sw_last=36 locc64=0 sw_last=abc", -1, 64, 0, 127, "  sw_last=abc"}, // the bound's blank stays
        {"sw_last=36 sw_last=abc locc64=0", -1, 64, 0, 127, " sw_last=abc"},
        {"locc64=0 hicc64=63 sw_last=36 sw_last=40", 40, 64, 0, 63, ""},
        {"sw_last=c2", 36, -1, -1, -1, ""}, // a note name, like every key opcode
        {"locc64=0", -1, 64, 0, 127, ""},
        {"hicc64=63", -1, 64, 0, 63, ""},
        // One controller's range; another's stays as text, the last line of a bound wins.
        {"locc64=0 hicc64=63 locc1=10 hicc1=20", -1, 64, 0, 63, " locc1=10 hicc1=20"},
        {"locc1=0 hicc1=63 locc64=64 hicc64=127", -1, 1, 0, 63, " locc64=64 hicc64=127"},
        {"hicc1=63 locc64=64 locc1=10", -1, 1, 10, 63, " locc64=64"},
        {"locc64=0 hicc64=63 locc64=10", -1, 64, 10, 63, ""},
        {"sw_last=36 locc64=0", 36, -1, -1, -1, " locc64=0"},
        {"locc64=0 hicc64=127 sw_last=36", 36, 64, 0, 127, ""},
        // No number in the name: no opcode players know, kept as text.
        {"locc=5", -1, -1, -1, -1, " locc=5"},
    };
    for (const Case& c : cases) {
        auto o = open((QByteArray("<group> ") + c.lines + " <region>").constData());
        const mp_Groups& g = o->group(0);
        EXPECT_EQ(g.sw_last_notenr, c.note) << c.lines;
        EXPECT_EQ(g.sw_controllernr, c.cc) << c.lines;
        EXPECT_EQ(g.sw_controllerlow, c.low) << c.lines;
        EXPECT_EQ(g.sw_controllerhigh, c.high) << c.lines;
        EXPECT_EQ(g.ExtendedParameters, QString::fromUtf8(c.ext)) << c.lines;
    }
}

// ---- region opcodes ----

TEST(SfzRegion, KeysAndSample)
{
    struct Case {
        const char* lines;
        qint64 root, lo, hi;
    };
    // hikey=127/lokey=0 where needed keep the widening out of the way.
    const Case cases[] = {
        {"sample=a.wav key=62", 62, 62, 62},
        {"lokey=40 hikey=50 pitch_keycenter=45", 45, 40, 50},
        {"lokey=40 key=60 key=62", 62, 62, 62},
        {"lokey=0 key=60", 60, 60, 60},
        {"hikey=0 sample=a.wav lokey=60", 60, 60, 0}, // the file's hikey stays
        {"key=c4", 60, 60, 60},
        // No note plays these: the zone keeps the keys it had without them.
        {"key=", 60, 60, 60},
        {"key=200", 60, 60, 60},
        {"key=-5", 60, 60, 60},
        {"key=61.9", 61, 61, 61},
        {"LoKey=40 hikey=41", 60, 40, 41},
    };
    for (const Case& c : cases) {
        auto o = open((QByteArray("<region> ") + c.lines).constData());
        EXPECT_EQ(o->zone(0).RootKey, c.root) << c.lines;
        EXPECT_EQ(o->zone(0).KeyLow, c.lo) << c.lines;
        EXPECT_EQ(o->zone(0).KeyHigh, c.hi) << c.lines;
    }
    auto o = open("<region> lokey2=40 locc64=0 trigger=release");
    EXPECT_EQ(o->zone(0).ExtendedParameters, " lokey2=40 locc64=0 trigger=release");
    EXPECT_FALSE(o->group(0).TriggerOnRelease);
}

TEST(SfzRegion, PointsVelocityTuning)
{
    auto o = open("<region> loopstart=\noffset=abc loop_start=100 loopstart=200 loopend=-3.7 end=441 "
                  "lovel=0.5 hivel=64.9 tune=150 transpose=-200"
                  "<region> loopstart=200 loop_start=100 offset=12.9 end=100 end=-5 lovel=-5 hivel=300 tune=-0.5 "
                  "transpose=12 <region> hivel=\nlovel=100 <region> hivel=0 sample=a.wav <region> sample=a.wav hivel=0"
                  "<region> loopstart=99999999999999999999999 hivel=c4 tune=-150");
    EXPECT_EQ(o->zone(0).loopstart, 200);
    EXPECT_EQ(o->zone(0).Samplestart, 0);
    EXPECT_EQ(o->zone(0).loopend, -1) << "below 0: players loop to the sample's end, as with none";
    EXPECT_EQ(o->zone(0).Sampleend, 441);
    // A fractional bound plays from (up to) the next whole number.
    EXPECT_EQ(o->zone(0).VeloLow, 1);
    EXPECT_EQ(o->zone(0).VeloHigh, 65);
    EXPECT_EQ(o->zone(0).TuneOffset, 100);
    EXPECT_EQ(o->zone(0).SemitoneOffset, -127);
    EXPECT_EQ(o->zone(1).loopstart, 100);
    EXPECT_EQ(o->zone(1).Samplestart, 12);
    EXPECT_EQ(o->zone(1).Sampleend, -1) << "the later end, at or below 0, leaves it silent";
    EXPECT_TRUE(o->zone(1).ExtendedParameters.contains(QLatin1String(" end=-5")));
    EXPECT_EQ(o->zone(1).VeloLow, 0);
    EXPECT_EQ(o->zone(1).VeloHigh, 127);
    EXPECT_EQ(o->zone(1).TuneOffset, 0);
    EXPECT_EQ(o->zone(1).SemitoneOffset, 12);
    EXPECT_EQ(o->zone(2).VeloLow, 100);
    EXPECT_EQ(o->zone(2).VeloHigh, 127) << "no number: the default";
    EXPECT_EQ(o->zone(3).VeloHigh, 0) << "a sample line sets no velocity";
    EXPECT_EQ(o->zone(4).VeloHigh, 0);
    EXPECT_EQ(o->zone(5).loopstart, -1) << "beyond 64 bits: no number, none";
    EXPECT_EQ(o->zone(5).VeloHigh, 127) << "a note name is no velocity";
    EXPECT_EQ(o->zone(5).TuneOffset, -100);
    EXPECT_EQ(o->zone(2).loopstart, -1);
    EXPECT_FALSE(o->ins.OriginalSFZFileText.contains(QLatin1String("Region: end=")));

    // Kept as text, the later line replacing the earlier; one of no number
    // plays the whole sample.
    o = open("<region> END=-2 <region> end=-0.5 end=0 <region> end=-1 end=500 <region> end=500 end=abc");
    EXPECT_FALSE(o->ins.OriginalSFZFileText.contains(QLatin1String("Region: end=")));
    EXPECT_EQ(o->zone(0).ExtendedParameters.toLower(), " end=-2");
    EXPECT_EQ(o->zone(1).ExtendedParameters.simplified(), "end=0");
    EXPECT_EQ(o->zone(1).Sampleend, -1);
    EXPECT_EQ(o->zone(2).ExtendedParameters.trimmed(), "");
    EXPECT_EQ(o->zone(2).Sampleend, 500);
    EXPECT_EQ(o->zone(3).ExtendedParameters.trimmed(), "");
    EXPECT_EQ(o->zone(3).Sampleend, -1);
}

TEST(SfzRegion, LevelPanLoopModeKeyTrackAndExtraText)
{
    auto o = open("<region> volume=-200 pan=1,5 Loop_Mode=ONE_SHOT pitch_keytrack=0 AmpEG_Release=0.5 cutoff=1000"
                  "<region> volume=60 pan=-150 LOOP_MODE=No_Loop pitch_keytrack=0.0\n=5\nx=\nx="
                  "<region> volume=-6.5dB loopmode=loop_sustain <region> volume=c5 loop_mode=release volume=");
    EXPECT_EQ(o->zone(0).Volume, -144);
    EXPECT_EQ(o->zone(0).pan, 1) << "a comma ends the number";
    // Only the exact word is one: ONE_SHOT stays, as the sample's own loop.
    EXPECT_FALSE(o->zone(0).OneShot);
    EXPECT_TRUE(o->zone(0).ConstantPitch);
    EXPECT_EQ(o->zone(0).ExtendedParameters, " loop_mode=ONE_SHOT ampeg_release=0.5 cutoff=1000");
    EXPECT_EQ(o->zone(1).Volume, 50);
    EXPECT_EQ(o->zone(1).pan, -100);
    EXPECT_FALSE(o->zone(1).OneShot);
    EXPECT_TRUE(o->zone(1).ConstantPitch) << "0.0 is no tracking";
    // A line that begins with "=" players pass over.
    EXPECT_EQ(o->zone(1).ExtendedParameters, " loop_mode=No_Loop x= x=");
    EXPECT_EQ(o->zone(2).Volume, -6.5);
    EXPECT_EQ(o->zone(2).ExtendedParameters, " loopmode=loop_sustain");
    EXPECT_EQ(o->zone(3).Volume, 0);
    EXPECT_EQ(o->zone(3).ExtendedParameters, " loop_mode=release");
}

// ---- after the parse ----

std::vector<std::pair<qint64, qint64>> ranges(const Opened& o)
{
    std::vector<std::pair<qint64, qint64>> r;
    for (const mp_Zones& z : o.ins.ZoneSamples)
        r.emplace_back(z.KeyLow, z.KeyHigh);
    return r;
}

using R = std::vector<std::pair<qint64, qint64>>;

TEST(SfzAfterParse, WideningOfOpenKeyRanges)
{
    EXPECT_EQ(ranges(*open("<region> sample=a.wav pitch_keycenter=60 <region> sample=b.wav pitch_keycenter=64")),
              (R{{0, 63}, {64, 127}}));
    EXPECT_EQ(ranges(*open("<group> <region> sample=a.wav pitch_keycenter=60 "
                           "<group> <region> sample=b.wav pitch_keycenter=64")),
              (R{{0, 127}, {0, 127}}));
    EXPECT_EQ(ranges(*open("<region> sample=a.wav pitch_keycenter=60 hivel=63 "
                           "<region> sample=b.wav pitch_keycenter=64 lovel=64")),
              (R{{0, 127}, {0, 127}}));
    EXPECT_EQ(ranges(*open("<region> sample=a.wav <region> sample=b.wav")), (R{{0, 127}, {60, 60}}));
    EXPECT_EQ(ranges(*open("<region> sample=a.wav key=60")), (R{{60, 60}}));
    EXPECT_EQ(ranges(*open("<region> sample=a.wav lokey=48")), (R{{48, 127}}));
}

TEST(SfzAfterParse, CommonSampleFolder)
{
    auto o = open("<region> sample=Samples/Piano/C4.wav");
    EXPECT_EQ(o->ins.offsetPath(), "Samples/Piano/");
    EXPECT_EQ(o->zone(0).Samplename, "C4.wav");

    o = open("<control> default_path=Samples/Piano/ <region> sample=C4.wav <region> sample=Soft/C5.wav");
    EXPECT_EQ(o->ins.offsetPath(), "Samples/Piano/");
    EXPECT_EQ(o->zone(0).Samplename, "C4.wav");
    EXPECT_EQ(o->zone(1).Samplename, "Soft/C5.wav");
    EXPECT_EQ(o->ins.GetCompleteSamplePath(0), "/data/inst/Samples/Piano/C4.wav");

    o = open("<region> sample=Piano/C4.wav <region> sample=PianoSoft/C4.wav");
    EXPECT_EQ(o->ins.offsetPath(), "");
    EXPECT_EQ(o->zone(0).Samplename, "Piano/C4.wav");

    // A zone without a sample: no common folder, yet the prefix is not doubled.
    o = open("<control> default_path=Samples/ <group> sample=g.wav <region> volume=1 <region> sample=a.wav <region>");
    EXPECT_EQ(o->ins.offsetPath(), "Samples/");
    EXPECT_EQ(o->zone(0).Samplename, "g.wav");
    EXPECT_EQ(o->zone(1).Samplename, "a.wav");
    EXPECT_EQ(o->ins.GetCompleteSamplePath(1), "/data/inst/Samples/a.wav");

    // Two control sections with their own prefixes: every name keeps its folder.
    o = open("<control> default_path=A/ <region> sample=a.wav <control> default_path=B/ <region> sample=b.wav "
             "<region>");
    EXPECT_EQ(o->ins.offsetPath(), "");
    EXPECT_EQ(o->zone(0).Samplename, "A/a.wav");
    EXPECT_EQ(o->zone(1).Samplename, "B/b.wav");

    // Absolute sample folders do not hang below the instrument's folder.
    o = open("<region> sample=/home/me/Piano/a.wav <region> sample=/home/me/Piano/b.wav");
    EXPECT_EQ(o->ins.offsetPath(), "/home/me/Piano/");
    EXPECT_EQ(o->ins.GetCompleteSamplePath(0), "/home/me/Piano/a.wav");
    o = open("<control> default_path=C:\\Samples\\ <region> sample=a.wav");
    EXPECT_EQ(o->ins.offsetPath(), "C:/Samples/");
    EXPECT_EQ(o->ins.GetCompleteSamplePath(0), "C:/Samples/a.wav");
}

// A sample value beginning with "*" is a generator; any other names a file,
// whatever the folder in front of it.
TEST(SfzAfterParse, OnlyAValueBeginningWithAStarIsAGenerator)
{
    const struct {
        const char* text;
        size_t zone;
        bool generator;
        const char* complete;
    } cases[] = {
        {"<region> sample=*sine", 0, true, "*sine"},
        {"<group> sample=*noise <region> key=60", 0, true, "*noise"},
        {"<control> default_path=Lib/ <region> sample=*saw", 0, true, "*saw"},
        {"<control> default_path=*Lib/ <region> sample=a.wav", 0, false, "/data/inst/*Lib/a.wav"},
        {"<region> sample=.\\*sine.wav", 0, false, "/data/inst/*sine.wav"},
        {"<region> sample=Synth\\*a.wav <region> sample=Synth\\*b.wav", 1, false, "/data/inst/Synth/*b.wav"},
        {"<region> sample=Synth\\*a.wav <region> sample=*a", 0, false, "/data/inst/Synth/*a.wav"},
    };
    for (const auto& c : cases) {
        auto o = open(c.text);
        ASSERT_TRUE(o->ok) << c.text;
        EXPECT_EQ(o->ins.isGeneratorZone(qint64(c.zone)), c.generator) << c.text;
        EXPECT_EQ(o->ins.GetCompleteSamplePath(qint64(c.zone)), c.complete) << c.text;
    }
}

TEST(SfzAfterParse, GroupNamesFromHeaderComments)
{
    auto o = open("<group>   //  Piano soft  \nlovel=0\n<group>\nname=Opcode\n<group> // Loud\nhivel=100\n"
                  "<group> //\n name=Gone\n<group> // Vel = 64\n<region>\n");
    ASSERT_EQ(o->ins.mapGroups.size(), 5u);
    EXPECT_EQ(o->group(0).Name, "Piano soft");
    EXPECT_EQ(o->group(1).Name, "Opcode");
    EXPECT_EQ(o->group(2).Name, "Loud");
    EXPECT_EQ(o->group(3).Name, "Group 4 LoVel: 0 HiVel: 127");
    EXPECT_EQ(o->group(4).Name, "Vel=64");

    // Regions before the first header: their group has no comment of its own.
    o = open("<region> sample=a.wav\r\n<group> // First\r\n<region> sample=b.wav\r\n<group>\r\n<group> // Third");
    EXPECT_EQ(o->group(0).Name, "Group 1 LoVel: 0 HiVel: 127");
    EXPECT_EQ(o->group(1).Name, "First");
    EXPECT_EQ(o->group(2).Name, "Group 3 LoVel: 0 HiVel: 127");
    EXPECT_EQ(o->group(3).Name, "Third");
}

TEST(SfzAfterParse, WavRefreshOnlyWhenTheSettingAsks)
{
    QTemporaryDir dir;
    const QByteArray wav = WavBuilder().fmt(1, 44100, 16).data(2000).smpl(60, 0, {{100, 900}}).bytes();
    QFile f(dir.filePath(QStringLiteral("a.wav")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wav);
    f.close();
    QFile sfz(dir.filePath(QStringLiteral("i.sfz")));
    ASSERT_TRUE(sfz.open(QIODevice::WriteOnly));
    sfz.write("<region> sample=a.wav end=5000 loop_start=1 loop_end=2\n");
    sfz.close();

    for (bool refresh : {false, true}) {
        ScriptedHost host;
        Instrument ins(&host);
        Preferences prefs;
        prefs.prefs_alwaysupdateloopinfofromwavfiles = refresh;
        ASSERT_TRUE(OpenSFZFile(ins, sfz.fileName(), prefs));
        EXPECT_EQ(ins.ZoneSamples[0].loopstart, refresh ? 100 : 1);
        EXPECT_EQ(ins.ZoneSamples[0].loopend, refresh ? 900 : 2);
        EXPECT_EQ(ins.ZoneSamples[0].Sampleend, refresh ? 999 : 5000);
        EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
    }
}

// ---- whole files as other tools write them ----

QString dataPath(const char* name)
{
    return QStringLiteral(ZONARIS_SFZ_DATA "/") + QLatin1String(name);
}

TEST(SfzFiles, RegionsOnlyWithNoteNames)
{
    ScriptedHost host;
    Instrument ins(&host);
    RootkeyNameConv::FillNoteListAtStart(true);
    ASSERT_TRUE(OpenSFZFile(ins, dataPath("regions_only.sfz"), Preferences{}));
    ASSERT_EQ(ins.ZoneSamples.size(), 4u);
    ASSERT_EQ(ins.mapGroups.size(), 1u);
    EXPECT_EQ(ins.instrumentName(), "regions_only");
    EXPECT_EQ(ins.offsetPath(), "samples/");
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, "Piano C3.wav");
    EXPECT_EQ(ins.ZoneSamples[0].RootKey, 48);
    EXPECT_EQ(ins.ZoneSamples[0].KeyLow, 0);
    EXPECT_EQ(ins.ZoneSamples[0].KeyHigh, 50);
    EXPECT_EQ(ins.ZoneSamples[1].KeyLow, 51);
    EXPECT_EQ(ins.ZoneSamples[3].KeyHigh, 127);
    EXPECT_EQ(ins.ZoneSamples[3].VeloLow, 64);
    EXPECT_EQ(ins.ZoneSamples[2].loopstart, 1200);
    EXPECT_EQ(ins.ZoneSamples[2].loopend, 88000);
    EXPECT_EQ(ins.mapGroups[0].Name, "Group 1 LoVel: 0 HiVel: 127");
    EXPECT_FALSE(ins.KeinSpeichernDaUnsupportedParams);
}

TEST(SfzFiles, ControlGlobalGroupsWindowsText)
{
    ScriptedHost host;
    Instrument ins(&host);
    RootkeyNameConv::FillNoteListAtStart(true);
    ASSERT_TRUE(OpenSFZFile(ins, dataPath("control_global_group.sfz"), Preferences{}));
    ASSERT_EQ(ins.mapGroups.size(), 2u);
    ASSERT_EQ(ins.ZoneSamples.size(), 4u);
    // The comment names are Windows-1252 text.
    EXPECT_EQ(ins.mapGroups[0].Name, QString::fromUtf8("Sustain \u00e9t\u00e9"));
    EXPECT_EQ(ins.mapGroups[1].Name, "Release");
    EXPECT_TRUE(ins.mapGroups[1].TriggerOnRelease);
    EXPECT_EQ(ins.mapGroups[0].VeloHigh, 100);
    EXPECT_EQ(ins.mapGroups[0].ExtendedParameters, "\r\n ampeg_release=0.4\r\n");
    EXPECT_EQ(ins.mapGroups[1].ExtendedParameters, "\r\n  ampeg_release=2");
    EXPECT_EQ(ins.mapGroups[1].Volume, -12);
    EXPECT_EQ(ins.offsetPath(), "Samples/");
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, "Sus/C4.wav");
    EXPECT_EQ(ins.ZoneSamples[3].Samplename, "Rel/E4.wav");
    EXPECT_EQ(ins.ZoneSamples[0].RootKey, 60);
    EXPECT_EQ(ins.ZoneSamples[0].KeyLow, 60);
    EXPECT_EQ(ins.ZoneSamples[0].KeyHigh, 60);
    EXPECT_EQ(ins.ZoneSamples[3].GroupNumber, 1);
    EXPECT_EQ(ins.ZoneSamples[1].ExtendedParameters, " amp_veltrack=80");
    EXPECT_EQ(ins.GlobalAdditionals, "");
}

// A library's entry file (kept apart from the fixtures that load) takes its
// regions from #include files: whatever is said about it says that first.
TEST(SfzFiles, AnEntryFileOfIncludesIsNamedFirst)
{
    const QString note =
        QStringLiteral("This file uses #include, which is not expanded: regions in included files are not loaded.");
    RootkeyNameConv::FillNoteListAtStart(true);
    QFile entry(dataPath("library/Sax.sfz"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());

    // As it is: refused, with the note; its control opcodes stay as text.
    ScriptedHost host;
    Instrument ins(&host);
    EXPECT_FALSE(OpenSFZFile(ins, dataPath("library/Sax.sfz"), Preferences{}));
    EXPECT_TRUE(ins.ZoneSamples.empty());
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("The file \"Sax.sfz\" holds no regions. Nothing was loaded.")});
    ASSERT_EQ(host.messageExplanations.size(), 1);
    const QStringList lines = host.messageExplanations.first().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines, QStringList{note}) << host.messageExplanations.first().toStdString();

    // With a region of its own it loads, and the report opens with the note.
    ScriptedHost loadedHost;
    Instrument loaded(&loadedHost);
    ASSERT_TRUE(OpenSFZText(loaded, dataPath("library/Sax.sfz"), text + QStringLiteral("<region> sample=C4.wav key=60\n"),
                            Preferences{}));
    ASSERT_EQ(loadedHost.originalSfzShown.size(), 1);
    EXPECT_TRUE(loadedHost.originalSfzShown.first().startsWith(note + QStringLiteral("\r\n\r\n\r\n")))
        << loadedHost.originalSfzShown.first().toStdString();
    EXPECT_TRUE(loaded.KeinSpeichernDaUnsupportedParams);
}

TEST(SfzFiles, HandWritten)
{
    ScriptedHost host;
    Instrument ins(&host);
    RootkeyNameConv::FillNoteListAtStart(true);
    ASSERT_TRUE(OpenSFZFile(ins, dataPath("hand_written.sfz"), Preferences{}));
    ASSERT_EQ(ins.ZoneSamples.size(), 3u);
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, "kick.wav");
    EXPECT_EQ(ins.ZoneSamples[0].KeyLow, 36);
    EXPECT_EQ(ins.ZoneSamples[0].KeyHigh, 36);
    EXPECT_TRUE(ins.ZoneSamples[0].OneShot);
    EXPECT_EQ(ins.ZoneSamples[1].Samplename, "snare soft.wav");
    EXPECT_EQ(ins.ZoneSamples[1].RootKey, 38);
    EXPECT_EQ(ins.ZoneSamples[1].VeloHigh, 90);
    EXPECT_EQ(ins.ZoneSamples[2].Samplename, "snare hard.wav");
    EXPECT_EQ(ins.ZoneSamples[2].VeloLow, 91);
    EXPECT_EQ(ins.mapGroups[0].Name, "Drums");
    EXPECT_EQ(ins.GlobalAdditionals, ""); // lines without "=" are dropped
}

} // namespace
