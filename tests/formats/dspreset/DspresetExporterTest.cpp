// The preset's text, attributes and sample paths, and how it is written.
#include "DspresetExportFixture.h"

#include "formats/dspreset/DspresetExporter.h"
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "notenames/RootkeyNameConv.h"

#include "QtPrint.h"
#include "ScriptedHost.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

using namespace dspresettest;

TEST(DspresetExport, SmallInstrumentExactText)
{
    Fixture f;
    f.in.mapGroups = {group(), group(), group()};
    f.in.mapGroups[0].Volume = -6;
    f.in.mapGroups[0].Voices = 4;
    f.in.mapGroups[0].sw_last_notenr = 36;
    f.in.mapGroups[0].VeloLow = 30;
    f.in.mapGroups[1].Pan = -30;
    f.in.mapGroups[1].TriggerOnRelease = true;
    f.in.mapGroups[1].sw_controllernr = 64;
    f.in.mapGroups[1].sw_controllerlow = -1; // unset: the full range
    f.in.mapGroups[1].sw_controllerhigh = 100;
    f.in.mapGroups[2].Voices = 4;
    f.in.mapGroups[2].sw_last_notenr = 36;

    mp_Zones loops = zone("Piano/C4.wav", 60, 48, 72);
    loops.Sampleend = 999;
    loops.loopstart = 100;
    loops.loopend = 900;
    mp_Zones oneShot = zone("Piano/D4.wav", 62, 62, 62, 1);
    oneShot.OneShot = oneShot.ConstantPitch = true;
    oneShot.SemitoneOffset = -1;
    oneShot.TuneOffset = 50;
    oneShot.Volume = -3.5;
    oneShot.pan = 20;
    mp_Zones quiet = zone("Piano/E4.wav", 64, 64, 64);
    quiet.VeloHigh = 10; // below its group's range
    f.in.ZoneSamples = {loops, zone("", 61, 61, 61), oneShot, quiet};

    const QString binding = QStringLiteral(
        "            <binding type=\"general\" level=\"group\" position=\"%1\" parameter=\"ENABLED\" "
        "translation=\"fixed_value\" translationValue=\"%2\"/>\n");
    const QString expected =
        crlf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!-- XML created by Zonaris 1.0  -  https://zonaris.org -->\n"
             "<DecentSampler>\n"
             "    <groups attack=\"0\" decay=\"0\" sustain=\"1\" release=\"0.001\" attackCurve=\"0\" "
             "decayCurve=\"100\" releaseCurve=\"100\">\n"
             "        <group enabled=\"false\" tags=\"tag_group0polyphony4\" seqMode=\"always\">\n"
             "            <sample path=\"Piano/C4.wav\" rootNote=\"60\" hiNote=\"72\" loNote=\"48\" loVel=\"30\" "
             "volume=\"-6dB\" end=\"999\" loopStart=\"100\" loopEnd=\"900\"/>\n"
             "        </group>\n"
             "        <group trigger=\"release\" loCC64=\"0\" hiCC64=\"100\" seqMode=\"always\">\n"
             "            <sample path=\"Piano/D4.wav\" rootNote=\"62\" hiNote=\"62\" loNote=\"62\" volume=\"-3.5dB\" "
             "pan=\"20\" pitchKeyTrack=\"0.0\" tuning=\"-0.5\" loopEnabled=\"false\" release=\"1000\"/>\n"
             "        </group>\n"
             "        <group enabled=\"false\" tags=\"tag_group2polyphony4\" seqMode=\"always\">\n"
             "        </group>\n"
             "    </groups>\n"
             "    <tags>\n"
             "        <tag name=\"tag_group0polyphony4\" polyphony=\"4\"/>\n"
             "        <tag name=\"tag_group2polyphony4\" polyphony=\"4\"/>\n"
             "    </tags>\n"
             "    <midi>\n"
             "        <note note=\"36\">\n") +
        crlf(qPrintable(binding.arg(0).arg("true") + binding.arg(2).arg("true"))) +
        crlf("        </note>\n"
             "    </midi>\n"
             "</DecentSampler>\n");
    EXPECT_EQ(f.text(), expected);

    // One group alone keeps its index in tags and bindings.
    const QString third = f.text(2);
    EXPECT_TRUE(third.contains("<group enabled=\"false\" tags=\"tag_group2polyphony4\"")) << third.toStdString();
    EXPECT_FALSE(third.contains("<midi>")) << "group 0 opened note 36";
    EXPECT_EQ(third.count("<group "), 1);

    // No zones: nothing; zones but no exported group: the bare frame.
    EXPECT_EQ(f.text(3), crlf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!-- XML created by Zonaris 1.0  -  https://zonaris.org -->\n"
                              "<DecentSampler>\n    <groups attack=\"0\" decay=\"0\" sustain=\"1\" "
                              "release=\"0.001\" attackCurve=\"0\" decayCurve=\"100\" releaseCurve=\"100\">\n    </groups>\n</DecentSampler>\n"));
    f.in.ZoneSamples.clear();
    EXPECT_EQ(SaveDSPRESETFile(f.in, f.prefs, {}, -1), "");
}

TEST(DspresetExport, GroupAttributes)
{
    const struct {
        const char* what;
        std::function<void(mp_Groups&)> set;
        const char* line;
    } cases[] = {
        {"plain", [](mp_Groups&) {}, "<group seqMode=\"always\">"},
        {"NaN volume, negative zero pan", [](mp_Groups& g) { g.Volume = std::nan(""); g.Pan = -0.0; },
         "<group seqMode=\"always\">"},
        {"levels go to the samples", [](mp_Groups& g) { g.Volume = 1.25; g.Pan = 33.3; },
         "<group seqMode=\"always\">"},
        {"no voices", [](mp_Groups& g) { g.Voices = -2; }, "<group seqMode=\"always\">"},
        {"controller with bounds", [](mp_Groups& g) { g.sw_controllernr = 7; g.sw_controllerlow = 5; g.sw_controllerhigh = 63; },
         "<group loCC7=\"5\" hiCC7=\"63\" seqMode=\"always\">"},
        {"controller 0, both unset",
         [](mp_Groups& g) { g.sw_controllernr = 0; g.sw_controllerlow = -1; g.sw_controllerhigh = -1; },
         "<group loCC0=\"0\" hiCC0=\"127\" seqMode=\"always\">"},
        {"no controller", [](mp_Groups& g) { g.sw_controllerlow = 1; g.sw_controllerhigh = 2; },
         "<group seqMode=\"always\">"},
        {"a note trigger starts the group off", [](mp_Groups& g) { g.sw_last_notenr = 0; },
         "<group enabled=\"false\" seqMode=\"always\">"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.in.mapGroups = {group()};
        c.set(f.in.mapGroups[0]);
        f.in.ZoneSamples = {zone("x.wav", 60, 60, 60)};
        EXPECT_EQ(f.text().split("\r\n").value(4).trimmed(), c.line) << c.what;
    }
}

TEST(DspresetExport, NoteBlocksInTheOrderOfTheirOpeningGroups)
{
    Fixture f;
    f.in.mapGroups = {group(), group(), group(), group()};
    f.in.mapGroups[1].sw_last_notenr = 60;
    f.in.mapGroups[2].sw_last_notenr = 62;
    f.in.mapGroups[3].sw_last_notenr = 60;
    f.in.mapGroups[0].sw_last_notenr = -5;
    f.in.ZoneSamples = {zone("x.wav", 60, 60, 60)};
    const QString t = f.text();
    QStringList seen;
    QXmlStreamReader r(t);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement) {
            if (r.name() == QLatin1String("note"))
                seen << "note " + r.attributes().value("note").toString();
            else if (r.name() == QLatin1String("binding"))
                seen << r.attributes().value("position").toString() + " " +
                            r.attributes().value("translationValue").toString();
        }
    // A group without a keyswitch is left as it is by every one.
    EXPECT_EQ(seen, QStringList({"note 60", "1 true", "2 false", "3 true", "note 62", "2 true", "1 false", "3 false"}));
    EXPECT_TRUE(t.endsWith("    </midi>\r\n</DecentSampler>\r\n"));
}

TEST(DspresetExport, SampleAttributes)
{
    struct Case {
        const char* what;
        std::function<void(Preferences&, mp_Groups&, mp_Zones&)> set;
        const char* attributes; // behind path, rootNote, hiNote and loNote
    };
    const Case cases[] = {
        {"nothing", [](Preferences&, mp_Groups&, mp_Zones&) {}, ""},
        {"zone wider than its group",
         [](Preferences&, mp_Groups& g, mp_Zones&) {
             g.VeloLow = 30;
             g.VeloHigh = 90;
         },
         " loVel=\"30\" hiVel=\"90\""},
        {"zone inside its group",
         [](Preferences&, mp_Groups&, mp_Zones& z) {
             z.VeloLow = 20;
             z.VeloHigh = 100;
         },
         " loVel=\"20\" hiVel=\"100\""},
        {"mixed bounds",
         [](Preferences&, mp_Groups& g, mp_Zones& z) {
             g.VeloLow = 1;
             z.VeloHigh = 64;
         },
         " loVel=\"1\" hiVel=\"64\""},
        {"touching the group's top", [](Preferences&, mp_Groups& g, mp_Zones& z) { g.VeloHigh = 40; z.VeloLow = 40; },
         " loVel=\"40\" hiVel=\"40\""},
        {"tuning cancels", [](Preferences&, mp_Groups&, mp_Zones& z) { z.SemitoneOffset = 1; z.TuneOffset = -100; }, ""},
        {"tuning semitones", [](Preferences&, mp_Groups&, mp_Zones& z) { z.SemitoneOffset = -2; }, " tuning=\"-2\""},
        {"tuning both", [](Preferences&, mp_Groups&, mp_Zones& z) { z.SemitoneOffset = 12; z.TuneOffset = 25; },
         " tuning=\"12.25\""},
        {"tuning cents", [](Preferences&, mp_Groups&, mp_Zones& z) { z.TuneOffset = 50; }, " tuning=\"0.5\""},
        {"points",
         [](Preferences&, mp_Groups&, mp_Zones& z) {
             z.Samplestart = 1;
             z.Sampleend = 0;
             z.loopstart = 0;
             z.loopend = 123456789012;
         },
         " start=\"1\" end=\"0\" loopStart=\"0\" loopEnd=\"123456789012\""},
        {"start 0 and loop end alone", [](Preferences&, mp_Groups&, mp_Zones& z) { z.Samplestart = 0; z.loopend = 5; },
         " loopEnd=\"5\""},
        {"one-shot with points deleted",
         [](Preferences& p, mp_Groups&, mp_Zones& z) {
             p.prefs_deleteloopinfos = true;
             z.OneShot = true;
             z.Samplestart = z.Sampleend = z.loopstart = z.loopend = 10;
         },
         " loopEnabled=\"false\" release=\"1000\""},
        {"all of the middle",
         [](Preferences&, mp_Groups&, mp_Zones& z) {
             z.VeloLow = 2;
             z.VeloHigh = 3;
             z.Volume = 1;
             z.pan = -7.5;
             z.ConstantPitch = true;
             z.TuneOffset = -1;
         },
         " loVel=\"2\" hiVel=\"3\" volume=\"1dB\" pan=\"-7.5\" pitchKeyTrack=\"0.0\" tuning=\"-0.01\""},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.in.mapGroups = {group()};
        f.in.ZoneSamples = {zone("x.wav", 60, 48, 72)};
        c.set(f.prefs, f.in.mapGroups[0], f.in.ZoneSamples[0]);
        EXPECT_EQ(f.sampleLines(f.text()),
                  QStringList(QStringLiteral("<sample path=\"x.wav\" rootNote=\"60\" hiNote=\"72\" loNote=\"48\"") +
                              c.attributes + "/>"))
            << c.what;
    }

    // Zones players leave no velocity (a bound of their own, the other their
    // group's), without a name or of another group.
    Fixture f;
    f.in.mapGroups = {group(), group()};
    f.in.mapGroups[0].VeloLow = 50;
    f.in.mapGroups[0].VeloHigh = 60;
    mp_Zones below = zone("below.wav", 1, 1, 1);
    below.VeloHigh = 49;
    mp_Zones above = zone("above.wav", 2, 2, 2);
    above.VeloLow = 61;
    mp_Zones blank = zone(" ", 3, 3, 3);
    blank.VeloLow = 60;
    f.in.ZoneSamples = {below, above, zone("", 4, 4, 4), blank, zone("other.wav", 5, 5, 5, 1), zone("lost.wav", 6, 6, 6, 9)};
    f.untracked();
    const QStringList lines = f.sampleLines(f.text(0));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("<sample path=\"\" rootNote=\"3\"")) << lines[0].toStdString();
    ASSERT_EQ(f.host.messages.size(), 2) << "the blank name loses its blank";
    EXPECT_EQ(f.host.messages[1], "2 zone(s) that no velocity plays were left out of the DecentSampler preset.");
}

TEST(DspresetExport, EscapedValuesStayWellFormed)
{
    Fixture f;
    f.host.nameAndVersion = QStringLiteral("Zonaris -- 1.0 & <beta>");
    f.in.mapGroups = {group()};
    const QString odd = QString::fromUtf8("Tom & \"Jerry\" <1>\t'x'\x01.wav");
    f.in.ZoneSamples = {zone(odd, 60, 60, 60)};
    const QString t = f.text();
    EXPECT_TRUE(t.contains("path=\"Tom &amp; &quot;Jerry&quot; &lt;1&gt;&#9;'x'\xef\xbf\xbd.wav\"")) << t.toStdString();
    EXPECT_EQ(attributeOf(t, "sample", "path"), QString(odd).replace(QChar(1), QChar(0xFFFD)));
    EXPECT_TRUE(t.contains("<!-- XML created by Zonaris - - 1.0 & <beta>  -  ")) << t.toStdString();

    EXPECT_EQ(xmlAttributeText(QString::fromUtf8("a\nb\rc\xf0\x9f\x8e\xb9")), QString::fromUtf8("a&#10;b&#13;c\xf0\x9f\x8e\xb9"));
    EXPECT_EQ(xmlAttributeText(QString(QChar(0xD800)) + "x"), QString(QChar(0xFFFD)) + "x") << "a lone surrogate";
}

namespace {

void touch(const QString& path)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(DspresetExport, SamplePathBaseAndTheQuestion)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString target = root + "/Presets/piano.dspreset";
    QDir().mkpath(root + "/Presets");
    touch(root + "/Presets/Samples/Piano/C4.wav");

    Fixture f;
    f.in.mapGroups = {group()};
    f.in.setOffsetPath("Samples");
    f.in.ZoneSamples = {zone("Piano/C4.wav", 60, 60, 60)};
    f.in.ZoneSamples[0].pathtosample = root + "/Presets/";
    f.untracked();

    // All present: the relative folder, no question.
    EXPECT_EQ(attributeOf(f.text(-1, target), "sample", "path"), "Samples/Piano/C4.wav");
    EXPECT_TRUE(f.host.questions.isEmpty());

    // A missing file and an offset path that differs from the relative folder:
    // asked at every export, no answer kept.
    f.in.ZoneSamples.push_back(zone("Piano/Sub/gone.wav", 61, 61, 61));
    f.in.ZoneSamples[1].pathtosample = root + "/Presets/";
    f.host.askAnswers = {1, 0};
    const QString adjusted = f.text(-1, target);
    EXPECT_EQ(attributeOf(adjusted, "sample", "path", 1), "Samples/Piano/Sub/gone.wav");
    const QString kept = f.text(-1, target);
    EXPECT_EQ(f.host.questions.size(), 2);
    EXPECT_TRUE(f.in.FrageMerkDirDieAntwort.isEmpty());
    // "Keep original": the offset path as a folder, the sub-folders below it kept.
    EXPECT_EQ(attributeOf(kept, "sample", "path", 0), "Samples/Piano/C4.wav");
    EXPECT_EQ(attributeOf(kept, "sample", "path", 1), "Samples/Piano/Sub/gone.wav");
    EXPECT_EQ(f.host.questions[0], "Sorry, but not all samples could be found in your current file path.");
    EXPECT_EQ(f.host.questionButtons[0], QStringList({"Keep original", "Adjust relatively"}));
    EXPECT_EQ(f.host.questionExplanations[0],
              "You now save the DSPRESET instrument file different from its original path.\n"
              "Do you want to adjust the file path relatively or do you want to keep the original file path?\n"
              "\nAdjust relatively: \nSamples/Piano/\n\nKeep original: \nSamples");
    EXPECT_TRUE(f.host.messages.isEmpty());

    // An offset path that is the relative folder: nothing to choose.
    f.in.setOffsetPath("Samples/Piano/");
    f.in.ZoneSamples[0].Samplename = "C4.wav";
    f.in.ZoneSamples[1].Samplename = "Sub/gone.wav";
    EXPECT_EQ(attributeOf(f.text(-1, target), "sample", "path", 1), "Samples/Piano/Sub/gone.wav");
    EXPECT_EQ(f.host.questions.size(), 2);
}

// Where both answers write the same paths there is nothing to ask, as at an
// SFZ save: an offset path typed without its closing "/", below which no
// sample is found.
TEST(DspresetExport, NoQuestionWhereBothAnswersWriteTheSame)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + "/Instr/a.wav");
    Fixture f;
    f.in.mapGroups = {group()};
    f.in.setOffsetPath("sub");
    f.in.ZoneSamples = {zone("a.wav", 60, 60, 60), zone("b.wav", 61, 61, 61)};
    for (mp_Zones& z : f.in.ZoneSamples)
        z.pathtosample = root + "/Instr/";
    f.host.askAnswers = {1};
    const QString t = f.text(-1, root + "/Instr/i.dspreset");
    EXPECT_TRUE(f.host.questions.isEmpty());
    EXPECT_EQ(attributeOf(t, "sample", "path", 0), "sub/a.wav");
    EXPECT_EQ(attributeOf(t, "sample", "path", 1), "sub/b.wav");
}

TEST(DspresetExport, TheInstrumentIsLeftAsItWas)
{
    QTemporaryDir dir;
    Fixture f;
    f.in.mapGroups = {group()};
    f.in.mapGroups[0].TriggerOnRelease = true;
    f.in.mapGroups[0].ExtendedParameters = "trigger=attack";
    f.in.ZoneSamples = {zone("x.wav", 60, 60, 60)};
    f.in.ZoneSamples[0].OneShot = f.in.ZoneSamples[0].ConstantPitch = true;
    f.in.ZoneSamples[0].ExtendedParameters = "loop_mode=no_loop pitch_keytrack=100";
    const QString t = f.text(-1, dir.path() + "/x.dspreset");
    EXPECT_FALSE(t.contains("trigger=") || t.contains("release=\"1000\"") || t.contains("pitchKeyTrack"))
        << t.toStdString();
    EXPECT_TRUE(t.contains("loopEnabled=\"false\"")) << "no_loop";
    EXPECT_TRUE(f.in.ZoneSamples[0].OneShot && f.in.ZoneSamples[0].ConstantPitch);
    EXPECT_TRUE(f.in.mapGroups[0].TriggerOnRelease);
    // Without a target no override: the flags speak.
    EXPECT_TRUE(f.text().contains("trigger=\"release\""));
}

TEST(DspresetExport, WritesThroughASaveFile)
{
    QTemporaryDir dir;
    ScriptedHost host;
    EXPECT_EQ(WriteDSPRESETFile(dir.path() + "/a.dspreset", "<x/>\r\n", host), TextFileWrite::Written);
    EXPECT_EQ(WriteDSPRESETFile(dir.path() + "/b.dspreset", " ", host), TextFileWrite::NothingToWrite);
    EXPECT_FALSE(QFile::exists(dir.path() + "/b.dspreset"));
    EXPECT_EQ(WriteDSPRESETFile(dir.path() + "/none/c.dspreset", "<x/>", host), TextFileWrite::Failed);
    EXPECT_EQ(host.messages, QStringList("The DecentSampler preset could not be written."));
}

// Key tracking as the zone plays it: a group's, <master>'s or <global>'s
// pitch_keytrack=0 holds for the zone unless its own text says otherwise.
TEST(DspresetExport, ConstantPitchIsWhatTheZonePlays)
{
    const struct {
        const char* sfz;
        const char* tracking; // the attribute, "" for none
    } cases[] = {
        {"<group> pitch_keytrack=0 <region> sample=a.wav key=60", "0.0"},
        {"<master> pitch_keytrack=0 <group> <region> sample=a.wav key=60", "0.0"},
        {"<global> pitch_keytrack=0 <group> <region> sample=a.wav key=60", "0.0"},
        {"<global> pitch_keytrack=0 <group> pitch_keytrack=100 <region> sample=a.wav key=60", ""},
        {"<group> pitch_keytrack=0 <region> sample=a.wav key=60 pitch_keytrack=50", "0.5"},
        {"<group> <region> sample=a.wav key=60 pitch_keytrack=0", "0.0"},
        {"<group> pitch_keytrack=abc <region> sample=a.wav key=60", ""},
        {"<region> sample=a.wav key=60", ""},
        // Other tracking, as the fraction of a semitone a key moves it by.
        {"<master> pitch_keytrack=10 <group> trigger=release <region> sample=a.wav key=60", "0.1"},
        {"<group> pitch_keytrack=100 <region> sample=a.wav key=60 pitch_keytrack=25", "0.25"},
        // A decimal's exponent only behind a lower-case "e", as players read it.
        {"<region> sample=a.wav key=60 pitch_keytrack=5E1", "0.05"},
        {"<region> sample=a.wav key=60 pitch_keytrack=5e1", "0.5"},
    };
    for (const auto& c : cases) {
        for (bool target : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.sfz << (target ? " to a file" : ""));
            QTemporaryDir dir;
            Fixture f;
            open(f, c.sfz);
            const QString t = f.text(-1, target ? dir.path() + "/i.dspreset" : QString());
            EXPECT_EQ(attributeOf(t, "sample", "pitchKeyTrack"), c.tracking) << t.toStdString();
            EXPECT_EQ(f.host.messages, QStringList());
        }
    }

    // Beyond what the preset holds: at its bound, and named.
    for (const char* sfz : {"<region> sample=a.wav key=60 pitch_keytrack=200",
                            "<region> sample=a.wav key=60 pitch_keytrack=-50"}) {
        SCOPED_TRACE(sfz);
        Fixture f;
        open(f, sfz);
        const QString t = f.text();
        EXPECT_EQ(attributeOf(t, "sample", "pitchKeyTrack"), QString(sfz).endsWith("200") ? "1" : "0");
        ASSERT_EQ(f.host.messageExplanations.size(), 1);
        EXPECT_TRUE(f.host.messageExplanations[0].contains(
            QString(sfz).endsWith("200") ? ": pitch_keytrack=200 (" : ": pitch_keytrack=-50 ("))
            << f.host.messageExplanations[0].toStdString();
    }
}

// A zone's own velocity bound wins over its group's, as players read them:
// the sample takes the velocities the zone plays on; one left none is left
// out and named.
TEST(DspresetExport, VelocitiesAsTheZonePlaysThem)
{
    const struct {
        const char* sfz;
        const char* lo; // the attributes, "(none)" for no sample
        const char* hi;
    } cases[] = {
        {"<group> lovel=50 <region> sample=a.wav lovel=20 hivel=100", "20", "100"},
        {"<group> lovel=50 hivel=60 <region> sample=a.wav lovel=70 hivel=90", "70", "90"},
        {"<group> lovel=50 hivel=60 <region> sample=a.wav", "50", "60"},
        {"<group> lovel=50 <region> sample=a.wav lovel=0", "", ""},
        {"<group> hivel=60 <region> sample=a.wav hivel=127", "", ""},
        {"<group> lovel=80 <region> sample=a.wav hivel=40", "(none)", "(none)"},
        // A fraction plays up to the next whole velocity, but from 126 on
        // up to 126 alone; a note name is no number (the default).
        {"<group> hivel=60 <region> sample=a.wav hivel=126.5", "", "126"},
        {"<group> hivel=60 <region> sample=a.wav hivel=125.5", "", "126"},
        {"<group> hivel=60 <region> sample=a.wav hivel=127", "", ""},
        {"<group> lovel=50 <region> sample=a.wav lovel=c4", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        Fixture f;
        open(f, c.sfz);
        const QString t = f.text();
        EXPECT_EQ(attributeOf(t, "sample", "loVel"), c.lo) << t.toStdString();
        EXPECT_EQ(attributeOf(t, "sample", "hiVel"), c.hi) << t.toStdString();
        if (QString(c.lo) == "(none)") {
            EXPECT_EQ(f.host.messages,
                      QStringList("1 zone(s) that no velocity plays were left out of the DecentSampler preset."));
            EXPECT_TRUE(f.host.messageExplanations.value(0).endsWith(
                "zone 0 (a.wav) in group 1 (Group 1 LoVel: 80 HiVel: 127): lovel=80 hivel=40"))
                << f.host.messageExplanations.value(0).toStdString();
        } else {
            EXPECT_EQ(f.host.messages, QStringList());
        }
    }

    // Bounds in the zone's text win over its fields, read the same way.
    Fixture f;
    f.in.mapGroups = {group()};
    f.in.ZoneSamples = {zone("a.wav", 60, 60, 60)};
    f.in.ZoneSamples[0].VeloLow = 30;
    f.in.ZoneSamples[0].ExtendedParameters = QStringLiteral(" lovel=10.7 hivel=20.2");
    const QString t = f.text();
    EXPECT_EQ(attributeOf(t, "sample", "loVel"), "11") << t.toStdString();
    EXPECT_EQ(attributeOf(t, "sample", "hiVel"), "21") << t.toStdString();
}

// A group's tune and transpose stand in its text (it has no field of them):
// a zone that states none of its own plays them.
TEST(DspresetExport, TuningAsTheZonePlaysIt)
{
    const struct {
        const char* sfz;
        const char* tuning;
    } cases[] = {
        {"<group> transpose=12 tune=50 <region> sample=a.wav", "12.5"},
        {"<master> pitch=-25 <group> <region> sample=a.wav transpose=-1", "-1.25"},
        {"<group> transpose=12 <region> sample=a.wav transpose=0", ""},
        {"<group> tune=30 <region> sample=a.wav tune=10", "0.1"},
        {"<region> sample=a.wav transpose=2 tune=-50", "1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        Fixture f;
        open(f, c.sfz);
        const QString t = f.text();
        EXPECT_EQ(attributeOf(t, "sample", "tuning"), c.tuning) << t.toStdString();
    }
}
