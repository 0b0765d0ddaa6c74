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

namespace {

mp_Zones zone(const QString& name, qint64 root, qint64 lo, qint64 hi, qint64 group = 0)
{
    mp_Zones z;
    z.Samplename = name;
    z.RootKey = root;
    z.KeyLow = lo;
    z.KeyHigh = hi;
    z.VeloHigh = 127;
    z.GroupNumber = group;
    z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
    return z;
}

mp_Groups group()
{
    mp_Groups g = Instrument::defaultGroup();
    g.Name.clear();
    return g;
}

// Parses the whole text; returns the error, or "" for well-formed XML.
QString xmlError(const QString& text)
{
    QXmlStreamReader r(text);
    while (!r.atEnd())
        r.readNext();
    return r.hasError() ? r.errorString() : QString();
}

// The value of an attribute of the n-th element with this name.
QString attributeOf(const QString& text, const QString& element, const QString& name, int n = 0)
{
    QXmlStreamReader r(text);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == element && n-- == 0)
            return r.attributes().value(name).toString();
    }
    return QStringLiteral("(none)");
}

struct Fixture {
    ScriptedHost host;
    Instrument in{&host};
    Preferences prefs;

    QString text(qint64 filter = -1, const QString& target = {})
    {
        const QString t = SaveDSPRESETFile(in, prefs, target, filter);
        EXPECT_EQ(xmlError(t), "") << t.toStdString();
        return t;
    }
    // Each group tracks no velocity where its text does not say how, that
    // the curve players track it by goes unnamed in tests of other values.
    void untracked()
    {
        for (mp_Groups& g : in.mapGroups)
            if (sfzLastItemValue(g.ExtendedParameters, u"amp_veltrack").isNull())
                g.ExtendedParameters += QLatin1String(g.ExtendedParameters.isEmpty() ? "" : " ") +
                                        QStringLiteral("amp_veltrack=0");
    }
    // The lines that begin with "<sample", without their indentation.
    QStringList sampleLines(const QString& t)
    {
        QStringList out;
        for (const QString& line : t.split(QStringLiteral("\r\n")))
            if (line.trimmed().startsWith(QLatin1String("<sample")))
                out << line.trimmed();
        return out;
    }
};

// The instrument an SFZ text opens as, for the export to take, its groups
// untracked.
void open(Fixture& f, const char* sfz)
{
    ASSERT_TRUE(OpenSFZText(f.in, QStringLiteral("/nowhere/i.sfz"), QString::fromUtf8(sfz), f.prefs)) << sfz;
    f.untracked();
    f.host.messages.clear();
    f.host.messageExplanations.clear();
}

QString crlf(const char* lines)
{
    return QString::fromUtf8(lines).replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

} // namespace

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

namespace {

// Each group's enabled attribute ("" for none), then each note block with
// its bindings, "position value".
QStringList switching(const QString& t)
{
    QStringList out;
    QXmlStreamReader r(t);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement) {
            if (r.name() == QLatin1String("group"))
                out << "group " + r.attributes().value("enabled").toString();
            else if (r.name() == QLatin1String("note"))
                out << "note " + r.attributes().value("note").toString();
            else if (r.name() == QLatin1String("binding"))
                out << r.attributes().value("position").toString() + " " +
                           r.attributes().value("translationValue").toString();
        }
    return out;
}

} // namespace

// Keyswitches as players take them, from <master> and <global> too: a
// keyswitched group starts off unless its key is the one the instrument
// starts on, and only keyswitched groups are switched. What the preset's
// groups cannot hold (a zone's own keyswitch, a crossfade) is named, as the
// layers that now sound with others.
TEST(DspresetExport, KeyswitchesAndCrossfadesAsTheyPlay)
{
    const struct {
        const char* sfz;
        QStringList switching;
        const char* named; // the zones named, one a line; "" for no message
        const char* kind = "";
    } cases[] = {
        {"<global> sw_default=41\n<master> sw_last=40\n<group>\n<region> sample=a.wav key=60\n"
         "<master> sw_last=41\n<group>\n<region> sample=b.wav key=60\n<master>\n<group>\n<region> sample=c.wav key=72",
         {"group false", "group ", "group ", "note 40", "0 true", "1 false", "note 41", "1 true", "0 false"}, ""},
        {"<master> sw_last=36\n<group> locc1=0 hicc1=63\n<region> sample=a.wav key=60",
         {"group false", "note 36", "0 true"}, ""},
        {"<group> sw_last=36\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62 sw_last=38",
         {"group false", "note 36", "0 true"},
         "zone 1 (b.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): sw_last=38 (its group's: 36)", "a keyswitch of the zone's own (the preset switches whole groups)"},
        {"<group> <region> sample=a.wav hivel=80 xfout_lovel=60 xfout_hivel=80\n"
         "<region> sample=b.wav lovel=60 xfin_lovel=60 xfin_hivel=80",
         {"group "},
         "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): xfout_lovel=60 xfout_hivel=80\n"
         "zone 1 (b.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): xfin_lovel=60 xfin_hivel=80", "velocity crossfades"},
        // Keys by their note names, a sign for the sharp too.
        {"<group> sw_last=c\u266F2\n<region> sample=a.wav key=60", {"group false", "note 37", "0 true"}, ""},
        // The later line wins; one that names no key sets none.
        {"<group> sw_last=36 sw_last=40\n<region> sample=a.wav key=60", {"group false", "note 40", "0 true"}, ""},
        {"<group> sw_last=36 sw_last=abc\n<region> sample=a.wav key=60", {"group "}, ""},
        // A keyswitch players read as optional sets none where it names no
        // key; sw_default reads such a value as the default key, 60.
        {"<group> sw_last=36\n<region> sample=a.wav key=60 sw_up=abc sw_previous=x", {"group false", "note 36", "0 true"},
         ""},
        {"<group>\n<region> sample=a.wav key=60 sw_last=abc", {"group "}, ""},
        {"<group> sw_last=36\n<region> sample=a.wav key=60 sw_last=abc", {"group false", "note 36", "0 true"},
         "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): sw_last=abc (its group's: 36)", "a keyswitch of the zone's own (the preset switches whole groups)"},
        // Crossfades and keyswitches of another kind set at a group, <master>
        // or <global> are named for each zone they reach.
        {"<master> xfin_lovel=60 xfin_hivel=80\n<group>\n<region> sample=a.wav key=60", {"group "}, "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): xfin_lovel=60 xfin_hivel=80", "velocity crossfades"},
        {"<global> xfout_lokey=70 xfout_hikey=72\n<group>\n<region> sample=a.wav lokey=60 hikey=72", {"group "},
         "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): xfout_lokey=70 xfout_hikey=72", "key crossfades"},
        {"<group> sw_up=40\n<region> sample=a.wav key=60", {"group "}, "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): sw_up=40", "keyswitches of other kinds"},
        {"<global> sw_down=40\n<group>\n<region> sample=a.wav key=60", {"group "}, "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): sw_down=40", "keyswitches of other kinds"},
        {"<global> sw_default=abc\n<group> sw_last=60\n<region> sample=a.wav key=60\n"
         "<group> sw_last=61\n<region> sample=b.wav key=62",
         {"group ", "group false", "note 60", "0 true", "1 false", "note 61", "1 true", "0 false"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        Fixture f;
        open(f, c.sfz);
        const QString t = f.text();
        EXPECT_EQ(switching(t), c.switching) << t.toStdString();
        const QStringList named = QString::fromUtf8(c.named).split(u'\n', Qt::SkipEmptyParts);
        if (named.isEmpty()) {
            EXPECT_EQ(f.host.messages, QStringList());
            continue;
        }
        EXPECT_EQ(f.host.messages,
                  QStringList(QStringLiteral("%1 zone(s) sound otherwise in the DecentSampler preset than an SFZ "
                                             "player sounds them, together with the others.")
                                  .arg(named.size())));
        EXPECT_TRUE(f.host.messageExplanations.value(0).endsWith(QStringLiteral(":\n%1: %2 zone(s):\n  ")
                                                                     .arg(QString::fromUtf8(c.kind))
                                                                     .arg(named.size()) +
                                                                 named.join(QStringLiteral("\n  "))))
            << f.host.messageExplanations.value(0).toStdString();
    }
}

// Keys by their note names as players read them, c4 being 60, whichever
// naming of the octaves the editor shows.
TEST(DspresetExport, NoteNamesAsPlayersReadThemWhateverTheEditorShows)
{
    const struct {
        const char* sfz;
        QStringList switching;
    } cases[] = {
        {"<group> sw_last=c2\n<region> sample=a.wav key=60", {"group false", "note 36", "0 true"}},
        {"<group> sw_last=c 2\n<region> sample=a.wav key=c4", {"group false", "note 36", "0 true"}},
        // The region's own keyswitch is its group's: nothing to name.
        {"<group> sw_last=36\n<region> sample=a.wav key=60 sw_last=c2", {"group false", "note 36", "0 true"}},
        {"<group> sw_last=36\n<region> sample=a.wav key=60 sw_last=c+2", {"group false", "note 36", "0 true"}},
    };
    for (const bool c4is60 : {true, false}) {
        RootkeyNameConv::FillNoteListAtStart(c4is60);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.sfz) + (c4is60 ? " | C4 = 60" : " | C3 = 60"));
            Fixture f;
            open(f, c.sfz);
            const QString t = f.text();
            EXPECT_EQ(switching(t), c.switching) << t.toStdString();
            EXPECT_EQ(f.host.messages, QStringList());
            EXPECT_TRUE(t.contains(QLatin1String("rootNote=\"60\" hiNote=\"60\" loNote=\"60\""))) << t.toStdString();
        }
    }
    RootkeyNameConv::FillNoteListAtStart(true);
}

// A region players start on no note is left out and counted, however its
// key line says so; a region they play on keys is exported.
TEST(DspresetExport, ZonesNoNotePlaysAreLeftOutAndCounted)
{
    Fixture f;
    open(f, "<region> sample=a.wav key=60\n"
            "<region> sample=pedal.wav key=-1 on_locc64=64 on_hicc64=127\n"
            "<region> sample=b.wav hikey=200\n"
            "<group> key=-1 <region> sample=c.wav\n"
            "<group> <region> sample=d.wav lokey=200 hikey=62\n");
    const QStringList lines = f.sampleLines(f.text());
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("/a.wav\"")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("/d.wav\"")) << lines[1].toStdString();
    EXPECT_EQ(f.host.messages,
              QStringList("3 zone(s) that no note plays were left out of the DecentSampler preset."));

    // The export leaves out what the map leaves out, by the one rule of the
    // open, whichever key line it is: a key players read as no number too.
    const struct {
        const char* keys;
        bool played;
    } shapes[] = {{"key=abc", false},        {"hikey=", false},           {"hikey=abc", false},
                  {"key=-1 lokey=3", false}, {"lokey=-1 hikey=70", true}, {"key=c4", true},
                  {"lokey=70 hikey=60", false}, {"key=c#4 lokey=b4", false}, {"lokey=61 hikey=61", true}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.keys);
        Fixture one;
        open(one, (QByteArray("<region> sample=a.wav ") + shape.keys).constData());
        ASSERT_EQ(one.in.ZoneSamples.size(), 1u);
        EXPECT_EQ(!one.in.playsOnNoNote(one.in.ZoneSamples[0]), shape.played);
        EXPECT_EQ(one.sampleLines(one.text()).size(), shape.played ? 1 : 0);
        EXPECT_EQ(one.host.messages.size(), shape.played ? 0 : 1);
    }
}

// Each sample's turn in the preset, "mode length position", or "-" where it
// sounds on every note.
QStringList turnsIn(const QString& t)
{
    QStringList out;
    QXmlStreamReader r(t);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("sample")) {
            const QXmlStreamAttributes a = r.attributes();
            out << (a.hasAttribute(QLatin1String("seqMode"))
                        ? QStringLiteral("%1 %2 %3")
                              .arg(a.value(QLatin1String("seqMode")), a.value(QLatin1String("seqLength")),
                                   a.value(QLatin1String("seqPosition")))
                        : QStringLiteral("-"));
        }
    return out;
}

// Round robins are exported as the preset's round robins, random layers
// whose ranges split 0 to 1 in even parts as random positions, each drawn
// on its own as players draw; only what the preset cannot hold is named, a
// zone no turn plays is left out.
TEST(DspresetExport, RoundRobinsAndRandomLayersAsThePresetHoldsThem)
{
    const char* const who0 = "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127)";
    const struct {
        const char* sfz;
        QStringList turns;
        QStringList messages = {};
        QStringList explanations = {};
    } cases[] = {
        {"<group> seq_length=2 <region> sample=a.wav seq_position=1 <region> sample=b.wav seq_position=2",
         {"round_robin 2 1", "round_robin 2 2"}},
        {"<global> seq_length=3 <group> seq_position=3 <region> sample=a.wav", {"round_robin 3 3"}},
        // Players sound it on every other note.
        {"<group> seq_length=2 <region> sample=a.wav", {"round_robin 2 1"}},
        // One draw a note for every region, whatever its group.
        {"<group> lorand=0 hirand=0.5 <region> sample=a.wav <group> lorand=0.5 <region> sample=b.wav",
         {"true_random 2 1", "true_random 2 2"}},
        {"<region> sample=a.wav hirand=0.33 <region> sample=b.wav lorand=0.33 hirand=0.66 "
         "<region> sample=c.wav lorand=0.66 <region> sample=d.wav",
         {"true_random 3 1", "true_random 3 2", "true_random 3 3", "-"}},
        {"<group> hirand=0.5 <region> sample=a.wav key=60 <region> sample=b.wav key=62\n"
         "<group> lorand=0.5 <region> sample=c.wav key=60 <region> sample=d.wav key=62",
         {"true_random 2 1", "true_random 2 1", "true_random 2 2", "true_random 2 2"}},
        // What the preset cannot hold sounds on every note, named.
        {"<master> hirand=0.25 <group> <region> sample=a.wav",
         {"-"},
         {"1 zone(s) that an SFZ player sounds only in turn or by chance sound on every note in the DecentSampler "
          "preset, together with the others."},
         {QStringLiteral("The preset holds round robins, and random layers whose ranges split 0 to 1 in even parts; "
                         "these are not exported so:\nrandom ranges that do not split 0 to 1 in even parts: 1 "
                         "zone(s):\n  %1: lorand=0 hirand=0.25")
              .arg(who0)}},
        {"<region> sample=a.wav hirand=0.5 <region> sample=b.wav lorand=0.4",
         {"-", "-"},
         {"2 zone(s) that an SFZ player sounds only in turn or by chance sound on every note in the DecentSampler "
          "preset, together with the others."},
         {QStringLiteral("The preset holds round robins, and random layers whose ranges split 0 to 1 in even parts; "
                         "these are not exported so:\nrandom ranges that do not split 0 to 1 in even parts: 2 "
                         "zone(s):\n  %1: lorand=0 hirand=0.5\n  zone 1 (b.wav) in group 1 (Group 1 LoVel: 0 HiVel: "
                         "127): lorand=0.4 hirand=1")
              .arg(who0)}},
        {"<group> <region> sample=a.wav lorand=0.75 seq_length=2 seq_position=2",
         {"-"},
         {"1 zone(s) that an SFZ player sounds only in turn or by chance sound on every note in the DecentSampler "
          "preset, together with the others."},
         {QStringLiteral("The preset holds round robins, and random layers whose ranges split 0 to 1 in even parts; "
                         "these are not exported so:\na round robin with a random range: 1 zone(s):\n  %1: "
                         "seq_position=2 seq_length=2 lorand=0.75 hirand=1")
              .arg(who0)}},
        {"<group> seq_length=2 <region> sample=a.wav seq_position=3 <region> sample=b.wav",
         {"round_robin 2 1"},
         {"1 zone(s) that no turn of their round robin plays were left out of the DecentSampler preset."},
         {QStringLiteral("SFZ players never sound them:\nseq_position beyond seq_length: 1 zone(s):\n  %1: "
                         "seq_position=3 seq_length=2")
              .arg(who0)}},
        {"<group> lorand=0.5 <region> sample=a.wav lorand=0", {"-"}},
        {"<group> lorand=0 hirand=1 seq_position=1 <region> sample=a.wav", {"-"}},
        // Whole numbers as players read them: a fraction cut, a number
        // beyond 1 to 100 the default 1; a decimal's exponent only behind a
        // lower-case "e".
        {"<group> <region> sample=a.wav seq_position=1.5", {"-"}},
        {"<group> seq_length=1.9 <region> sample=a.wav seq_position=1", {"-"}},
        {"<group> <region> sample=a.wav seq_position=200", {"-"}},
        {"<group> <region> sample=a.wav lorand=5E-1",
         {"-"},
         {"1 zone(s) that an SFZ player sounds only in turn or by chance sound on every note in the DecentSampler "
          "preset, together with the others."},
         {QStringLiteral("The preset holds round robins, and random layers whose ranges split 0 to 1 in even parts; "
                         "these are not exported so:\nrandom ranges that do not split 0 to 1 in even parts: 1 "
                         "zone(s):\n  %1: lorand=5 hirand=1")
              .arg(who0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        Fixture f;
        open(f, c.sfz);
        const QString t = f.text();
        EXPECT_EQ(turnsIn(t), c.turns) << t.toStdString();
        EXPECT_EQ(f.host.messages, c.messages);
        EXPECT_EQ(f.host.messageExplanations, c.explanations);
    }

    // One group exported: only its zones are named, and the split is that
    // of its own zones.
    Fixture f;
    open(f, "<group> seq_position=2 seq_length=2 <region> sample=a.wav <group> <region> sample=b.wav");
    EXPECT_EQ(turnsIn(f.text(1)), QStringList{"-"});
    EXPECT_EQ(f.host.messages, QStringList());
    Fixture half;
    open(half, "<group> hirand=0.5 <region> sample=a.wav <group> lorand=0.5 <region> sample=b.wav");
    EXPECT_EQ(turnsIn(half.text(1)), QStringList{"-"});
    EXPECT_EQ(half.host.messages.size(), 1);
}

// A message names each kind once, with its count and its first zones.
TEST(DspresetExport, AMessageNamesEachKindOnceWithItsFirstZones)
{
    QByteArray sfz("<group> sw_last=36\n");
    for (int k = 0; k < 225; ++k)
        sfz += "<region> sample=z" + QByteArray::number(k) + ".wav key=60 xfin_lokey=10 xfin_hikey=20\n";
    sfz += "<region> sample=s.wav key=62 sw_last=38 xfout_lovel=100\n";
    Fixture f;
    open(f, sfz.constData());
    f.text();
    EXPECT_EQ(f.host.messages,
              QStringList("226 zone(s) sound otherwise in the DecentSampler preset than an SFZ player sounds them, "
                          "together with the others."));
    const QString who = QStringLiteral("in group 1 (Group 1 LoVel: 0 HiVel: 127)");
    EXPECT_EQ(f.host.messageExplanations,
              QStringList(QStringLiteral(
                              "The preset switches whole groups by their keys, fades no layer into another and has no "
                              "place for the rest: these are not exported as they play:\n"
                              "key crossfades: 225 zone(s), the first:\n"
                              "  zone 0 (z0.wav) %1: xfin_lokey=10 xfin_hikey=20\n"
                              "  zone 1 (z1.wav) %1: xfin_lokey=10 xfin_hikey=20\n"
                              "  zone 2 (z2.wav) %1: xfin_lokey=10 xfin_hikey=20\n"
                              "  and 222 more\n"
                              "a keyswitch of the zone's own (the preset switches whole groups): 1 zone(s):\n"
                              "  zone 225 (s.wav) %1: sw_last=38 (its group's: 36)\n"
                              "velocity crossfades: 1 zone(s):\n"
                              "  zone 225 (s.wav) %1: xfout_lovel=100")
                              .arg(who)));
}

namespace {

// What each sample plays by its attributes, "volume pan loop | attack decay
// sustain release": a stage the sample states not taken from <groups>, "-"
// for an attribute neither states. Fails where a <group> carries a volume
// or a pan, which the preset would add to its samples'.
QStringList playedBySamples(const QString& t)
{
    QStringList out;
    QXmlStreamAttributes all;
    QXmlStreamReader r(t);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = r.attributes();
        const auto value = [&a](const char* name, const QXmlStreamAttributes& above = {}) {
            const QString n = QString::fromLatin1(name);
            return a.hasAttribute(n) ? a.value(n).toString()
                                     : above.hasAttribute(n) ? above.value(n).toString() : QStringLiteral("-");
        };
        if (r.name() == QLatin1String("groups"))
            all = a;
        if (r.name() == QLatin1String("group")) {
            EXPECT_TRUE(value("volume") == "-" && value("pan") == "-") << t.toStdString();
        }
        if (r.name() != QLatin1String("sample"))
            continue;
        QString loop = value("loopEnabled");
        if (a.hasAttribute(QLatin1String("loopStart")))
            loop += u' ' + value("loopStart") + u'-' + value("loopEnd");
        out << QStringList{value("volume"), value("pan"), loop, QStringLiteral("|"), value("attack", all),
                           value("decay", all), value("sustain", all), value("release", all)}
                   .join(u' ');
    }
    return out;
}

} // namespace

// A region's volume, pan, loop mode and envelope stages replace its group's
// (which hold <master>'s and <global>'s): each sample carries the values it
// plays, SFZ's default envelope standing on <groups>.
TEST(DspresetExport, VolumePanLoopAndEnvelopeAsEachZonePlaysThem)
{
    const struct {
        const char* sfz;
        QStringList played;
    } cases[] = {
        {"<group> volume=-6\n<region> sample=a.wav volume=-3", {"-3dB - - | 0 0 1 0.001"}},
        // Kept as text because it is the default, and still the zone's own.
        {"<group> volume=-6 pan=20\n<region> sample=a.wav volume=0 pan=0", {"- - - | 0 0 1 0.001"}},
        {"<global> volume=-12\n<group>\n<region> sample=a.wav volume=-1", {"-1dB - - | 0 0 1 0.001"}},
        {"<global> volume=-12 pan=-40\n<master> pan=10\n<group>\n<region> sample=a.wav\n<region> sample=b.wav gain=2",
         {"-12dB 10 - | 0 0 1 0.001", "2dB 10 - | 0 0 1 0.001"}},
        {"<group> gain=-6 pan=-30\n<region> sample=a.wav pan=15", {"-6dB 15 - | 0 0 1 0.001"}},
        // Loop modes: without one, or with a word players do not know, both
        // loop as the sample file says.
        {"<region> sample=a.wav loop_mode=loop_continuous loop_start=10 loop_end=900",
         {"- - true 10-900 | 0 0 1 0.001"}},
        {"<group> loop_mode=loop_sustain\n<region> sample=a.wav", {"- - true | 0 0 1 0.001"}},
        {"<region> sample=a.wav loopmode=no_loop", {"- - false | 0 0 1 0.001"}},
        {"<group> loop_mode=loop_continuous\n<region> sample=a.wav loop_mode=one_shot", {"- - false | 0 0 1 1000"}},
        {"<global> loop_mode=one_shot\n<group>\n<region> sample=a.wav loop_mode=loop_continuous",
         {"- - true | 0 0 1 0.001"}},
        {"<group> loop_mode=loop_continuous\n<region> sample=a.wav loop_mode=forever\n<region> sample=b.wav",
         {"- - - | 0 0 1 0.001", "- - true | 0 0 1 0.001"}},
        {"<global> loop_mode=one_shot\n<group> loop_mode=loop_continuous\n<region> sample=a.wav\n"
         "<global> loop_mode=loop_continuous\n<group> loop_mode=one_shot\n<region> sample=b.wav",
         {"- - true | 0 0 1 0.001", "- - false | 0 0 1 1000"}},
        {"<region> sample=a.wav", {"- - - | 0 0 1 0.001"}},
        // Envelope stages: seconds as seconds, the sustain's percentage as
        // 0 to 1; a value players read no number in is the default.
        {"<region> sample=a.wav ampeg_release=0.8", {"- - - | 0 0 1 0.8"}},
        {"<global> ampeg_attack=0.2 ampeg_sustain=50\n<group> ampeg_decay=1.5\n<region> sample=a.wav ampeg_sustain=75",
         {"- - - | 0.2 1.5 0.75 0.001"}},
        {"<group> ampeg_release=2\n<region> sample=a.wav ampeg_release=abc\n<region> sample=b.wav",
         {"- - - | 0 0 1 0.001", "- - - | 0 0 1 2"}},
        {"<region> sample=a.wav ampeg_attack=-1 ampeg_sustain=150 ampeg_decay=0.5e1", {"- - - | 0 5 1 0.001"}},
        {"<master> ampeg_release=1\n<group> ampeg_release=0.3\n<region> sample=a.wav", {"- - - | 0 0 1 0.3"}},
        {"<master> ampeg_release=1\n<group>\n<region> sample=a.wav ampeg_sustain=0", {"- - - | 0 0 0 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        Fixture f;
        open(f, c.sfz);
        const QString t = f.text();
        EXPECT_EQ(playedBySamples(t), c.played) << t.toStdString();
    }
}

// What changes the sound and has no place in the preset is named for each
// zone it reaches, and nothing else.
TEST(DspresetExport, WhatThePresetCannotCarryIsNamed)
{
    const char* const who = "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127)";
    const struct {
        const char* sfz;
        const char* kind; // "" for no message
        const char* detail = "";
    } cases[] = {
        {"<region> sample=a.wav ampeg_release=0.8 ampeg_sustain=20 loop_mode=loop_continuous volume=-3", ""},
        {"<region> sample=a.wav ampeg_hold=0.5 ampeg_depth=3 ampeg_release=1",
         "amplitude envelope opcodes the preset has no attribute for", "ampeg_hold=0.5"},
        {"<global> ampeg_delay=0.1 ampeg_start=20\n<group>\n<region> sample=a.wav ampeg_delay=0.2 ampeg_vel2attack=1",
         "amplitude envelope opcodes the preset has no attribute for",
         "ampeg_delay=0.2 ampeg_vel2attack=1 ampeg_start=20"},
        {"<group> loop_mode=loop_sustain\n<region> sample=a.wav",
         "sustain loops (the preset loops on after the key is let go)", "loop_mode=loop_sustain"},
        {"<control> set_cc64=127\n<group> locc64=64 hicc64=127\n<region> sample=a.wav",
         "controller start values of <control> (the preset starts no controller at a value)",
         "set_cc64=127, on which its group's range of controller 64 depends"},
        {"<control> set_cc1=10\n<group> locc64=64 hicc64=127\n<region> sample=a.wav", ""},
        {"<control> set_cc64=0 /* set_cc64=1 */ set_cc64=127 // set_cc64=5\n#define $X 1\n"
         "<group> locc64=64 hicc64=127\n<region> sample=a.wav",
         "controller start values of <control> (the preset starts no controller at a value)",
         "set_cc64=127, on which its group's range of controller 64 depends"},
        // A sample holds ranges of its own beside its group's.
        {"<group>\n<region> sample=a.wav locc1=64 hicc1=127", ""},
        {"<group> locc64=64 hicc64=127 lohdcc1=0.5\n<region> sample=a.wav",
         "controller ranges of fine values the preset leaves out", "lohdcc1=0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        Fixture f;
        open(f, c.sfz);
        const QString t = f.text();
        if (!*c.kind) {
            EXPECT_EQ(f.host.messages, QStringList()) << f.host.messageExplanations.join('\n').toStdString();
            continue;
        }
        EXPECT_EQ(f.host.messages, QStringList("1 zone(s) sound otherwise in the DecentSampler preset than an SFZ "
                                               "player sounds them, together with the others."));
        EXPECT_TRUE(f.host.messageExplanations.value(0).endsWith(
            QStringLiteral(":\n%1: 1 zone(s):\n  %2: %3").arg(QString::fromUtf8(c.kind), who, c.detail)))
            << f.host.messageExplanations.value(0).toStdString();
    }
}

namespace {

// Each group's voice limits as "N: the groups counted together", from the
// preset's tags.
QStringList voiceLimits(const QString& t)
{
    QMap<QString, QString> polyphony;
    static const QRegularExpression tagLine(QStringLiteral("<tag name=\"([^\"]+)\" polyphony=\"(\\d+)\""));
    for (auto m = tagLine.globalMatch(t); m.hasNext();) {
        const auto match = m.next();
        polyphony[match.captured(1)] = match.captured(2);
    }
    QList<QStringList> groupTags;
    static const QRegularExpression groupLine(QStringLiteral("<group(?: [^>]*)?>"));
    for (auto m = groupLine.globalMatch(t); m.hasNext();) {
        static const QRegularExpression tags(QStringLiteral(" tags=\"([^\"]*)\""));
        const auto found = tags.match(m.next().captured(0));
        groupTags << (found.hasMatch() ? found.captured(1).split(u',') : QStringList());
    }
    QStringList out;
    for (qsizetype g = 0; g < groupTags.size(); ++g) {
        QStringList limits;
        for (const QString& tag : groupTags[g]) {
            QStringList sharing;
            for (qsizetype other = 0; other < groupTags.size(); ++other)
                if (groupTags[other].contains(tag))
                    sharing << QString::number(other);
            limits << polyphony.value(tag, QStringLiteral("?")) + u':' + sharing.join(u' ');
        }
        limits.sort();
        out << limits.join(QStringLiteral(", "));
    }
    return out;
}

} // namespace

// A limit of a <global> or <master> counts the voices of all the groups
// under it together, as players count them: one tag they all carry.
TEST(DspresetExport, APolyphonySharedByGroupsStaysShared)
{
    const struct {
        const char* sfz;
        QStringList limits;
    } cases[] = {
        {"<global> polyphony=1\n<group>\n<region> sample=a.wav key=60\n<group>\n<region> sample=b.wav key=62",
         {"1:0, 1:0 1", "1:0 1, 1:1"}},
        {"<master> polyphony=1\n<group>\n<region> sample=a.wav key=60\n<group>\n<region> sample=b.wav key=62\n"
         "<master> polyphony=2\n<group>\n<region> sample=c.wav key=64",
         {"1:0, 1:0 1", "1:0 1, 1:1", "2:2, 2:2"}},
        {"<global> polyphony=4\n<master> polyphony=2\n<group> polyphony=1\n<region> sample=a.wav key=60\n"
         "<master>\n<group>\n<region> sample=b.wav key=62",
         {"1:0, 2:0, 4:0 1", "4:0 1, 4:1"}},
        {"<group> polyphony=3\n<region> sample=a.wav key=60\n<group>\n<region> sample=b.wav key=62", {"3:0", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        Fixture f;
        open(f, c.sfz);
        const QString t = f.text();
        EXPECT_EQ(voiceLimits(t), c.limits) << t.toStdString();
    }
}
