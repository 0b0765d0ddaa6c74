// Opened, saved and opened again, an SFZ file keeps what a player makes of it.
#include "formats/dspreset/DspresetExporter.h"
#include "formats/exs/ExsImport.h"
#include "formats/sfz/SaveWithSamples.h"
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"
#include "formats/wav/WavReader.h"
#include "formats/wav/WavWriter.h"

#include "model/GroupOperations.h"
#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include "QtPrint.h"
#include "FileSeams.h"
#include "PipeAtName.h"
#include "ScriptedHost.h"
#include "SfzEffective.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Side {
    ScriptedHost host;
    Instrument in{&host};
};

// The fixture as a file in a folder of its own, opened, saved beside it and
// the saved file opened again.
struct Trip {
    QTemporaryDir dir;
    QString original;
    Side first;
    QString saved;
    Side second;

    explicit Trip(const char* text)
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        original = QString::fromUtf8(text);
        const QString path = dir.filePath("Lib.sfz");
        write(path, original);
        EXPECT_TRUE(OpenSFZFile(first.in, path, prefs));
        const QString savedPath = dir.filePath("Saved.sfz");
        saved = SaveSFZFile(first.in, prefs, savedPath, -1);
        write(savedPath, saved);
        EXPECT_TRUE(OpenSFZFile(second.in, savedPath, prefs));
    }

    static void write(const QString& path, const QString& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // Every region of the saved text plays as in the original.
    void expectSameMeaning() const
    {
        EXPECT_EQ(sfzeffective::describe(sfzeffective::effectiveRegions(saved)),
                  sfzeffective::describe(sfzeffective::effectiveRegions(original)))
            << saved.toStdString();
    }

    const mp_Zones& zone(size_t i, bool again = false) const
    {
        return (again ? second : first).in.ZoneSamples.at(i);
    }
    const mp_Groups& group(size_t i, bool again = false) const
    {
        return (again ? second : first).in.mapGroups.at(i);
    }

    Preferences prefs;
};

QStringList keptTexts(const Instrument& in)
{
    QStringList out;
    for (const SfzKeptSection& k : in.keptSfzSections)
        out << k.text;
    return out;
}

// The sections of other names in a text, each as its header and words
// (opcodes and data lines alike), with the groups and regions in front of
// it; <control> stands for itself. Comments are not looked for: the fixtures
// put none into such a section, and embedded data holds "//".
QStringList otherSectionsOf(const QString& text)
{
    static const QRegularExpression header(QStringLiteral("<([A-Za-z0-9_]+)>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QStringList known = {"group", "region", "global", "master"};
    QStringList out;
    int groups = 0, regions = 0;
    QList<QRegularExpressionMatch> matches;
    for (auto it = header.globalMatch(text); it.hasNext();)
        matches << it.next();
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const QRegularExpressionMatch& m = matches[i];
        const QString name = m.captured(1).toLower();
        groups += name == QLatin1String("group");
        regions += name == QLatin1String("region");
        if (known.contains(name))
            continue;
        const qsizetype end = i + 1 < matches.size() ? matches[i + 1].capturedStart() : text.size();
        const QString body = name == QLatin1String("control")
                                 ? QString()
                                 : text.mid(m.capturedEnd(), end - m.capturedEnd()).split(blanks, Qt::SkipEmptyParts).join(u' ');
        out << QStringLiteral("%1 groups, %2 regions: %3 %4").arg(groups).arg(regions).arg(m.captured(0), body);
    }
    return out;
}

} // namespace

TEST(SfzMeaning, MasterOpcodesReachTheGroupsBelowThem)
{
    Trip t("<master> volume=-6 amp_veltrack=50\n"
           "<group> hivel=64\n"
           "<region> sample=a.wav lokey=36 hikey=40 pitch_keycenter=38\n"
           "<group> lovel=65 volume=-2\n"
           "<region> sample=b.wav lokey=41 hikey=45 pitch_keycenter=43\n"
           "<master> pan=20\n"
           "<group>\n"
           "<region> sample=c.wav lokey=46 hikey=50 pitch_keycenter=48\n"
           "<master> ampeg_release=2\n"
           "<region> sample=d.wav lokey=51 hikey=55 pitch_keycenter=53\n"
           "<global> ampeg_release=1 amp_veltrack=10\n"
           "<master> ampeg_release=3\n"
           "<group>\n"
           "<region> sample=e.wav lokey=56 hikey=60 pitch_keycenter=58\n");
    ASSERT_EQ(t.first.in.mapGroups.size(), 5u);
    EXPECT_EQ(t.group(0).ExtendedParameters.simplified(), "amp_veltrack=50");
    EXPECT_EQ(t.group(0).Volume, -6.0);
    // The group's own volume wins over the master's.
    EXPECT_EQ(t.group(1).ExtendedParameters.simplified(), "amp_veltrack=50");
    EXPECT_EQ(t.group(1).Volume, -2.0);
    EXPECT_EQ(t.group(2).ExtendedParameters.simplified(), "");
    EXPECT_EQ(t.group(2).Pan, 20.0);
    // A region right behind a master gets a group of its own.
    EXPECT_EQ(t.group(3).ExtendedParameters.simplified(), "ampeg_release=2");
    EXPECT_EQ(t.zone(3).GroupNumber, 3);
    // A master's opcode wins over the global one of the same name.
    EXPECT_EQ(t.group(4).ExtendedParameters.simplified(), "amp_veltrack=10 ampeg_release=3");
    EXPECT_FALSE(t.first.in.GlobalAdditionals.contains("master", Qt::CaseInsensitive));
    EXPECT_FALSE(t.first.in.KeinSpeichernDaUnsupportedParams);
    EXPECT_FALSE(t.saved.contains("<master>"));
    t.expectSameMeaning();
}

TEST(SfzMeaning, OpcodesBeforeTheFirstHeaderStayThere)
{
    Trip t("// a library's own header\n"
           "//<master>\n"
           "fil_type=lpf_1p cutoff=20000\n"
           "<control> default_path=Samples/\n"
           "<group> ampeg_attack=0.1\n"
           "<region> sample=a.wav lokey=36 hikey=40 pitch_keycenter=38\n"
           "<region> sample=b.wav lokey=41 hikey=45 pitch_keycenter=43\n"
           "<curve> curve_index=7 v000=0 v127=1\n"
           "<effect> type=reverb\n");
    EXPECT_EQ(t.first.in.GlobalAdditionals.simplified(), "fil_type=lpf_1p cutoff=20000");
    const qsizetype loose = t.saved.indexOf("fil_type=lpf_1p\ncutoff=20000\n");
    ASSERT_GE(loose, 0) << (t.saved).toStdString();
    EXPECT_LT(loose, t.saved.indexOf("<control>")) << (t.saved).toStdString();
    EXPECT_GT(t.saved.indexOf("<curve>"), t.saved.lastIndexOf("<region>")) << (t.saved).toStdString();
    EXPECT_EQ(t.second.in.GlobalAdditionals.simplified(), t.first.in.GlobalAdditionals.simplified());
    // Blanks behind an "=" inside a value stay as they were.
    Trip blanks("label=a=  b\n<region> sample=a.wav lokey=36 hikey=40 pitch_keycenter=38\n<curve> x=a=  b\n");
    EXPECT_EQ(blanks.second.in.GlobalAdditionals, blanks.first.in.GlobalAdditionals);
    EXPECT_EQ(keptTexts(blanks.second.in), keptTexts(blanks.first.in));
    t.expectSameMeaning();
    // The live preview shows the same text.
    EXPECT_EQ(SFZTextOnly(t.first.in, t.prefs, t.dir.filePath("Saved.sfz"), -1), t.saved);
}

TEST(SfzMeaning, SectionsOfOtherNamesStayWhereTheyStood)
{
    const char* const fixtures[] = {
        // As libraries write curves: right behind <control>, a value a line.
        "<control> default_path=Samples/\n"
        "<curve> curve_index=11\nv000=0\nv032=0\nv064=0.5\nv127=1\n"
        "<curve> curve_index=12\nv000=1\nv127=0\n"
        "<group> amp_velcurve_1=0\n<region> sample=a.wav key=60 amplitude_curvecc1=11\n",
        // Effects between and behind the groups.
        "<group> effect1=50\n<region> sample=a.wav key=60\n"
        "<effect> bus=fx1 type=lofi bitred=90\n"
        "<group>\n<region> sample=b.wav key=62\n"
        "<effect>\ntype=apan\napan_depth=20\n",
        // In front of everything, and a value of two words.
        "<midi> set_cc7=100 label_cc7=Main Volume\n<control> default_path=Samples/\n"
        "<group>\n<region> sample=a.wav key=60\n",
        // Embedded data: its lines, comment marks and "=" as they stand.
        "<sample> name=tone.wav base64data=\nUklGRiQAAABXQVZFZm10IBAAAAABAAEARKwAAIhYAQACABAA\n"
        "ZGF0YQAAAAA=//8A/*8=\n  ////+/8=\n"
        "<group>\n<region> sample=tone.wav key=60\n",
        // A name of its own between two regions of one group.
        "<group>\n<region> sample=a.wav key=60\n<foo_bar> x=1 y=2\n<region> sample=b.wav key=62\n",
    };
    for (const char* fixture : fixtures) {
        Trip t(fixture);
        EXPECT_EQ(otherSectionsOf(t.saved), otherSectionsOf(t.original)) << t.saved.toStdString();
        EXPECT_FALSE(t.first.in.KeinSpeichernDaUnsupportedParams) << fixture;
        EXPECT_TRUE(t.first.host.originalSfzShown.isEmpty()) << fixture;
        EXPECT_EQ(keptTexts(t.second.in), keptTexts(t.first.in)) << fixture;
        // Saved again, the text stays the same.
        EXPECT_EQ(SFZTextOnly(t.second.in, t.prefs, t.dir.filePath("Saved.sfz"), -1), t.saved) << fixture;
        t.expectSameMeaning();
    }
}

TEST(SfzMeaning, KeptSectionsStayInPlaceWhenGroupsGo)
{
    const char* const threeGroups = "<group>\n<region> sample=a.wav key=60\n<curve> curve_index=1\n"
                                    "<group>\n<region> sample=b.wav key=62\n<effect> type=x\n"
                                    "<group>\n<region> sample=c.wav key=64\n";
    const char* const emptyMiddle = "<group>\n<region> sample=a.wav key=60\n<curve> curve_index=1\n"
                                    "<group>\n<effect> type=x\n<group>\n<region> sample=c.wav key=64\n";
    struct Case {
        const char* what;
        const char* text;
        std::function<void(Instrument&)> remove;
        QStringList expected;
    };
    const Case cases[] = {
        {"with its zones", threeGroups, [](Instrument& in) { DeleteGroupWithZones(in, 1); },
         {"1 groups, 1 regions: <curve> curve_index=1", "1 groups, 1 regions: <effect> type=x"}},
        {"its zones moved", threeGroups, [](Instrument& in) { MoveZonesAndDeleteGroup(in, 0, 2); },
         {"0 groups, 0 regions: <curve> curve_index=1", "1 groups, 1 regions: <effect> type=x"}},
        {"unused", emptyMiddle, [](Instrument& in) { in.BereinigeUngenutzteGruppen(); },
         {"1 groups, 1 regions: <curve> curve_index=1", "1 groups, 1 regions: <effect> type=x"}},
        {"empty and shown", emptyMiddle,
         [](Instrument& in) {
             in.SelectedGroup = 1;
             in.ActionDeleteGroup();
         },
         {"1 groups, 1 regions: <curve> curve_index=1", "1 groups, 1 regions: <effect> type=x"}},
    };
    for (const Case& c : cases) {
        ScriptedHost host;
        Instrument in(&host);
        ASSERT_TRUE(OpenSFZText(in, QStringLiteral("/nonexistent/Lib.sfz"), QString::fromUtf8(c.text), Preferences{}));
        ASSERT_EQ(in.mapGroups.size(), 3u) << c.what;
        c.remove(in);
        ASSERT_EQ(in.mapGroups.size(), 2u) << c.what;
        EXPECT_EQ(otherSectionsOf(SFZTextOnly(in, Preferences{}, QString(), -1)), c.expected) << c.what;
    }
}

TEST(SfzMeaning, LoopContinuousIsKept)
{
    Trip t("<group> loop_mode=loop_continuous\n"
           "<region> sample=a.wav lokey=36 hikey=40 pitch_keycenter=38\n"
           "<group>\n"
           "<region> sample=b.wav lokey=41 hikey=45 pitch_keycenter=43 loop_mode=loop_continuous "
           "loop_start=100 loop_end=9000\n"
           "<group> loop_mode=one_shot\n"
           "<region> sample=c.wav lokey=46 hikey=50 pitch_keycenter=48 loop_mode=loop_continuous\n");
    EXPECT_EQ(t.group(0).ExtendedParameters.simplified(), "loop_mode=loop_continuous");
    EXPECT_EQ(t.zone(1).ExtendedParameters.simplified(), "loop_mode=loop_continuous");
    EXPECT_EQ(t.zone(1).loopstart, 100);
    EXPECT_EQ(t.zone(2).ExtendedParameters.simplified(), "loop_mode=loop_continuous");
    EXPECT_TRUE(t.saved.simplified().contains("sample=b.wav key=43 hikey=45 lokey=41 loop_start=100 loop_end=9000 "
                                              "loop_mode=loop_continuous <group>"))
        << t.saved.toStdString();
    // The region's own loop mode wins over its group's one-shot.
    EXPECT_FALSE(t.zone(2, true).OneShot);
    EXPECT_EQ(t.zone(1, true).ExtendedParameters.simplified(), "loop_mode=loop_continuous");
    t.expectSameMeaning();
}

TEST(SfzMeaning, AnExplicitHikeyOfZeroStays)
{
    Trip t("<region> lokey=0 hikey=0 pitch_keycenter=0 sample=x.wav\n"
           "<region> hikey=0 sample=y.wav lokey=0 pitch_keycenter=12\n"
           "<group> hikey=0 lokey=0\n"
           "<region> sample=z.wav pitch_keycenter=5\n");
    for (bool again : {false, true}) {
        for (size_t z = 0; z < 3; ++z) {
            EXPECT_EQ(t.zone(z, again).KeyLow, 0) << z << again;
            EXPECT_EQ(t.zone(z, again).KeyHigh, 0) << z << again;
        }
        EXPECT_EQ(t.zone(1, again).RootKey, 12);
    }
    EXPECT_TRUE(t.saved.contains("sample=x.wav key=0\n")) << (t.saved).toStdString();
}

TEST(SfzMeaning, IncludeAndDefineAreNamedNotGluedIntoValues)
{
    Trip t("<control> default_path=Samples/\n"
           "#define $KEY 60\n"
           "<master> master_label=Drums #include \"Drums/001.sfz\"\n"
           "<group> group_label=Kick #include \"a=b.sfz\" ampeg_release=1\n"
           "<region> sample=a.wav lokey=36 hikey=40 pitch_keycenter=38\n");
    const Instrument& in = t.first.in;
    EXPECT_TRUE(in.OriginalSFZFileText.startsWith(
        "This file uses #include, which is not expanded: regions in included files are not loaded.\r\n"))
        << (in.OriginalSFZFileText).toStdString();
    EXPECT_FALSE(in.OriginalSFZFileText.contains("Unsupported opcodes"));
    ASSERT_EQ(t.first.host.originalSfzShown.size(), 1);
    EXPECT_TRUE(in.KeinSpeichernDaUnsupportedParams);
    EXPECT_EQ(t.group(0).ExtendedParameters.simplified(), "master_label=Drums group_label=Kick ampeg_release=1");
    EXPECT_TRUE(in.GlobalAdditionals.isEmpty()) << (in.GlobalAdditionals).toStdString();
    // The #define line stays, in front of every region; an #include, whose
    // regions are not loaded, does not.
    EXPECT_TRUE(t.saved.contains("\n#define $KEY 60\n")) << (t.saved).toStdString();
    EXPECT_LT(t.saved.indexOf("#define"), t.saved.indexOf("<group>")) << (t.saved).toStdString();
    EXPECT_FALSE(t.saved.contains("#include")) << (t.saved).toStdString();

    // A file of directives and nothing else says why nothing loaded.
    ScriptedHost host;
    Instrument only(&host);
    EXPECT_FALSE(OpenSFZText(only, "/x/Main.sfz", "#include \"Piano/one.sfz\"\n", t.prefs));
    ASSERT_EQ(host.messageExplanations.size(), 1);
    EXPECT_TRUE(host.messageExplanations.first().startsWith("This file uses #include"));
}

TEST(SfzMeaning, AGlobalOrMasterSampleIsTheRegionsDefault)
{
    Trip t("<global> sample=a.wav\n"
           "<region> lokey=1 hikey=3 pitch_keycenter=2\n"
           "<region> lokey=5 hikey=9 pitch_keycenter=7\n"
           "<master> sample=m.wav\n"
           "<group>\n"
           "<region> lokey=10 hikey=12 pitch_keycenter=11\n"
           "<group> sample=g.wav\n"
           "<region> lokey=13 hikey=15 pitch_keycenter=14\n"
           "<region> lokey=16 hikey=18 pitch_keycenter=17 sample=r.wav\n");
    const char* names[] = {"a.wav", "a.wav", "m.wav", "g.wav", "r.wav"};
    for (bool again : {false, true})
        for (size_t z = 0; z < 5; ++z)
            EXPECT_EQ(t.zone(z, again).Samplename, names[z]) << z << again;
    for (size_t g = 0; g < t.first.in.mapGroups.size(); ++g)
        EXPECT_FALSE(t.group(g).ExtendedParameters.contains("sample")) << g;
    EXPECT_EQ(t.saved.count("<region>"), 5);
    t.expectSameMeaning();

    // Joined to default_path and with "/" for "\\", as a region's own line.
    Trip folder("<control> default_path=Samples\\\n"
                "<global> sample=Pads\\a.wav\n"
                "<region> lokey=1 hikey=3 pitch_keycenter=2\n"
                "<group> sample=Pads\\g.wav\n"
                "<region> lokey=5 hikey=9 pitch_keycenter=7\n");
    for (bool again : {false, true}) {
        EXPECT_EQ((again ? folder.second : folder.first).in.GetCompleteSamplePath(0),
                  folder.dir.filePath("Samples/Pads/a.wav"));
        EXPECT_EQ((again ? folder.second : folder.first).in.GetCompleteSamplePath(1),
                  folder.dir.filePath("Samples/Pads/g.wav"));
    }
    folder.expectSameMeaning();
}

TEST(SfzMeaning, GeneratorsAreNoFiles)
{
    Trip t("<control> default_path=Synth/\n"
           "<region> sample=*sine lokey=36 hikey=40 pitch_keycenter=38\n"
           "<region> sample=pad.wav lokey=41 hikey=45 pitch_keycenter=43\n"
           "<region> sample=*noise lokey=46 hikey=50 pitch_keycenter=48\n");
    const Instrument& in = t.first.in;
    EXPECT_EQ(t.zone(0).Samplename, "*sine");
    EXPECT_EQ(in.GetCompleteSamplePath(0), "*sine");
    EXPECT_EQ(in.CheckIfFilesExist(true), 1); // pad.wav only
    ASSERT_EQ(t.first.host.missingFilesShown.size(), 1);
    EXPECT_EQ(t.first.host.missingFilesShown.first().size(), 1);
    EXPECT_TRUE(t.saved.contains("sample=*sine ")) << (t.saved).toStdString();
    EXPECT_TRUE(t.saved.contains("sample=*noise ")) << (t.saved).toStdString();
    EXPECT_FALSE(t.saved.contains("/*")) << (t.saved).toStdString();
    EXPECT_TRUE(t.first.host.messages.isEmpty()) << t.first.host.messages.join('\n').toStdString();
    EXPECT_TRUE(t.first.host.questions.isEmpty());
    EXPECT_EQ(t.zone(0, true).Samplename, "*sine");
    EXPECT_EQ(t.zone(2, true).Samplename, "*noise");
    t.expectSameMeaning();

    // "/*" inside a value starts a comment, as at a word's start; a
    // backslash in front of the star keeps it in the name.
    const QString normalised =
        normaliseSfz("<region> sample=Synth/*sine key=60\n<region> sample=b.wav key=62 /* two\nlines */ "
                     "tune=5\n// */\n<region> sample=Synth\\*sine\n")
            .text;
    EXPECT_EQ(normalised, "\r\n<region>\r\nsample=Synth\r\ntune=5\r\n<region>\r\nsample=Synth\\*sine\r\n");
}

// Each reader given a pipe where it looks for a file: a reader that opened
// it would wait for a writer, so each runs with a time limit and fails
// instead of hanging the test.
TEST(SfzMeaning, SpecialFilesAreNotOpened)
{
    QTemporaryDir dir;
    const auto pipeAt = [&dir](const char* name) {
        const QString path = dir.filePath(name);
        EXPECT_EQ(system(("mkfifo '" + path + "'").toUtf8().constData()), 0);
        return path;
    };
    const auto inTime = [](const QString& pipe, auto&& read) {
        const auto done = withinTime(QFile::encodeName(pipe), read);
        EXPECT_TRUE(done) << "waited on the pipe " << pipe.toStdString();
        return done.value_or(decltype(read())());
    };
    const QString fifo = pipeAt("x.sfz");
    ScriptedHost host;
    Instrument in(&host);
    in.setInstrumentName("kept");
    EXPECT_FALSE(inTime(fifo, [&] { return OpenSFZFile(in, fifo, Preferences{}); }));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages.first(), "The file \"x.sfz\" could not be read.");
    EXPECT_EQ(in.instrumentName(), "kept");

    const QString exsFifo = pipeAt("x.exs");
    inTime(exsFifo, [&] { return exs::OpenEXSFileEndian(in, exsFifo); });
    ASSERT_EQ(host.messages.size(), 2);
    EXPECT_EQ(host.messages.last(), "The file \"x.exs\" could not be read.");
    EXPECT_EQ(in.instrumentName(), "kept");

    const QString wavFifo = pipeAt("x.wav");
    EXPECT_EQ(inTime(wavFifo, [&] { return GetRootKeyFromFolderitem(wavFifo); }), -1);
    EXPECT_FALSE(inTime(wavFifo, [&] { return CheckObEsSMPLAbschnittGibt(wavFifo); }));
    EXPECT_EQ(inTime(wavFifo, [&] { return AddSMPLDummyHeaderToFile(wavFifo); }), WavWriteResult::NoFile);
    EXPECT_EQ(inTime(wavFifo, [&] { return WAVHeaderRichtigeReihenfolgeBringen(wavFifo, false); }),
              WavWriteResult::NoFile);

    // Save with samples copies regular files only.
    in.ZoneSamples.push_back({});
    in.ZoneSamples.back().pathtosample = dir.path() + '/';
    in.ZoneSamples.back().Samplename = "x.wav";
    EXPECT_FALSE(inTime(wavFifo, [&] { return CheckSamplesForCollecting(in, host); }));
}

// A pipe put at the path after the open looked at it is never opened: the
// open would wait for a writer.
TEST(SfzMeaning, APipeSwappedInBeforeTheOpenIsNotOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.sfz");
    Trip::write(path, "<region> sample=a.wav\n");
    ScriptedHost host;
    Instrument in(&host);
    in.setInstrumentName("kept");
    {
        const ActBeforeOpen swap([&path](const QByteArray&) {
            QFile::remove(path);
            ASSERT_EQ(system(("mkfifo '" + path + "'").toUtf8().constData()), 0);
        });
        const std::optional<bool> opened =
            withinTime(QFile::encodeName(path), [&] { return OpenSFZFile(in, path, Preferences{}); });
        ASSERT_TRUE(opened) << "the open waited on the pipe";
        EXPECT_FALSE(*opened);
    }
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages.first(), "The file \"x.sfz\" could not be read.");
    EXPECT_EQ(in.instrumentName(), "kept");
}

TEST(SfzMeaning, GeneratorZonesInExports)
{
    QTemporaryDir dir;
    ScriptedHost host;
    Instrument in(&host);
    in.mapGroups.push_back(Instrument::defaultGroup());
    const QString sample = dir.filePath("pad.wav");
    Trip::write(sample, "RIFF");
    for (const char* name : {"*sine", "pad.wav", "*saw"}) {
        mp_Zones z;
        z.pathtosample = dir.path() + '/';
        z.Samplename = name;
        z.KeyHigh = z.VeloHigh = 127;
        in.ZoneSamples.push_back(z);
    }
    // A file named like a generator is a file.
    Trip::write(dir.filePath("*pad.wav"), "RIFF");
    in.LegeNeueZoneAn(dir.path() + '/', "*pad.wav", 60, 0, 127, false);
    const QString preset = SaveDSPRESETFile(in, Preferences{}, dir.filePath("out.dspreset"), -1);
    EXPECT_EQ(preset.count("<sample "), 2) << (preset).toStdString();
    EXPECT_TRUE(preset.contains("path=\"*pad.wav\"")) << (preset).toStdString();
    // The files alone are named for the velocity curve players draw otherwise.
    EXPECT_EQ(host.messages, QStringList({"2 zone(s) were left out of the DecentSampler preset.",
                                          "2 zone(s) sound otherwise in the DecentSampler preset than an SFZ player "
                                          "sounds them, together with the others."}));

    // Save with samples copies the file and leaves the generators as they are.
    host.messages.clear();
    EXPECT_EQ(SaveSFZWithSamples(in, Preferences{}, host, dir.filePath("Kit.sfz")), SaveWithSamplesResult::Saved)
        << host.messages.join('\n').toStdString();
    EXPECT_EQ(in.ZoneSamples[0].Samplename, "*sine");
    EXPECT_EQ(in.ZoneSamples[2].Samplename, "*saw");
    EXPECT_TRUE(QFile::exists(dir.filePath("Kit Samples/pad.wav")));
    EXPECT_TRUE(QFile::exists(dir.filePath("Kit Samples/*pad.wav")));
    EXPECT_EQ(in.GetCompleteSamplePath(3), dir.filePath("Kit Samples/*pad.wav"));
    QFile saved(dir.filePath("Kit.sfz"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("sample=*sine"));
    EXPECT_TRUE(text.contains("sample=.\\*pad.wav")) << text.toStdString();
}

// A region no note plays (a pedal noise a controller starts) is left out of
// a DecentSampler preset, which would play it on its keys, and named.
TEST(SfzMeaning, ZonesNoNotePlaysInExports)
{
    Trip t("<region> sample=a.wav key=60\n<group> lokey=-1 hikey=-1 on_locc64=126\n<region> sample=down.wav\n"
           "<region> sample=up.wav key=-1");
    t.expectSameMeaning();
    ScriptedHost& host = t.first.host;
    host.messages.clear();
    const QString preset = SaveDSPRESETFile(t.first.in, Preferences{}, t.dir.filePath("out.dspreset"), -1);
    EXPECT_EQ(preset.count("<sample "), 1) << preset.toStdString();
    EXPECT_TRUE(preset.contains("a.wav")) << preset.toStdString();
    EXPECT_EQ(host.messages, QStringList({"2 zone(s) that no note plays were left out of the DecentSampler preset.",
                                          "1 zone(s) sound otherwise in the DecentSampler preset than an SFZ player "
                                          "sounds them, together with the others."}));
}

TEST(SfzMeaning, ARestatedInheritedOpcodeGoesWhole)
{
    Trip t("<global> ampeg_release=0hivel= label_cc1=Mod Wheel\n"
           "<group> ampeg_release=2 label_cc1=Wheel\n"
           "<region> sample=a.wav lokey=36 hikey=40 pitch_keycenter=38\n");
    EXPECT_EQ(t.group(0).ExtendedParameters.simplified(), "ampeg_release=2 label_cc1=Wheel");
    EXPECT_EQ(t.group(0, true).ExtendedParameters.simplified(), "ampeg_release=2 label_cc1=Wheel");
    t.expectSameMeaning();
}

TEST(SfzMeaning, KeysInAGroupsTextDoNotOverrideTheRegions)
{
    // Inherited keys are the regions' defaults; a region's own key line
    // replaces them, as it does under <global>.
    Trip t("<global> lokey=37 hikey=38 pitch_keycenter=50\n"
           "<group>\n"
           "<region> sample=a.wav key=60\n"
           "<region> sample=b.wav key=62 lokey=61\n");
    for (bool again : {false, true}) {
        EXPECT_EQ(t.zone(0, again).KeyLow, 60) << again;
        EXPECT_EQ(t.zone(0, again).KeyHigh, 60) << again;
        EXPECT_EQ(t.zone(1, again).KeyLow, 61) << again;
        EXPECT_EQ(t.zone(1, again).KeyHigh, 62) << again;
        EXPECT_EQ(t.zone(1, again).RootKey, 62) << again;
    }
    EXPECT_TRUE(t.saved.contains("sample=a.wav key=60\n")) << t.saved.toStdString();
    EXPECT_FALSE(t.saved.contains("lokey=37")) << t.saved.toStdString();
    t.expectSameMeaning();
}

TEST(SfzMeaning, AValueEndingInEqualsKeepsTheNextOpcodeApart)
{
    Trip t("<region> sample=a.wav=// a comment glued to the value\n"
           "lokey=36 hikey=40 pitch_keycenter=38\n");
    EXPECT_EQ(t.zone(0).Samplename, "a.wav=");
    EXPECT_EQ(t.zone(0, true).Samplename, "a.wav=");
    EXPECT_EQ(t.zone(0, true).RootKey, 38);

    Trip named("<group> // Soft  =  loud\n<region> sample=a.wav lokey=36 hikey=40 pitch_keycenter=38\n");
    EXPECT_EQ(named.group(0).Name, "Soft = loud");
    EXPECT_EQ(named.group(0, true).Name, "Soft = loud");

    Trip blank("<region> sample=Pi=  G3.wav lokey=36 hikey=40 pitch_keycenter=38\n");
    EXPECT_EQ(blank.zone(0).Samplename, "Pi=  G3.wav");
    EXPECT_EQ(blank.zone(0, true).Samplename, "Pi=  G3.wav");
}

TEST(SfzMeaning, ANameBeginningWithABlankKeepsItsFolder)
{
    Trip t("<control> default_path=Samples/\n"
           "<region> sample=Sus/ soft.wav lokey=36 hikey=40 pitch_keycenter=38\n");
    EXPECT_EQ(t.first.in.GetCompleteSamplePath(0), t.dir.filePath("Samples/Sus/ soft.wav"));
    EXPECT_EQ(t.second.in.GetCompleteSamplePath(0), t.dir.filePath("Samples/Sus/ soft.wav"));

    // A name ending in "/" keeps it: the region is still written.
    Trip folder("<region> sample=Sus/ lokey=36 hikey=40 pitch_keycenter=38\n");
    EXPECT_EQ(folder.second.in.ZoneSamples.size(), 1u);
    EXPECT_EQ(folder.second.in.GetCompleteSamplePath(0), folder.dir.filePath("Sus/"));
}

TEST(SfzMeaning, AnEmptyValueInExtraTextEndsItsLine)
{
    Trip t("<global> amp_velcurve_1=\n"
           "<group>\namp_velcurve_1=\nampeg_release=1\n"
           "<region> sample=a.wav lokey=36 hikey=40 pitch_keycenter=38\nlabel_cc1=\nlabel_cc2=Two\n");
    EXPECT_EQ(t.zone(0).ExtendedParameters.simplified(), "label_cc1= label_cc2=Two");
    EXPECT_EQ(t.zone(0, true).ExtendedParameters.simplified(), "label_cc1= label_cc2=Two");
    Side third;
    const QString again = SFZTextOnly(t.second.in, t.prefs, t.dir.filePath("Saved.sfz"), -1);
    ASSERT_TRUE(OpenSFZText(third.in, t.dir.filePath("Saved.sfz"), again, t.prefs));
    EXPECT_EQ(third.in.mapGroups[0].ExtendedParameters.simplified(),
              t.group(0, true).ExtendedParameters.simplified());
    EXPECT_EQ(SFZTextOnly(third.in, t.prefs, t.dir.filePath("Saved.sfz"), -1), again);
}

TEST(SfzMeaning, AnItemWithoutANameIsPassedOver)
{
    // "=0" on a line of its own is no opcode: players pass it over, and so
    // does the open; the save does not bring it back.
    Trip t("<group>\nhivel=100 cutoff=500\n=0\n"
           "<region> sample=a.wav lokey=36 hikey=40 pitch_keycenter=38\nx=1\n  =2\n");
    EXPECT_EQ(t.group(0).ExtendedParameters.simplified(), "cutoff=500");
    EXPECT_EQ(t.group(0, true).ExtendedParameters.simplified(), "cutoff=500");
    EXPECT_EQ(t.zone(0, true).ExtendedParameters.simplified(), "x=1");
}

TEST(SfzMeaning, ARemovedLastItemLeavesOneBlankOnSave)
{
    Trip t("<group> amp_veltrack=8 default_path=a\\\ndefault_path=b\n"
           "<region> sample=a.wav lokey=36 hikey=40 pitch_keycenter=38\n");
    EXPECT_EQ(t.group(0).ExtendedParameters, " amp_veltrack=8 \r\n default_path=b");
    EXPECT_TRUE(t.saved.contains("\namp_veltrack=8\ndefault_path=b\n")) << t.saved.toStdString();
}

TEST(SfzMeaning, NoDoubleSlashIsWritten)
{
    // "//" would start a comment on the next open.
    Trip t("<control> default_path=Pads/\n<region> sample=/ soft.wav lokey=36 hikey=40 pitch_keycenter=38\n");
    for (const QString& line : t.saved.split('\n')) {
        if (line.contains("sample=") || line.contains("default_path=")) {
            EXPECT_FALSE(line.contains("//")) << line.toStdString();
        }
    }
    ASSERT_EQ(t.second.in.ZoneSamples.size(), 1u);
    EXPECT_EQ(QDir::cleanPath(t.second.in.GetCompleteSamplePath(0)), t.dir.filePath("Pads/ soft.wav"));
}

TEST(SfzMeaning, ExtraTextReadsBackAsItWas)
{
    // Tabs behind an "=" inside a value, which players keep in it, and a
    // no-break space, which is no blank to a reader.
    Trip t("<region> sample=a.wav lokey=36 hikey=40 pitch_keycenter=38 label=a=\t\tb x=a\xc2\xa0y=1\n");
    EXPECT_EQ(t.zone(0).ExtendedParameters, QString::fromUtf8(" label=a=\t\tb x=a\xc2\xa0y=1"));
    EXPECT_EQ(t.zone(0, true).ExtendedParameters, t.zone(0).ExtendedParameters);
    Side third;
    const QString again = SFZTextOnly(t.second.in, t.prefs, t.dir.filePath("Saved.sfz"), -1);
    ASSERT_TRUE(OpenSFZText(third.in, t.dir.filePath("Saved.sfz"), again, t.prefs));
    EXPECT_EQ(third.in.ZoneSamples[0].ExtendedParameters, t.zone(0).ExtendedParameters);
}

TEST(SfzMeaning, AnEmptySwLastIsNoKeySwitch)
{
    // Found by fuzzing: an empty sw_last became sw_last=0 (a key switch on the
    // lowest note), and repeated empty ones went one per save.
    Trip t("<global>sw_last=\rsw_last=\rsw_last=\rsw_last=\nsw_last=<region>sample=a.wav<Group>sw_last=");
    ASSERT_EQ(t.second.in.mapGroups.size(), 2u);
    for (const mp_Groups& g : t.second.in.mapGroups)
        EXPECT_EQ(g.sw_last_notenr, -1);
    EXPECT_FALSE(t.saved.contains("sw_last=0")) << t.saved.toStdString();
    EXPECT_EQ(t.group(1, true).ExtendedParameters.simplified(), t.group(1).ExtendedParameters.simplified());
    const QString again = SFZTextOnly(t.second.in, t.prefs, t.dir.filePath("Saved.sfz"), -1);
    Side third;
    ASSERT_TRUE(OpenSFZText(third.in, t.dir.filePath("Saved.sfz"), again, t.prefs));
    EXPECT_EQ(SFZTextOnly(third.in, t.prefs, t.dir.filePath("Saved.sfz"), -1), again);
}
