// How sample paths are written, the path question, the text-only run and
// writing the file.
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"

#include "QtPrint.h"
#include "ScriptedHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

mp_Zones zone(const QString& folder, const QString& name)
{
    mp_Zones z;
    z.pathtosample = folder;
    z.Samplename = name;
    z.RootKey = z.KeyLow = z.KeyHigh = 60;
    z.VeloHigh = 127;
    z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
    return z;
}

// <root>/Instr/piano.sfz is written; the samples lie in <root>/Samples/Piano/,
// reached through the offset path "Piano".
struct PathFixture {
    QTemporaryDir dir;
    QString root = dir.path();
    QString sfz = root + "/Instr/piano.sfz";
    ScriptedHost host;
    Instrument in{&host};
    Preferences prefs;

    explicit PathFixture(bool allPresent)
    {
        QDir().mkpath(root + "/Instr");
        touch(root + "/Samples/Piano/C3.wav");
        touch(root + "/Samples/Piano/Soft/C4.wav");
        in.mapGroups = {Instrument::defaultGroup(), Instrument::defaultGroup()};
        in.mapGroups[0].Name.clear();
        in.mapGroups[1].Name.clear();
        in.setOffsetPath("Piano");
        in.ZoneSamples = {zone(root + "/Samples/", "C3.wav"), zone(root + "/Samples", "Soft/C4.wav")};
        if (!allPresent) {
            in.ZoneSamples.push_back(zone(root + "/Samples/", "Missing.wav"));
            in.ZoneSamples.back().GroupNumber = 1;
        }
    }

    QString save(const QString& target, qint64 group = -1) { return SaveSFZFile(in, prefs, target, group); }
    // The default_path line, or "" when there is no control section.
    static QString control(const QString& text)
    {
        for (const QString& line : text.split(u'\n'))
            if (line.startsWith(QLatin1String("default_path=")))
                return line.mid(13);
        return {};
    }
    static QStringList samples(const QString& text)
    {
        QStringList out;
        for (const QString& line : text.split(u'\n'))
            if (line.startsWith(QLatin1String("<region> sample=")))
                out << line.mid(16).section(u' ', 0, 0);
        return out;
    }
};

const QStringList kCut = {"C3.wav", "Soft/C4.wav", "Missing.wav"};

} // namespace

TEST(SfzWriterPaths, DecisionBranches)
{
    const struct {
        const char* what;
        bool allPresent;
        const char* remembered;
        int pressed; // -2: no question expected
        const char* offset;
        const char* defaultPath;
        const char* rememberedAfter;
    } cases[] = {
        {"all found", true, "", -2, "Piano", "../Samples/Piano/", ""},
        {"all found, answer remembered", true, "ActionButton", -2, "Piano", "../Samples/Piano/", "ActionButton"},
        {"missing, keep remembered", false, "ActionButton", -2, "Piano", "Piano/", "ActionButton"},
        {"missing, keep remembered in other case", false, "actionbutton", -2, "Piano", "Piano/", "actionbutton"},
        {"missing, adjust remembered", false, "AlternateActionButton", -2, "Piano", "../Samples/Piano/",
         "AlternateActionButton"},
        {"missing, other answer", false, "whatever", -2, "Piano", "../Samples/Piano/", "whatever"},
        {"missing, keep pressed", false, "", 0, "Piano", "Piano/", "ActionButton"},
        {"missing, adjust pressed", false, "", 1, "Piano", "../Samples/Piano/", "AlternateActionButton"},
        {"missing, dialog closed", false, "", -1, "Piano", "../Samples/Piano/", ""},
    };
    for (const auto& c : cases) {
        PathFixture f(c.allPresent);
        f.in.FrageMerkDirDieAntwort = c.remembered;
        f.in.setOffsetPath(c.offset);
        if (c.pressed != -2)
            f.host.askAnswers = {c.pressed};
        const QString text = f.save(f.sfz);
        EXPECT_EQ(PathFixture::control(text), c.defaultPath) << c.what;
        EXPECT_EQ(f.in.FrageMerkDirDieAntwort, c.rememberedAfter) << c.what;
        EXPECT_EQ(f.host.questions.size(), c.pressed == -2 ? 0 : 1) << c.what;
        EXPECT_EQ(PathFixture::samples(text), kCut.mid(0, c.allPresent ? 2 : 3)) << c.what;
        EXPECT_TRUE(f.host.messages.isEmpty()) << c.what << f.host.messages.join("|").toStdString();
    }
}

TEST(SfzWriterPaths, TheQuestionAndItsAnswer)
{
    PathFixture f(false);
    f.host.askAnswers = {0};
    f.save(f.sfz);
    ASSERT_EQ(f.host.questions.size(), 1);
    EXPECT_EQ(f.host.questions[0], "Sorry, but not all samples could be found in your current file path.");
    EXPECT_EQ(f.host.questionButtons[0], QStringList({"Keep original", "Adjust relatively"}));
    EXPECT_EQ(f.host.questionExplanations[0],
              "You now save the SFZ instrument file different from its original path.\n"
              "Do you want to adjust the file path relatively or do you want to keep the original file path?\n"
              "\nAdjust relatively: \n../Samples/Piano/\n\nKeep original: \nPiano");
    // Remembered: saving elsewhere asks nothing; a cleared instrument asks again.
    f.save(f.root + "/piano2.sfz");
    EXPECT_EQ(f.host.questions.size(), 1);
    f.in.FrageMerkDirDieAntwort.clear();
    f.save(f.sfz);
    EXPECT_EQ(f.host.questions.size(), 2);

    // An empty offset path shows "<none>", and so does an empty relative path.
    PathFixture g(false);
    g.in.setOffsetPath({});
    g.in.ZoneSamples = {zone(g.root + "/Samples/Piano/", "C3.wav"), zone(g.root + "/Samples/Piano/", "Missing.wav")};
    g.save(g.sfz);
    ASSERT_EQ(g.host.questions.size(), 1);
    EXPECT_TRUE(g.host.questionExplanations[0].endsWith("Keep original: \n<none>"));
    g.host.questionExplanations.clear();
    g.in.setOffsetPath("Elsewhere");
    QDir().mkpath(g.root + "/Samples/Piano/Elsewhere");
    g.save(g.root + "/Samples/Piano/Elsewhere/x.sfz");
    ASSERT_EQ(g.host.questionExplanations.size(), 1);
    EXPECT_TRUE(g.host.questionExplanations[0].contains("Adjust relatively: \n<none>\n"));
}

TEST(SfzWriterPaths, NoQuestionWhenThereIsNothingToChoose)
{
    // Samples next to the file, missing ones among them, and no offset path:
    // the relative path is empty like the offset path.
    PathFixture f(false);
    f.in.setOffsetPath({});
    touch(f.root + "/Instr/a.wav");
    f.in.ZoneSamples = {zone(f.root + "/Instr/", "a.wav"), zone(f.root + "/Instr/", "Sub/gone.wav")};
    const QString text = f.save(f.sfz);
    EXPECT_TRUE(f.host.questions.isEmpty());
    EXPECT_FALSE(text.contains("<control>"));
    EXPECT_EQ(PathFixture::samples(text), QStringList({"a.wav", "Sub/gone.wav"}));

    // "Keep original" remembered with an empty offset path: no control section.
    f.in.FrageMerkDirDieAntwort = "ActionButton";
    f.in.ZoneSamples.push_back(zone(f.root + "/Other/", "b.wav"));
    EXPECT_FALSE(f.save(f.sfz).contains("<control>"));
    EXPECT_TRUE(f.host.questions.isEmpty());
}

// Saved where it was opened: the question says so, and comes only where its
// answers write different files.
TEST(SfzWriterPaths, SavedInItsOwnFolderTheQuestionComesOnlyWhereTheAnswersDiffer)
{
    // An offset path set below the file's folder, where the samples are not:
    // both answers write default_path=sub/ and the same sample names.
    PathFixture f(false);
    f.in.OriginalOpenSFZFile = f.sfz;
    touch(f.root + "/Instr/a.wav");
    touch(f.root + "/Instr/b.wav");
    f.in.ZoneSamples = {zone(f.root + "/Instr/", "a.wav"), zone(f.root + "/Instr/", "b.wav")};
    f.in.setOffsetPath("sub");
    const QString text = f.save(f.sfz);
    EXPECT_TRUE(f.host.questions.isEmpty());
    EXPECT_EQ(PathFixture::control(text), "sub/");
    EXPECT_EQ(PathFixture::samples(text), QStringList({"a.wav", "b.wav"}));
    EXPECT_TRUE(f.in.FrageMerkDirDieAntwort.isEmpty()) << "nothing was answered";

    // Samples that lie elsewhere: the answers differ, and the question does
    // not say the file moves.
    PathFixture g(false);
    g.in.OriginalOpenSFZFile = g.sfz;
    g.host.askAnswers = {1};
    g.save(g.sfz);
    ASSERT_EQ(g.host.questionExplanations.size(), 1);
    EXPECT_EQ(g.host.questionExplanations[0],
              "The SFZ instrument file stays in its folder, but not all samples are where the offset path leads.\n"
              "Do you want to adjust the file path relatively or do you want to keep the original file path?\n"
              "\nAdjust relatively: \n../Samples/Piano/\n\nKeep original: \nPiano");
}

TEST(SfzWriterPaths, KeepOriginalKeepsSubFoldersBelowTheOffsetPath)
{
    PathFixture f(false);
    f.in.ZoneSamples = {zone(f.root + "/Samples/", "Sub/c4.wav")};
    f.host.askAnswers = {0};
    const QString text = f.save(f.sfz);
    EXPECT_EQ(PathFixture::control(text), "Piano/");
    EXPECT_EQ(PathFixture::samples(text), QStringList({"Sub/c4.wav"}));
    EXPECT_TRUE(f.host.messages.isEmpty());
    // Adjusting cuts by the common folder, which then holds the sub-folder.
    f.in.FrageMerkDirDieAntwort = "AlternateActionButton";
    const QString adjusted = f.save(f.sfz);
    EXPECT_EQ(PathFixture::control(adjusted), "../Samples/Piano/Sub/");
    EXPECT_EQ(PathFixture::samples(adjusted), QStringList({"c4.wav"}));
}

TEST(SfzWriterPaths, NoTargetFileAndOddTargets)
{
    PathFixture f(false);
    f.in.FrageMerkDirDieAntwort = "ActionButton";
    f.in.ZoneSamples[0].OneShot = true;
    f.in.ZoneSamples[0].ExtendedParameters = "loop_mode=loop_continuous";
    const QString text = f.save({});
    EXPECT_FALSE(text.contains("<control>"));
    EXPECT_EQ(PathFixture::samples(text)[0], f.root + "/Samples/Piano/C3.wav");
    EXPECT_TRUE(f.host.questions.isEmpty());
    EXPECT_EQ(f.in.FrageMerkDirDieAntwort, "ActionButton");
    EXPECT_TRUE(f.in.ZoneSamples[0].OneShot) << "no override without a target";
    EXPECT_TRUE(text.contains("loop_mode=one_shot loop_mode=loop_continuous"));

    // A target whose folder does not exist: no relative path, no common folder.
    PathFixture g(false);
    g.in.setOffsetPath({});
    g.in.ZoneSamples = {zone(g.root + "/Samples/Piano/", "C3.wav"), zone(g.root + "/Samples/Piano/", "Missing.wav")};
    const QString odd = g.save(g.root + "/no/such/folder/x.sfz");
    EXPECT_TRUE(g.host.questions.isEmpty()) << "relative and offset path both empty";
    EXPECT_EQ(PathFixture::samples(odd)[0], g.root + "/Samples/Piano/C3.wav");
}

TEST(SfzWriterPaths, SingleGroupExportLooksAtEveryZone)
{
    PathFixture f(true);
    f.in.ZoneSamples[1].GroupNumber = 1;
    f.in.ZoneSamples.push_back(zone(f.root + "/Samples/", "C3.wav"));
    f.in.ZoneSamples.back().pathtosample = f.root + "/Other/";
    touch(f.root + "/Other/Piano/C3.wav");
    const QString text = f.save(f.sfz, 1);
    EXPECT_EQ(PathFixture::control(text), "../");
    EXPECT_EQ(PathFixture::samples(text), QStringList({"Samples/Piano/Soft/C4.wav"}));
}

TEST(SfzWriterPaths, TextOnlyRunAsksNothingAndChangesNothing)
{
    PathFixture f(false);
    mp_Zones& z = f.in.ZoneSamples[0];
    z.OneShot = z.ConstantPitch = true;
    z.ExtendedParameters = "LoopMode=one_shot";
    f.in.mapGroups[0].TriggerOnRelease = true;
    f.in.mapGroups[0].ExtendedParameters = "pitch_keytrack=50 trigger=attack";
    f.in.ZoneSamples[1].ExtendedParameters = "x=1";
    f.in.ZoneSamples[1].Samplename = "Soft/C4.wav "; // a path-error in a save
    f.in.ZoneSamples.push_back(zone(f.root + "/Samples/", "lost.wav"));
    f.in.ZoneSamples.back().GroupNumber = 7; // reported in a save
    f.in.OriginalOpenSFZFile = f.sfz;
    const Instrument before = f.in;

    const QString text = ErzeugeSFZFile(f.in, f.prefs);
    EXPECT_TRUE(f.host.questions.isEmpty());
    EXPECT_TRUE(f.host.messages.isEmpty());
    EXPECT_TRUE(f.in.FrageMerkDirDieAntwort.isEmpty());
    EXPECT_TRUE(f.in.ZoneSamples[0].OneShot && f.in.ZoneSamples[0].ConstantPitch);
    EXPECT_TRUE(f.in.mapGroups[0].TriggerOnRelease);
    EXPECT_EQ(f.in.ZoneSamples.size(), before.ZoneSamples.size());

    // What it shows is what the save writes once "Adjust relatively" is chosen.
    EXPECT_EQ(PathFixture::control(text), "../Samples/Piano/");
    // The region's own text overrides its one-shot, the group's its release
    // trigger; the group's tracking does not reach the region's constant pitch.
    EXPECT_FALSE(text.contains("loop_mode=one_shot") || text.contains("trigger=release")) << text.toStdString();
    EXPECT_TRUE(text.contains("pitch_keytrack=0")) << text.toStdString();
    f.host.askAnswers = {1};
    EXPECT_EQ(f.save(f.sfz), text);
    EXPECT_EQ(f.host.questions.size(), 1);
    EXPECT_EQ(f.host.messages.size(), 3) << "path error, lost zone, a name that does not read back";
    EXPECT_FALSE(f.in.ZoneSamples[0].OneShot) << "a save overrides in the model what its text overrides";
    EXPECT_TRUE(f.in.ZoneSamples[0].ConstantPitch) << "the group's tracking leaves the region's";
    EXPECT_FALSE(f.in.mapGroups[0].TriggerOnRelease);

    // A remembered answer is followed.
    f.in.FrageMerkDirDieAntwort = "ActionButton";
    EXPECT_EQ(PathFixture::control(ErzeugeSFZFile(f.in, f.prefs)), "Piano/");
    // No file opened: the complete paths, no control section.
    f.in.OriginalOpenSFZFile.clear();
    EXPECT_FALSE(ErzeugeSFZFile(f.in, f.prefs).contains("<control>"));
    EXPECT_EQ(f.host.questions.size(), 1);
}

// Every save, a group export too, warns once about the names it writes that
// will not read back, and writes them all the same; a name that reads back
// opens as itself.
TEST(SfzWriterPaths, ASaveWarnsOnceAboutNamesThatWillNotReadBack)
{
    PathFixture f(true);
    for (const char* name : {"a b=c.wav", "x <group> y.wav", "C#4 =5.wav", "fine name.wav"})
        touch(f.root + "/Samples/Piano/" + QLatin1String(name));
    auto add = [&f](const char* name, qint64 group) {
        f.in.ZoneSamples.push_back(zone(f.root + "/Samples/", QLatin1String(name)));
        f.in.ZoneSamples.back().GroupNumber = group;
    };
    add("a b=c.wav", 0);
    add("a b=c.wav", 0); // one file, named once
    add("fine name.wav", 0);
    add("*sine", 0);
    add("x <group> y.wav", 1);
    add("C#4 =5.wav", 1);

    const QString text = f.save(f.sfz);
    ASSERT_EQ(f.host.messages.size(), 1) << f.host.messages.join("|").toStdString();
    EXPECT_TRUE(f.host.messages[0].contains("cannot be written so that the SFZ file reads them back"));
    // Then what the zones read back as: the rest of a name as an opcode, a
    // group gained, a region without its key, a zone in another group.
    EXPECT_EQ(f.host.messageExplanations[0],
              "\"a b=c.wav\" (would read back from an SFZ file as \"a\")\n"
              "\"x <group> y.wav\" (would read back from an SFZ file as \"x\")\n"
              "2 group(s), reads back as 3\n"
              "zone 2 (a b=c.wav) in group 1: extra text \"\", reads back as \"b=c.wav\"\n"
              "zone 3 (a b=c.wav) in group 1: extra text \"\", reads back as \"b=c.wav\"\n"
              "zone 6 (x <group> y.wav) in group 2: low key 60, reads back as 0\n"
              "zone 6 (x <group> y.wav) in group 2: high key 60, reads back as 127\n"
              "zone 7 (C#4 =5.wav) in group 2: in group 2, reads back as the text's group 3 (Group 3 LoVel: 0 HiVel: 127)");
    EXPECT_TRUE(text.contains("<region> sample=a b=c.wav key=60")) << "written all the same";

    ScriptedHost readerHost;
    Instrument reopened{&readerHost};
    ASSERT_TRUE(OpenSFZText(reopened, f.sfz, text, f.prefs));
    QStringList names;
    for (const mp_Zones& z : reopened.ZoneSamples)
        names << z.Samplename;
    for (const char* carried : {"C3.wav", "Soft/C4.wav", "fine name.wav", "*sine", "C#4 =5.wav"})
        EXPECT_TRUE(names.contains(QLatin1String(carried))) << carried << names.join("|").toStdString();
    for (const char* lost : {"a b=c.wav", "x <group> y.wav"})
        EXPECT_FALSE(names.contains(QLatin1String(lost))) << lost;

    // A group export names the group's own.
    f.host.messages.clear();
    f.host.messageExplanations.clear();
    f.save(f.root + "/Instr/group.sfz", 0);
    ASSERT_EQ(f.host.messages.size(), 1);
    EXPECT_EQ(f.host.messageExplanations[0], "\"a b=c.wav\" (would read back from an SFZ file as \"a\")\n"
                                             "zone 2 (a b=c.wav) in group 1: extra text \"\", reads back as \"b=c.wav\"\n"
                                             "zone 3 (a b=c.wav) in group 1: extra text \"\", reads back as \"b=c.wav\"");

    // A text-only run shows nothing.
    f.host.messages.clear();
    EXPECT_EQ(SFZTextOnly(f.in, f.prefs, f.sfz, -1), text);
    EXPECT_TRUE(f.host.messages.isEmpty());
}

// A sample file whose name begins with "*" is written so that the next open
// finds that file, not a generator; a generator named so stays one.
TEST(SfzWriterPaths, AFileNamedLikeAGeneratorReadsBackAsThatFile)
{
    const struct {
        const char* sfz;     // below the root
        const char* folder;  // of the files
        const char* defaultPath;
        const char* sample;  // written for *sine.wav
        const char* answer;  // remembered; with one file missing, below the offset path "Piano"
        const char* opened;  // the folder the next open finds them in
    } cases[] = {
        {"Instr/x.sfz", "Instr", "", ".\\*sine.wav", "", "Instr"},
        {"Instr/x.sfz", "Instr/Samples", "Samples/", ".\\*sine.wav", "", "Instr/Samples"},
        {"Instr/x.sfz", "Samples/Piano", "../Samples/Piano/", ".\\*sine.wav", "", "Samples/Piano"},
        {"Instr/x.sfz", "Samples/Piano", "Piano/", ".\\*sine.wav", "ActionButton", "Instr/Piano"},
    };
    for (const auto& c : cases) {
        PathFixture f(true);
        const QString folder = f.root + '/' + QLatin1String(c.folder) + '/';
        touch(folder + "*sine.wav");
        touch(folder + "a.wav");
        touch(folder + "*pad.wav");
        f.in.ZoneSamples.clear();
        f.in.setOffsetPath(*c.answer ? "Piano" : "");
        const QString zoneFolder = *c.answer ? f.root + "/Samples/" : folder;
        f.in.LegeNeueZoneAn(zoneFolder, "*sine.wav", 60, 0, 127, false);
        f.in.LegeNeueZoneAn(zoneFolder, "a.wav", 62, 0, 127, false);
        f.in.ZoneSamples.push_back(zone({}, "*saw"));
        if (*c.answer) {
            f.in.FrageMerkDirDieAntwort = c.answer;
            f.in.LegeNeueZoneAn(zoneFolder, "gone.wav", 64, 0, 127, false);
        }
        f.in.LegeNeueZoneAn(zoneFolder, "*pad.wav", 66, 0, 127, false); // a second "./" value
        ASSERT_FALSE(f.in.isGeneratorZone(0));
        const QString sfz = f.root + '/' + QLatin1String(c.sfz);
        const QString text = f.save(sfz);
        EXPECT_EQ(PathFixture::control(text), c.defaultPath) << c.folder;
        const QStringList samples = PathFixture::samples(text);
        ASSERT_GE(samples.size(), 3) << text.toStdString();
        EXPECT_EQ(samples.mid(0, 3), QStringList({c.sample, "a.wav", "*saw"})) << c.folder;
        EXPECT_EQ(samples.last(), ".\\*pad.wav") << c.folder;
        EXPECT_TRUE(f.host.messages.isEmpty()) << f.host.messages.join("|").toStdString();

        ScriptedHost readerHost;
        Instrument reopened{&readerHost};
        ASSERT_TRUE(OpenSFZText(reopened, sfz, text, f.prefs));
        ASSERT_GE(reopened.ZoneSamples.size(), 3u);
        const QString opened = f.root + '/' + QLatin1String(c.opened) + '/';
        EXPECT_FALSE(reopened.isGeneratorZone(0)) << c.folder;
        EXPECT_EQ(reopened.GetCompleteSamplePath(0), opened + "*sine.wav") << c.folder;
        EXPECT_EQ(reopened.GetCompleteSamplePath(1), opened + "a.wav") << c.folder;
        EXPECT_TRUE(reopened.isGeneratorZone(2));
        // Saved again, the paths stay as they are.
        reopened.FrageMerkDirDieAntwort = c.answer;
        const QString again = SaveSFZFile(reopened, f.prefs, sfz, -1);
        EXPECT_EQ(PathFixture::control(again), c.defaultPath) << c.folder;
        EXPECT_EQ(PathFixture::samples(again), samples) << c.folder;
    }
}

TEST(SfzWriterPaths, ADefaultPathThatWillNotReadBackIsNamed)
{
    QTemporaryDir dir;
    touch(dir.path() + "/Piano key=5 Samples/C3.wav");
    ScriptedHost host;
    Instrument in{&host};
    in.mapGroups = {Instrument::defaultGroup()};
    in.ZoneSamples = {zone(dir.path() + "/Piano key=5 Samples/", "C3.wav")};
    const QString text = SaveSFZFile(in, Preferences{}, dir.path() + "/Piano key=5.sfz", -1);
    EXPECT_EQ(PathFixture::control(text), "Piano key=5 Samples/");
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messageExplanations[0],
              "\"Piano key=5 Samples/\" (would read back from an SFZ file as \"Piano\")");
}

// "../.. /s.wav" climbs one folder and enters the folder ".. ": a save must
// keep naming that file, not the s.wav two folders up.
TEST(SfzWriterPaths, AFolderNamedDotDotBlankIsNoParentStep)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + "/i/.. /s.wav");
    touch(root + "/s.wav");
    QDir().mkpath(root + "/i/sub");
    const QString sfz = root + "/i/sub/x.sfz";
    ScriptedHost host;
    Instrument in{&host};
    ASSERT_TRUE(OpenSFZText(in, sfz, "<region> sample=../.. /s.wav\n", Preferences{}));
    ASSERT_EQ(in.GetCompleteSamplePath(0), root + "/i/.. /s.wav");

    const QString text = SaveSFZFile(in, Preferences{}, sfz, -1);
    EXPECT_EQ(PathFixture::control(text), "../.. /");
    ScriptedHost againHost;
    Instrument again{&againHost};
    ASSERT_TRUE(OpenSFZText(again, sfz, text, Preferences{}));
    EXPECT_EQ(again.GetCompleteSamplePath(0), root + "/i/.. /s.wav") << text.toStdString();
}

TEST(SfzWriterFile, WritesThroughASaveFile)
{
    QTemporaryDir dir;
    ScriptedHost host;
    const QString path = dir.path() + "/x.sfz";
    EXPECT_EQ(WriteSFZFile(path, " \n\t", host), TextFileWrite::NothingToWrite);
    EXPECT_FALSE(QFile::exists(path));

    EXPECT_EQ(WriteSFZFile(path, QString::fromUtf8("<region> sample=Flügel.wav\n"), host), TextFileWrite::Written);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<region> sample=Fl\xc3\xbcgel.wav\n"));
    f.close();

    EXPECT_EQ(WriteSFZFile(path, "  ", host), TextFileWrite::NothingToWrite);
    EXPECT_EQ(QFileInfo(path).size(), 28) << "a blank text leaves the file alone";
    EXPECT_TRUE(host.messages.isEmpty());

    EXPECT_EQ(WriteSFZFile(dir.path() + "/missing/x.sfz", "a=1", host), TextFileWrite::Failed);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0], "The SFZ file could not be written.");
}
