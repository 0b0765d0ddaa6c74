// Values open where players read them: each region's sample below the
// default_path that stands before it, an absolute offset path as the folder
// it names, a group value of <master> or <global> in the group's field. A
// file and its own save open with the same values, and the save's read-back
// warns about none of them.
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"

#include "QtPrint.h"
#include "ScriptedHost.h"
#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Opened {
    ScriptedHost host;
    Instrument in{&host};
};

std::unique_ptr<Opened> open(const QString& path, const QString& text)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    auto o = std::make_unique<Opened>();
    EXPECT_TRUE(OpenSFZText(o->in, path, text, Preferences{})) << text.toStdString();
    return o;
}

QStringList completePaths(const Instrument& in)
{
    QStringList out;
    for (qint64 i = 0; i < static_cast<qint64>(in.ZoneSamples.size()); ++i)
        out << in.GetCompleteSamplePath(i);
    return out;
}

// The group values the group page has fields for, one text a group.
QStringList groupFields(const Instrument& in)
{
    QStringList out;
    for (const mp_Groups& g : in.mapGroups)
        out << QStringLiteral("vel %1-%2 vol %3 pan %4 voices %5 release %6 note %7 cc %8:%9-%10 rand %11-%12 | %13")
                   .arg(g.VeloLow)
                   .arg(g.VeloHigh)
                   .arg(g.Volume)
                   .arg(g.Pan)
                   .arg(g.Voices)
                   .arg(g.TriggerOnRelease ? "on" : "off")
                   .arg(g.sw_last_notenr)
                   .arg(g.sw_controllernr)
                   .arg(g.sw_controllerlow)
                   .arg(g.sw_controllerhigh)
                   .arg(g.lorand, g.hirand, g.ExtendedParameters.simplified());
    return out;
}

// Saves the instrument as File > Save does, into the file it was opened
// from, and opens that text again; messages: what the save showed.
struct SavedAndReopened {
    QString text;
    QStringList messages;
    std::unique_ptr<Opened> again;
};

SavedAndReopened saveAndReopen(Opened& o, const QList<int>& answers = {})
{
    SavedAndReopened out;
    o.host.messages.clear();
    o.host.messageExplanations.clear();
    o.host.askAnswers = answers;
    out.text = SaveSFZFile(o.in, Preferences{}, o.in.OriginalOpenSFZFile, -1);
    for (qsizetype k = 0; k < o.host.messages.size(); ++k)
        out.messages << o.host.messages[k] + u'\n' + o.host.messageExplanations.value(k);
    out.again = open(o.in.OriginalOpenSFZFile, out.text);
    return out;
}

} // namespace

// A default_path applies to the regions behind it, up to the next
// <control>; a region read before it, or under another one, keeps the
// sample players read. Samples missing, as they are here.
TEST(SfzAsPlayersRead, DefaultPathReachesOnlyTheRegionsBehindIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString at = dir.path() + u'/';
    const struct {
        const char* text;
        QStringList complete; // below the instrument's folder, but for an absolute one
    } cases[] = {
        {"<region> sample=a.wav key=60\n<control> default_path=zz/\n<region> sample=b.wav key=62",
         {"a.wav", "zz/b.wav"}},
        {"<region> sample=sub/a.wav key=60\n<control> default_path=zz/\n<region> sample=b.wav key=62",
         {"sub/a.wav", "zz/b.wav"}},
        {"<control> default_path=zz/\n<region> sample=a.wav key=60\n<control>\n<region> sample=b.wav key=62",
         {"zz/a.wav", "b.wav"}},
        {"<control> default_path=A/ <region> sample=a.wav key=60 <control> default_path=B/ "
         "<region> sample=b.wav key=62 <control> default_path=A/ <region> sample=c.wav key=64",
         {"A/a.wav", "B/b.wav", "A/c.wav"}},
        {"<control> default_path=A/ <region> sample=a.wav key=60 <control> default_path=A/sub/ "
         "<region> sample=b.wav key=62",
         {"A/a.wav", "A/sub/b.wav"}},
        // Joined as they stand: a default_path without its "/" is no folder.
        {"<control> default_path=zz <region> sample=a.wav key=60 <region> sample=b.wav key=62",
         {"zza.wav", "zzb.wav"}},
        // A generator is no file: the default_path still belongs to every file.
        {"<region> sample=*sine key=60 <control> default_path=zz/ <region> sample=b.wav key=62",
         {"*sine", "zz/b.wav"}},
        {"<region> sample=a.wav key=60 <control> default_path=/abs/ <region> sample=b.wav key=62",
         {"a.wav", "/abs/b.wav"}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        QStringList expected;
        for (const QString& p : c.complete)
            expected << (p.startsWith(u'/') || p.startsWith(u'*') ? p : at + p);
        auto first = open(file, text);
        EXPECT_EQ(completePaths(first->in), expected) << c.text;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(completePaths(s.again->in), expected) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    }
}

// An offset path typed with a leading "/" names that folder: shown, looked
// for, written, read back and opened again as the same path.
TEST(SfzAsPlayersRead, AbsoluteOffsetPathIsTheFolderItNames)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString samples = dir.filePath(QStringLiteral("elsewhere/samples/"));
    ASSERT_TRUE(QDir().mkpath(samples));
    QFile wav(samples + QStringLiteral("m1.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.close();

    // Missing samples: both answers to the question.
    for (const int answer : {0, 1}) {
        auto o = open(file, QStringLiteral("<region> sample=m1.wav key=60\n"));
        o->in.setOffsetPath(QStringLiteral("/samples/"));
        EXPECT_EQ(o->in.GetCompleteSamplePath(0), "/samples/m1.wav");
        EXPECT_EQ(o->in.CheckIfFilesExist(false), 1);
        SavedAndReopened s = saveAndReopen(*o, {answer});
        EXPECT_EQ(o->host.questions.size(), 1) << answer;
        if (answer == 0) {
            EXPECT_TRUE(s.text.contains("default_path=/samples/")) << s.text.toStdString();
        }
        EXPECT_EQ(completePaths(s.again->in), QStringList{"/samples/m1.wav"}) << answer << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << answer << "\n" << s.text.toStdString();
    }

    // A folder that is there: the sample is found, and the save names it.
    auto o = open(file, QStringLiteral("<region> sample=m1.wav key=60\n"));
    o->in.setOffsetPath(samples);
    EXPECT_EQ(o->in.GetCompleteSamplePath(0), samples + "m1.wav");
    EXPECT_EQ(o->in.CheckIfFilesExist(false), 0);
    SavedAndReopened s = saveAndReopen(*o);
    EXPECT_EQ(o->host.questions.size(), 0);
    EXPECT_EQ(completePaths(s.again->in), QStringList{samples + "m1.wav"}) << s.text.toStdString();
    EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();

    // An absolute default_path opens as that folder, and a relative offset
    // path typed after it hangs below the instrument's folder again.
    o = open(file, QStringLiteral("<control> default_path=") + samples + QStringLiteral("\n<region> sample=m1.wav"));
    EXPECT_EQ(o->in.offsetPath(), samples);
    EXPECT_EQ(o->in.CheckIfFilesExist(false), 0);
    o->in.setOffsetPath(QStringLiteral("elsewhere/samples/"));
    EXPECT_EQ(o->in.GetCompleteSamplePath(0), samples + "m1.wav");
}

// A group value of <master> or <global> goes into the group's field where
// the group does not set it itself (region > group > master > global); the
// rest stays as text.
TEST(SfzAsPlayersRead, MasterAndGlobalValuesFillTheGroupFields)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const char* const plain = "vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc -1:-1--1 rand - | ";
    const struct {
        const char* text;
        QStringList groups;
    } cases[] = {
        {"<master> volume=6\n<group>\n<region> sample=a.wav key=60",
         {"vel 0-127 vol 6 pan 0 voices 0 release off note -1 cc -1:-1--1 rand - | "}},
        {"<global> volume=3\n<group>\n<region> sample=a.wav key=60",
         {"vel 0-127 vol 3 pan 0 voices 0 release off note -1 cc -1:-1--1 rand - | "}},
        {"<global> volume=3\n<master> volume=6\n<group>\n<region> sample=a.wav key=60",
         {"vel 0-127 vol 6 pan 0 voices 0 release off note -1 cc -1:-1--1 rand - | "}},
        {"<master> volume=6 pan=5\n<group> volume=-3\n<region> sample=a.wav key=60 volume=2",
         {"vel 0-127 vol -3 pan 5 voices 0 release off note -1 cc -1:-1--1 rand - | "}},
        // A group made for regions behind a master, without a header.
        {"<master> volume=6\n<region> sample=a.wav key=60",
         {"vel 0-127 vol 6 pan 0 voices 0 release off note -1 cc -1:-1--1 rand - | "}},
        {"<global> lovel=5 hivel=100 polyphony=4 trigger=release lorand=0.25 hirand=0.75\n<group>\n"
         "<region> sample=a.wav key=60",
         {"vel 5-100 vol 0 pan 0 voices 4 release on note -1 cc -1:-1--1 rand 0.25-0.75 | "}},
        // What the group page has no field for stays as text.
        {"<master> volume=6 ampeg_release=1 cutoff=500\n<group>\n<region> sample=a.wav key=60",
         {"vel 0-127 vol 6 pan 0 voices 0 release off note -1 cc -1:-1--1 rand - | ampeg_release=1 cutoff=500"}},
        // A trigger: the master's, or the group's own; one of another
        // opcode beside the group's own still applies, as text.
        {"<master> sw_last=36\n<group>\n<region> sample=a.wav key=60",
         {"vel 0-127 vol 0 pan 0 voices 0 release off note 36 cc -1:-1--1 rand - | "}},
        {"<master> sw_last=36\n<group> sw_last=40\n<region> sample=a.wav key=60",
         {"vel 0-127 vol 0 pan 0 voices 0 release off note 40 cc -1:-1--1 rand - | "}},
        {"<master> locc1=0 hicc1=63\n<group>\n<region> sample=a.wav key=60",
         {"vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc 1:0-63 rand - | "}},
        {"<master> locc1=0 hicc1=63\n<group> sw_last=40\n<region> sample=a.wav key=60",
         {"vel 0-127 vol 0 pan 0 voices 0 release off note 40 cc -1:-1--1 rand - | locc1=0 hicc1=63"}},
        // A new <master> or <global> ends what the one before gave.
        {"<master> volume=6\n<group>\n<region> sample=a.wav key=60\n<master>\n<group>\n<region> sample=b.wav key=62",
         {"vel 0-127 vol 6 pan 0 voices 0 release off note -1 cc -1:-1--1 rand - | ", plain}},
        {"<global> pan=7\n<master> volume=6\n<group>\n<region> sample=a.wav key=60\n<global>\n<group>\n"
         "<region> sample=b.wav key=62",
         {"vel 0-127 vol 6 pan 7 voices 0 release off note -1 cc -1:-1--1 rand - | ", plain}},
    };
    for (const auto& c : cases) {
        auto first = open(file, QString::fromUtf8(c.text));
        EXPECT_EQ(groupFields(first->in), c.groups) << c.text;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(groupFields(s.again->in), c.groups) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    }

    // A value typed into the field takes effect, and the save is silent.
    auto o = open(file, QStringLiteral("<master> volume=6\n<group>\n<region> sample=a.wav key=60\n"));
    o->in.mapGroups[0].Volume = -3;
    SavedAndReopened s = saveAndReopen(*o);
    EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();
    EXPECT_EQ(s.again->in.mapGroups[0].Volume, -3) << s.text.toStdString();
}

namespace {

// Each zone as a player plays it: sample, keys, root key, velocities, one-shot.
QStringList playedZones(const Instrument& in)
{
    QStringList out;
    for (const mp_Zones& z : in.ZoneSamples)
        out << QStringLiteral("%1 %2-%3 r%4 v%5-%6%7")
                   .arg(z.Samplename)
                   .arg(z.KeyLow)
                   .arg(z.KeyHigh)
                   .arg(z.RootKey)
                   .arg(z.VeloLow)
                   .arg(z.VeloHigh)
                   .arg(z.OneShot ? " one-shot" : "");
    return out;
}

} // namespace

// Keys, key offsets and loop modes as players read them through the header
// levels: a later <master> or <global> ends the group before it, the keys
// and a one-shot loop mode of <global> and <master> are the defaults of the
// regions below, a region's key line replaces the keys it inherited, and
// note_offset shifts every key as octave_offset does.
TEST(SfzAsPlayersRead, KeysAndLoopModesThroughTheHeaderLevels)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const struct {
        const char* text;
        QStringList zones;
    } cases[] = {
        {"<group> loop_mode=one_shot\n<region> sample=a.wav key=60\n<master> volume=-3\n<region> sample=b.wav key=62",
         {"a.wav 60-60 r60 v0-127 one-shot", "b.wav 62-62 r62 v0-127"}},
        {"<group> loop_mode=one_shot\n<region> sample=a.wav key=60\n<global>\n<region> sample=b.wav key=62",
         {"a.wav 60-60 r60 v0-127 one-shot", "b.wav 62-62 r62 v0-127"}},
        {"<master> loop_mode=one_shot\n<group>\n<region> sample=a.wav key=60\n<group> loop_mode=no_loop\n"
         "<region> sample=b.wav key=62",
         {"a.wav 60-60 r60 v0-127 one-shot", "b.wav 62-62 r62 v0-127"}},
        {"<global> loopmode=one_shot\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 v0-127 one-shot"}},
        {"<global> loop_mode=one_shot\n<master> loop_mode=loop_continuous\n<group>\n<region> sample=a.wav key=60",
         {"a.wav 60-60 r60 v0-127"}},
        {"<global> loop_mode=no_loop\n<master> loop_mode=one_shot\n<group>\n<region> sample=a.wav key=60",
         {"a.wav 60-60 r60 v0-127 one-shot"}},
        {"<global> lokey=36 hikey=48 pitch_keycenter=40\n<region> sample=a.wav", {"a.wav 36-48 r40 v0-127"}},
        {"<master> lokey=36 hikey=47 pitch_keycenter=41\n<group> lovel=1 hivel=64\n<region> sample=a.wav\n"
         "<group> lovel=65\n<region> sample=b.wav",
         {"a.wav 36-47 r41 v0-127", "b.wav 36-47 r41 v0-127"}},
        {"<global> key=c4\n<group> lokey=55\n<region> sample=a.wav", {"a.wav 55-60 r60 v0-127"}},
        {"<global> key=60\n<master> hikey=64\n<region> sample=a.wav\n<master>\n<region> sample=b.wav",
         {"a.wav 60-64 r60 v0-127", "b.wav 60-60 r60 v0-127"}},
        {"<group> lokey=37 hikey=38\n<region> sample=a.wav key=60\n<region> sample=b.wav lokey=61 key=62",
         {"a.wav 60-60 r60 v0-127", "b.wav 61-62 r62 v0-127"}},
        {"<control> note_offset=12\n<region> sample=a.wav key=48", {"a.wav 60-60 r60 v0-127"}},
        {"<control> octave_offset=1 note_offset=-2\n<region> sample=a.wav lokey=c3 hikey=d#3 pitch_keycenter=db3",
         {"a.wav 58-61 r59 v0-127"}},
        {"<control> note_offset=2\n<region> sample=a.wav lokey=60 hikey=62\n<control>\n<region> sample=b.wav key=60",
         {"a.wav 62-64 r62 v0-127", "b.wav 60-60 r60 v0-127"}},
    };
    for (const auto& c : cases) {
        auto first = open(file, QString::fromUtf8(c.text));
        EXPECT_EQ(playedZones(first->in), c.zones) << c.text;
        const QStringList groupsAtFirst = groupFields(first->in);
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(playedZones(s.again->in), c.zones) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(groupFields(s.again->in), groupsAtFirst) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    }
}
