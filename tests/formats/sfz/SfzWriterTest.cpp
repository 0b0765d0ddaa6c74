// The SFZ text: layout, group lines and region lines under the settings.
#include "formats/sfz/SfzWriter.h"

#include "QtPrint.h"
#include "ScriptedHost.h"
#include "notenames/RootkeyNameConv.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kDash = QStringLiteral("//") + QString(144, u'-');

QString header(bool unify = false)
{
    return kDash + "\n" +
           (unify ? QStringLiteral("// sfz Definition File with Unify / PlugInGuru.com compatibility\n")
                  : QStringLiteral("// sfz Definition File\n")) +
           "// Version 2\n// created by Zonaris 1.0  -  https://zonaris.org\n" + kDash + "\n";
}

mp_Zones zone(const QString& name, qint64 root, qint64 lo, qint64 hi, qint64 group = 0)
{
    mp_Zones z;
    z.Samplename = name;
    z.RootKey = root;
    z.KeyLow = lo;
    z.KeyHigh = hi;
    z.VeloLow = 0;
    z.VeloHigh = 127;
    z.GroupNumber = group;
    z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
    return z;
}

mp_Groups group(const QString& name)
{
    mp_Groups g = Instrument::defaultGroup();
    g.Name = name;
    return g;
}

struct Fixture {
    ScriptedHost host;
    Instrument in{&host};
    Preferences prefs;

    QString text(qint64 groupIndex = -1) { return SFZTextOnly(in, prefs, {}, groupIndex); }
    // The first line that begins with "<region>".
    QString region()
    {
        for (const QString& line : text().split(u'\n'))
            if (line.startsWith(QLatin1String("<region>")))
                return line;
        return QStringLiteral("(no region)");
    }
    // The line behind the first "<group>" header, or the header itself when it has no name.
    QString groupOpcodes()
    {
        const QStringList lines = text().split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(QLatin1String("<group>")))
                return lines[i].contains(QLatin1String("//")) ? lines.value(i + 1) : lines[i];
        return QStringLiteral("(no group)");
    }
};

// Two groups (the second unnamed), a zone of group 0 with an empty name, and
// one instrument-level opcode.
void smallInstrument(Instrument& in)
{
    in.mapGroups = {group("Soft"), group("")};
    in.mapGroups[1].VeloLow = 64;
    in.mapGroups[1].Volume = -3;
    mp_Zones a = zone("Piano/C4.wav", 60, 55, 65);
    a.Volume = -6.5;
    a.loopstart = 100;
    a.loopend = 2000;
    mp_Zones b = zone("Piano/D4.wav", 62, 62, 62, 1);
    b.VeloLow = 10;
    b.VeloHigh = 100;
    b.pan = 40;
    b.SemitoneOffset = 2;
    b.ExtendedParameters = QStringLiteral(" seq_length=2");
    mp_Zones c = zone("Piano/E4.wav", 64, 63, 70);
    mp_Zones empty = zone("", 70, 70, 70);
    in.ZoneSamples = {a, b, c, empty};
    in.GlobalAdditionals = QStringLiteral(" <master> amp_veltrack=50");
}

} // namespace

TEST(SfzWriterLayout, SmallInstrumentUnderTheMainSettings)
{
    const struct {
        const char* what;
        std::function<void(Preferences&)> set;
        QString body;
    } cases[] = {
        {"defaults", [](Preferences&) {},
         "\n<group> //Soft\n\n"
         "<region> sample=Piano/C4.wav key=60 hikey=65 lokey=55 volume=-6.5 loop_start=100 loop_end=2000\n"
         "<region> sample=Piano/E4.wav key=64 hikey=70 lokey=63\n\n"
         "<group> lovel=64 volume=-3\n"
         "<region> sample=Piano/D4.wav key=62 lovel=10 hivel=100 transpose=2 pan=40  seq_length=2\n\n"
         "\n<master> amp_veltrack=50\n"},
        {"note names", [](Preferences& p) { p.prefs_usenotenumbersnotnames = false; },
         "\n<group> //Soft\n\n"
         "<region> sample=Piano/C4.wav key=c4 hikey=f4 lokey=g3 volume=-6.5 loop_start=100 loop_end=2000\n"
         "<region> sample=Piano/E4.wav key=e4 hikey=a#4 lokey=d#4\n\n"
         "<group> lovel=64 volume=-3\n"
         "<region> sample=Piano/D4.wav key=d4 lovel=10 hivel=100 transpose=2 pan=40  seq_length=2\n\n"
         "\n<master> amp_veltrack=50\n"},
        {"pitch_keycenter, always hi/lo key, no key",
         [](Preferences& p) {
             p.prefs_alwaysignorekeyonexport = p.prefs_alwayswritepitchkeycenter = p.prefs_writealwayshilokey = true;
         },
         "\n<group> //Soft\n\n"
         "<region> sample=Piano/C4.wav pitch_keycenter=60 hikey=65 lokey=55 volume=-6.5 loop_start=100 "
         "loop_end=2000\n"
         "<region> sample=Piano/E4.wav pitch_keycenter=64 hikey=70 lokey=63\n\n"
         "<group> lovel=64 volume=-3\n"
         "<region> sample=Piano/D4.wav pitch_keycenter=62 hikey=62 lokey=62 lovel=10 hivel=100 transpose=2 pan=40 "
         " seq_length=2\n\n"
         "\n<master> amp_veltrack=50\n"},
        {"no loop points, no extended text",
         [](Preferences& p) { p.prefs_deleteloopinfos = p.prefs_skipextendedparams = true; },
         "\n<group> //Soft\n\n"
         "<region> sample=Piano/C4.wav key=60 hikey=65 lokey=55 volume=-6.5\n"
         "<region> sample=Piano/E4.wav key=64 hikey=70 lokey=63\n\n"
         "<group> lovel=64 volume=-3\n"
         "<region> sample=Piano/D4.wav key=62 lovel=10 hivel=100 transpose=2 pan=40\n\n"},
        {"Unify", [](Preferences& p) { p.prefs_unifyplugingurumode = p.prefs_alwayswritepitchkeycenter = true; },
         "\n<group> //Soft\n\n"
         "<region> key=60 pitch_keycenter=60 hikey=65 lokey=55 volume=-6 loop_start=100 loop_end=2000 "
         "sample=Piano/C4.wav\n"
         "<region> key=64 pitch_keycenter=64 hikey=70 lokey=63 sample=Piano/E4.wav\n\n"
         "<group>\n"
         "<region> key=62 pitch_keycenter=60 lovel=64 hivel=100 volume=-3 pan=40  seq_length=2 "
         "sample=Piano/D4.wav\n\n"
         "\n<master> amp_veltrack=50\n"},
    };
    for (const auto& c : cases) {
        Fixture f;
        smallInstrument(f.in);
        c.set(f.prefs);
        EXPECT_EQ(f.text(), header(f.prefs.prefs_unifyplugingurumode) + c.body) << c.what;
    }
}

TEST(SfzWriterLayout, SingleGroupExportAndFrameEdges)
{
    Fixture f;
    smallInstrument(f.in);
    EXPECT_EQ(f.text(1), header() +
                             "\n<group> lovel=64 volume=-3\n"
                             "<region> sample=Piano/D4.wav key=62 lovel=10 hivel=100 transpose=2 pan=40  "
                             "seq_length=2\n\n"
                             "\n<master> amp_veltrack=50\n");
    EXPECT_EQ(f.text(-7), f.text(-1)) << "every negative index writes every group";
    EXPECT_EQ(f.text(2), header() + "\n\n<master> amp_veltrack=50\n") << "past the last group: no group";

    // A loop tune anywhere, even on a zone without a name in another group,
    // puts the warning into the header of a single-group export.
    f.in.ZoneSamples[3].looptune = -3;
    const QString warning = "\n" + kDash + "\n//\n// Attention!! The original files uses the unsupported sfz parameter "
                                           "loop_tune - your sfz-samples might be out of tune! //\n//\n" +
                            kDash + "\n\n";
    EXPECT_TRUE(f.text(1).startsWith(header() + warning + "\n<group> lovel=64")) << f.text(1).toStdString();

    // A zone with a loop tune: its line, the note, two empty lines.
    f.in.ZoneSamples[1].looptune = 12;
    EXPECT_TRUE(f.text(1).contains("seq_length=2\n// unsupported loop_tune=12\n\n\n\n")) << f.text(1).toStdString();

    // Groups without zones and no extra text.
    Fixture g;
    g.in.mapGroups = {group("  Pads  "), group("   ")};
    EXPECT_EQ(g.text(), "") << "no zone, no text";
    g.in.ZoneSamples = {zone(" ", 60, 60, 60, 1)};
    g.in.GlobalAdditionals = QStringLiteral("  \r\n ");
    EXPECT_EQ(g.text(), header() + "\n<group> //Pads\n\n\n<group>\n<region> sample= key=60\n\n");
}

TEST(SfzWriterLayout, LineBreaksAndLineStarts)
{
    Fixture f;
    f.in.mapGroups = {group("")};
    f.in.mapGroups[0].ExtendedParameters = QStringLiteral("a=1\r\n\t b=2\rc=3");
    f.in.ZoneSamples = {zone("x.wav", 60, 60, 60)};
    f.in.ZoneSamples[0].ExtendedParameters = QStringLiteral("d=4\r\n   \re=5");
    f.in.GlobalAdditionals = QStringLiteral(" <master>\r\n  volume=2\r\n   \r\n\tpan=1");
    const QString t = f.text();
    EXPECT_FALSE(t.contains(u'\r'));
    EXPECT_EQ(t, header() +
                     "\n<group> a=1\nb=2\nc=3\n"
                     "<region> sample=x.wav key=60 d=4\n\ne=5\n\n"
                     "\n<master>\nvolume=2\n\npan=1\n");
}

TEST(SfzWriterGroup, Opcodes)
{
    const struct {
        const char* what;
        std::function<void(mp_Groups&)> set;
        const char* line;
    } cases[] = {
        {"new group", [](mp_Groups&) {}, ""},
        {"all of 5.103",
         [](mp_Groups& g) {
             g.VeloLow = 64;
             g.VeloHigh = 100;
             g.Voices = 8;
             g.TriggerOnRelease = true;
             g.sw_last_notenr = 36;
         },
         "<group> lovel=64 hivel=100 polyphony=8 trigger=release sw_last=36"},
        {"velocity edges", [](mp_Groups& g) { g.VeloLow = 1; g.VeloHigh = 0; }, "<group> lovel=1 hivel=0"},
        {"levels", [](mp_Groups& g) { g.Volume = -0.0; g.Pan = 250.25; }, "<group> pan=250.25"},
        {"voices and switch at their bounds", [](mp_Groups& g) { g.Voices = -1; g.sw_last_notenr = 0; },
         "<group> sw_last=0"},
        {"controller", [](mp_Groups& g) { g.sw_controllernr = 64; g.sw_controllerlow = 0; g.sw_controllerhigh = 127; },
         "<group> locc64=0 hicc64=127"},
        {"controller 0 with an unset bound",
         [](mp_Groups& g) { g.sw_controllernr = 0; g.sw_controllerlow = -1; g.sw_controllerhigh = 100; },
         "<group> locc0=-1 hicc0=100"},
        {"note and controller",
         [](mp_Groups& g) {
             g.sw_last_notenr = 36;
             g.sw_controllernr = 1;
             g.sw_controllerlow = 10;
             g.sw_controllerhigh = 20;
         },
         "<group> locc1=10 hicc1=20 sw_last=36"},
        {"no controller", [](mp_Groups& g) { g.sw_controllerlow = 5; g.sw_controllerhigh = 6; }, ""},
        {"random range", [](mp_Groups& g) { g.lorand = "0.8"; g.hirand = " 0.2 "; }, "<group> lorand=0.8 hirand=0.2"},
        {"random range at its bounds", [](mp_Groups& g) { g.lorand = "0"; g.hirand = "1"; },
         "<group> lorand=0 hirand=1"},
        {"random range with a decimal comma", [](mp_Groups& g) { g.lorand = "0,25"; g.hirand = "1e-1"; },
         "<group> lorand=0.25 hirand=0.1"},
        // Beyond 0..1 as it stands: players read it so (lorand=-0.2 as 0).
        {"random range beyond its bounds or not a number", [](mp_Groups& g) { g.lorand = "-0.2"; g.hirand = "x0.5"; },
         "<group> lorand=-0.2"},
        // The number, never the rest of the text.
        {"random range with trailing text", [](mp_Groups& g) { g.lorand = "1.5"; g.hirand = "0.75x"; },
         "<group> lorand=1.5 hirand=0.75"},
        {"random range with opcodes behind", [](mp_Groups& g) { g.lorand = " 0.50 <region> sample=evil.wav"; },
         "<group> lorand=0.5"},
        {"extended text", [](mp_Groups& g) { g.VeloLow = 3; g.ExtendedParameters = " seq_length=2 seq_position=1"; },
         "<group> lovel=3  seq_length=2 seq_position=1"},
        {"extended text of blanks", [](mp_Groups& g) { g.ExtendedParameters = "   "; }, ""},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.in.mapGroups = {group("")};
        c.set(f.in.mapGroups[0]);
        f.in.ZoneSamples = {zone("x.wav", 60, 60, 60)};
        const QString first = f.text().split(u'\n').value(6);
        EXPECT_EQ(first, *c.line ? QString::fromUtf8(c.line) : QStringLiteral("<group>")) << c.what;
    }

    // A named group puts its opcodes on the next line; skipping extended
    // parameters leaves the group's own text in, Unify leaves everything out.
    Fixture f;
    f.in.mapGroups = {group("  Pads ")};
    f.in.mapGroups[0].ExtendedParameters = "seq_length=2";
    f.in.mapGroups[0].sw_last_notenr = 40;
    f.in.mapGroups[0].TriggerOnRelease = true;
    f.in.ZoneSamples = {zone("x.wav", 60, 60, 60)};
    f.prefs.prefs_skipextendedparams = true;
    f.prefs.prefs_usenotenumbersnotnames = false;
    EXPECT_EQ(f.groupOpcodes(), "trigger=release sw_last=40 seq_length=2");
    f.prefs.prefs_unifyplugingurumode = true;
    EXPECT_TRUE(f.text().contains("\n<group> //Pads\n\n<region> key=c4 sample=x.wav\n")) << f.text().toStdString();
}

TEST(SfzWriterRegion, SampleAndKeys)
{
    const struct {
        const char* what;
        std::function<void(Preferences&, mp_Zones&)> set;
        const char* line;
    } cases[] = {
        {"defaults", [](Preferences&, mp_Zones&) {}, "<region> sample=Piano/C4.wav key=60 hikey=65 lokey=55"},
        {"keys on the root", [](Preferences&, mp_Zones& z) { z.KeyLow = z.KeyHigh = 60; },
         "<region> sample=Piano/C4.wav key=60"},
        {"high key on the root", [](Preferences&, mp_Zones& z) { z.KeyHigh = 60; },
         "<region> sample=Piano/C4.wav key=60 lokey=55"},
        {"range away from the root", [](Preferences&, mp_Zones& z) { z.KeyLow = z.KeyHigh = 64; },
         "<region> sample=Piano/C4.wav key=60 hikey=64 lokey=64"},
        {"always hi/lo",
         [](Preferences& p, mp_Zones& z) {
             p.prefs_writealwayshilokey = true;
             z.KeyLow = z.KeyHigh = 60;
         },
         "<region> sample=Piano/C4.wav key=60 hikey=60 lokey=60"},
        {"ignore key alone", [](Preferences& p, mp_Zones& z) { p.prefs_alwaysignorekeyonexport = true; z.KeyLow = z.KeyHigh = 60; },
         "<region> sample=Piano/C4.wav"},
        {"note names", [](Preferences& p, mp_Zones&) { p.prefs_usenotenumbersnotnames = false; },
         "<region> sample=Piano/C4.wav key=c4 hikey=f4 lokey=g3"},
        {"note names, sharp and lowest",
         [](Preferences& p, mp_Zones& z) {
             p.prefs_usenotenumbersnotnames = false;
             z.RootKey = 61;
             z.KeyLow = 0;
             z.KeyHigh = 127;
         },
         "<region> sample=Piano/C4.wav key=c#4 hikey=g9 lokey=c-1"},
        // A key without a name is written as its number.
        {"note names, keys out of range",
         [](Preferences& p, mp_Zones& z) {
             p.prefs_usenotenumbersnotnames = false;
             p.prefs_alwayswritepitchkeycenter = true;
             z.RootKey = 128;
             z.KeyLow = -1;
             z.KeyHigh = 128;
         },
         "<region> sample=Piano/C4.wav key=128 pitch_keycenter=128 lokey=-1"},
        {"numbers out of range", [](Preferences&, mp_Zones& z) { z.RootKey = -1; z.KeyLow = z.KeyHigh = -1; },
         "<region> sample=Piano/C4.wav key=-1"},
        {"Unify key centre minus transpose",
         [](Preferences& p, mp_Zones& z) {
             p.prefs_unifyplugingurumode = p.prefs_alwayswritepitchkeycenter = true;
             z.SemitoneOffset = 2;
         },
         "<region> key=60 pitch_keycenter=58 hikey=65 lokey=55 sample=Piano/C4.wav"},
        {"Unify key centre, negative transpose",
         [](Preferences& p, mp_Zones& z) {
             p.prefs_unifyplugingurumode = p.prefs_alwayswritepitchkeycenter = true;
             z.SemitoneOffset = -5;
             z.KeyLow = z.KeyHigh = 60;
         },
         "<region> key=60 pitch_keycenter=65 sample=Piano/C4.wav"},
        {"Unify key centre clamped high",
         [](Preferences& p, mp_Zones& z) {
             p.prefs_unifyplugingurumode = p.prefs_alwayswritepitchkeycenter = true;
             z.RootKey = z.KeyLow = z.KeyHigh = 120;
             z.SemitoneOffset = -12;
         },
         "<region> key=120 pitch_keycenter=127 sample=Piano/C4.wav"},
        {"Unify key centre clamped low",
         [](Preferences& p, mp_Zones& z) {
             p.prefs_unifyplugingurumode = p.prefs_alwayswritepitchkeycenter = true;
             z.RootKey = z.KeyLow = z.KeyHigh = 3;
             z.SemitoneOffset = 5;
         },
         "<region> key=3 pitch_keycenter=0 sample=Piano/C4.wav"},
        {"Unify key centre without overflow",
         [](Preferences& p, mp_Zones& z) {
             p.prefs_unifyplugingurumode = p.prefs_alwayswritepitchkeycenter = true;
             z.RootKey = z.KeyLow = z.KeyHigh = std::numeric_limits<qint64>::min();
             z.SemitoneOffset = 1;
         },
         "<region> key=-9223372036854775808 pitch_keycenter=0 sample=Piano/C4.wav"},
        {"Unify note names keep the root",
         [](Preferences& p, mp_Zones& z) {
             p.prefs_unifyplugingurumode = p.prefs_alwayswritepitchkeycenter = true;
             p.prefs_usenotenumbersnotnames = false;
             z.SemitoneOffset = 2;
             z.KeyLow = z.KeyHigh = 60;
         },
         "<region> key=c4 pitch_keycenter=c4 sample=Piano/C4.wav"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.in.mapGroups = {group("")};
        f.in.ZoneSamples = {zone("Piano/C4.wav", 60, 55, 65)};
        c.set(f.prefs, f.in.ZoneSamples[0]);
        EXPECT_EQ(f.region(), c.line) << c.what;
    }

    // Players read c4 as 60 whatever the editor shows.
    RootkeyNameConv::FillNoteListAtStart(false);
    Fixture f;
    f.in.mapGroups = {group("")};
    f.in.ZoneSamples = {zone("Piano/C4.wav", 60, 55, 65)};
    f.prefs.prefs_usenotenumbersnotnames = false;
    EXPECT_EQ(f.region(), "<region> sample=Piano/C4.wav key=c4 hikey=f4 lokey=g3");
    RootkeyNameConv::FillNoteListAtStart(true);
}

TEST(SfzWriterRegion, VelocityTuningLevel)
{
    struct Case {
        const char* what;
        bool unify;
        qint64 zlo, zhi, glo, ghi;
        double zvol, gvol, zpan, gpan;
        qint64 tune, transpose;
        const char* items; // behind "key=60"
    };
    const Case cases[] = {
        {"nothing", false, 0, 127, 30, 90, 0, -4, -0.0, 20, 0, 0, ""},
        {"both velocities", false, 1, 126, 0, 127, 0, 0, 0, 0, 0, 0, " lovel=1 hivel=126"},
        {"high only", false, 0, 126, 0, 127, 0, 0, 0, 0, 0, 0, " hivel=126"},
        {"tune then transpose", false, 0, 127, 0, 127, -6.5, 0, 12.25, 0, -12, 2,
         " tune=-12 transpose=2 volume=-6.5 pan=12.25"},
        {"Unify nothing", true, 0, 127, 0, 127, 0, 0, 0, 0, 0, 0, ""},
        {"Unify intersection", true, 10, 100, 20, 127, 0, 0, 0, 0, 0, 0, " lovel=20 hivel=100"},
        {"Unify group low only", true, 0, 127, 64, 127, 0, 0, 0, 0, 0, 0, " lovel=64"},
        {"Unify disjoint", true, 0, 40, 60, 127, 0, 0, 0, 0, 0, 0, " lovel=60 hivel=40"},
        {"Unify summed volume", true, 0, 127, 0, 127, -3.5, -2.0, 0, 0, 0, 0, " volume=-5"},
        {"Unify volume below one", true, 0, 127, 0, 127, 0.4, 0.3, 0, 0, 0, 0, ""},
        {"Unify volume unbounded", true, 0, 127, 0, 127, -100, -100, 0, 0, 0, 0, " volume=-200"},
        {"Unify pan bound", true, 0, 127, 0, 127, 0, 0, 40, 30, 0, 0, " pan=50"},
        {"Unify pan low bound", true, 0, 127, 0, 127, 0, 0, -100, 0, 0, 0, " pan=-50"},
        {"Unify pan truncated", true, 0, 127, 0, 127, 0, 0, 50.9, 0, 0, 0, " pan=50"},
        {"Unify pan near zero", true, 0, 127, 0, 127, 0, 0, -0.5, 0, 0, 0, ""},
        {"Unify no transpose", true, 0, 127, 0, 127, 0, 0, 0, 0, -12, 3, " tune=-12"},
        {"Unify huge volume", true, 0, 127, 0, 127, 1e300, 1e300, 0, 0, 0, 0, " volume=9200000000000000000"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.prefs.prefs_unifyplugingurumode = c.unify;
        f.in.mapGroups = {group("")};
        mp_Groups& g = f.in.mapGroups[0];
        g.VeloLow = c.glo;
        g.VeloHigh = c.ghi;
        g.Volume = c.gvol;
        g.Pan = c.gpan;
        mp_Zones z = zone("x.wav", 60, 60, 60);
        z.VeloLow = c.zlo;
        z.VeloHigh = c.zhi;
        z.Volume = c.zvol;
        z.pan = c.zpan;
        z.TuneOffset = c.tune;
        z.SemitoneOffset = c.transpose;
        f.in.ZoneSamples = {z};
        const QString expected = c.unify ? QStringLiteral("<region> key=60") + c.items + " sample=x.wav"
                                         : QStringLiteral("<region> sample=x.wav key=60") + c.items;
        EXPECT_EQ(f.region(), expected) << c.what;
    }
}

TEST(SfzWriterRegion, PlaybackPointsAndExtraText)
{
    const struct {
        const char* what;
        std::function<void(Preferences&, mp_Zones&)> set;
        const char* items;
    } cases[] = {
        {"nothing set", [](Preferences&, mp_Zones&) {}, ""},
        {"both flags",
         [](Preferences&, mp_Zones& z) {
             z.OneShot = z.ConstantPitch = true;
             z.Samplestart = 5;
         },
         " loop_mode=one_shot pitch_keytrack=0 offset=5"},
        {"start 0, end 0", [](Preferences&, mp_Zones& z) { z.Samplestart = 0; z.Sampleend = 0; }, " end=0"},
        {"offset beyond the end", [](Preferences&, mp_Zones& z) { z.Samplestart = 100; z.Sampleend = 50; },
         " offset=100 end=50"},
        {"loop end alone", [](Preferences&, mp_Zones& z) { z.loopstart = -5; z.loopend = 7; }, " loop_end=7"},
        {"loop start 0", [](Preferences&, mp_Zones& z) { z.loopstart = 0; }, " loop_start=0"},
        {"points deleted",
         [](Preferences& p, mp_Zones& z) {
             p.prefs_deleteloopinfos = true;
             z.Samplestart = 1;
             z.Sampleend = z.loopstart = z.loopend = 9;
             z.ExtendedParameters = "ampeg_release=1";
         },
         " ampeg_release=1"},
        // Its items one blank apart, as the open joins them.
        {"extended text with a leading blank", [](Preferences&, mp_Zones& z) { z.ExtendedParameters = " a=1  b=2"; },
         "  a=1 b=2"},
        {"extended text of blanks", [](Preferences&, mp_Zones& z) { z.ExtendedParameters = "  \t"; }, ""},
        {"extended text skipped",
         [](Preferences& p, mp_Zones& z) {
             p.prefs_skipextendedparams = true;
             z.ExtendedParameters = "a=1";
         },
         ""},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.in.mapGroups = {group("")};
        f.in.ZoneSamples = {zone("x.wav", 60, 60, 60)};
        c.set(f.prefs, f.in.ZoneSamples[0]);
        EXPECT_EQ(f.region(), QStringLiteral("<region> sample=x.wav key=60") + c.items) << c.what;
    }

    // Unify: extra text, then the sample as the last opcode.
    Fixture f;
    f.prefs.prefs_unifyplugingurumode = true;
    f.in.mapGroups = {group("")};
    f.in.ZoneSamples = {zone("Sub/x.wav", 60, 60, 60)};
    f.in.ZoneSamples[0].loopend = 8;
    f.in.ZoneSamples[0].ExtendedParameters = "a=1";
    EXPECT_EQ(f.region(), "<region> key=60 loop_end=8 a=1 sample=Sub/x.wav");
}

TEST(SfzWriterRegion, PathErrorMessageInASave)
{
    Fixture f;
    f.in.mapGroups = {group("")};
    f.in.ZoneSamples = {zone("A3.wav ", 57, 57, 57), zone("ok.wav", 60, 60, 60), zone("B3.wav\t", 59, 59, 59)};
    const QString text = SaveSFZFile(f.in, f.prefs, {}, -1);
    EXPECT_TRUE(text.contains("<region> sample=A3.wav key=57\n<region> sample=ok.wav key=60\n<region> sample=B3.wav key=59\n"))
        << text.toStdString();
    const QString tail = "\n\nThere was an error while determining the file path!\n\n"
                         "Please check the saved file, possibly the file paths and / or the file names are incorrect.";
    ASSERT_EQ(f.host.messages.size(), 3);
    EXPECT_EQ(f.host.messages.mid(0, 2), QStringList({"A3.wav " + tail, "B3.wav\t" + tail}));
    // Neither name reads back as it is: one warning names both.
    EXPECT_TRUE(f.host.messages[2].contains("cannot be written so that the SFZ file reads them back"));
    EXPECT_EQ(f.host.messageExplanations[2], "\"A3.wav \" (begins or ends with a blank, which SFZ files drop)\n"
                                             "\"B3.wav\t\" (begins or ends with a blank, which SFZ files drop)");

    // A text-only run shows nothing.
    f.host.messages.clear();
    EXPECT_EQ(SFZTextOnly(f.in, f.prefs, {}, -1), text);
    EXPECT_TRUE(f.host.messages.isEmpty());

    // A complete path that ends with "/" has an empty file name: no message.
    Fixture g;
    g.in.mapGroups = {group("")};
    g.in.ZoneSamples = {zone("Folder/", 60, 60, 60)};
    SaveSFZFile(g.in, g.prefs, {}, -1);
    EXPECT_TRUE(g.host.messages.isEmpty());
}

TEST(SfzWriterRegion, ZonesOfNoGroupAreReportedInASave)
{
    Fixture f;
    f.in.mapGroups = {group("")};
    f.in.ZoneSamples = {zone("a.wav", 60, 60, 60), zone("lost.wav", 61, 61, 61, 3), zone("neg.wav", 62, 62, 62, -1),
                        zone("", 63, 63, 63, 9)};
    f.in.ZoneSamples[1].OneShot = true;
    const QString text = SaveSFZFile(f.in, f.prefs, QStringLiteral("/nonexistent-folder/x.sfz"), -1);
    EXPECT_EQ(text, header() + "\n<group>\n<region> sample=a.wav key=60\n\n");
    ASSERT_EQ(f.host.messages.size(), 1);
    EXPECT_EQ(f.host.messages[0], "3 zone(s) belong to no group and were not written to the SFZ file.");
    EXPECT_EQ(f.host.messageExplanations[0], "1: lost.wav\n2: neg.wav\n3: (no sample)");
    EXPECT_TRUE(f.in.ZoneSamples[1].OneShot) << "the override passes such a zone by";

    f.host.messages.clear();
    SaveSFZFile(f.in, f.prefs, {}, 0);
    EXPECT_TRUE(f.host.messages.isEmpty()) << "a single-group export is not about them";
    SFZTextOnly(f.in, f.prefs, QStringLiteral("/nonexistent-folder/x.sfz"), -1);
    EXPECT_TRUE(f.host.messages.isEmpty());

    // Many of them: every one is named, the box shortens the list itself.
    f.in.ZoneSamples = {zone("a.wav", 60, 60, 60)};
    QStringList named;
    for (int i = 1; i <= 30; ++i) {
        f.in.ZoneSamples.push_back(zone(QStringLiteral("lost%1.wav").arg(i), 61, 61, 61, 5));
        named << QStringLiteral("%1: lost%1.wav").arg(i);
    }
    f.host.messageExplanations.clear();
    SaveSFZFile(f.in, f.prefs, {}, -1);
    ASSERT_EQ(f.host.messages.size(), 1);
    EXPECT_EQ(f.host.messages[0], "30 zone(s) belong to no group and were not written to the SFZ file.");
    EXPECT_EQ(f.host.messageExplanations[0], named.join(u'\n'));
}

TEST(SfzWriterTrimLineStarts, Cases)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"", ""},
        {" \t \t", ""},
        {"  a b\t\n\t c \n", "a b\t\nc \n"},
        {"a\n \t\n\n  \nb", "a\n\n\n\nb"},
        {"\xc2\xa0x\n\fy\n\vz\n\\tq", "\xc2\xa0x\n\fy\n\vz\n\\tq"},
        {"a\r  b\r\n  c\r\r\nd\n\re", "a\nb\nc\n\nd\n\ne"},
        {"last", "last"},
    };
    for (const auto& c : cases) {
        const QString out = TrimLineStarts(QString::fromUtf8(c.in));
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(TrimLineStarts(out), out) << "applied twice";
    }
}
