// Values open where players read them: each region's sample below the
// default_path that stands before it, an absolute offset path as the folder
// it names, a group value of <master> or <global> in the group's field. A
// file and its own save open with the same values, and the save's read-back
// warns about none of them.
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "formats/sfz/SfzWriter.h"

#include "QtPrint.h"
#include "SfzEffective.h"
#include "SfzOpenAndSave.h"
#include "ScriptedHost.h"
#include "WavBuilder.h"
#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {


QStringList completePaths(const Instrument& in)
{
    QStringList out;
    for (qint64 i = 0; i < static_cast<qint64>(in.ZoneSamples.size()); ++i)
        out << in.GetCompleteSamplePath(i);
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

// The controller ranges each region of a text plays on.
QStringList playedControllerRanges(const QString& text)
{
    return sfzeffective::eachRegion(text, sfzeffective::controllerRanges);
}

} // namespace

// The group's controller field takes the whole range of one controller;
// players apply every other controller's range to the same regions beside
// it, so that one stays in the group's text, through open and save. A
// region's own range still wins over its group's.
TEST(SfzAsPlayersRead, AGroupTakesOneControllersRangeAndKeepsTheOthers)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString cc = QStringLiteral("vel 0-127 vol 0 pan 0 voices 0 release %1 note -1 cc %2 rand - | %3");
    const struct {
        const char* text;
        QStringList groups;
        QStringList zoneTexts;
    } cases[] = {
        {"<group> locc1=0 hicc1=63 locc64=64 hicc64=127\n<region> sample=a.wav key=60",
         {cc.arg("off", "1:0-63", "locc64=64 hicc64=127")}, {""}},
        {"<global> trigger=release locc64=64 hicc64=127\n<group> locc1=0 hicc1=63\n<region> sample=a.wav key=60",
         {cc.arg("on", "1:0-63", "locc64=64 hicc64=127")}, {""}},
        {"<group> locc64=0 hicc64=63 locc1=10 hicc1=20\n<region> sample=a.wav key=60",
         {cc.arg("off", "64:0-63", "locc1=10 hicc1=20")}, {""}},
        {"<group> locc1=0 hicc1=63 locc64=64 locc1=20\n<region> sample=a.wav key=60",
         {cc.arg("off", "1:20-63", "locc64=64")}, {""}},
        // A bound of the group's controller from above joins the group's own.
        {"<master> locc64=64 locc1=5\n<group> hicc64=100\n<region> sample=a.wav key=60",
         {cc.arg("off", "64:64-100", "locc1=5")}, {""}},
        {"<global> locc1=0 hicc1=63 locc64=64 hicc64=127\n<group>\n<region> sample=a.wav key=60",
         {cc.arg("off", "1:0-63", "locc64=64 hicc64=127")}, {""}},
        {"<group> locc1=0 hicc1=63 locc64=64\n<region> sample=a.wav key=60 hicc64=100 locc1=10\n"
         "<region> sample=b.wav key=62",
         {cc.arg("off", "1:0-63", "locc64=64")}, {"hicc64=100 locc1=10", ""}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        auto first = open(file, text);
        EXPECT_EQ(groupFields(first->in), c.groups) << c.text;
        QStringList zoneTexts;
        for (const mp_Zones& z : first->in.ZoneSamples)
            zoneTexts << z.ExtendedParameters.simplified();
        EXPECT_EQ(zoneTexts, c.zoneTexts) << c.text;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(playedControllerRanges(s.text), playedControllerRanges(text)) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(groupFields(s.again->in), c.groups) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    }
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
         {"a.wav 60-60 r60 v0-127", "b.wav 62-62 r62 v0-127"}},
        {"<control> note_offset=12\n<region> sample=a.wav key=48", {"a.wav 60-60 r60 v0-127"}},
        {"<control> octave_offset=1 note_offset=-2\n<region> sample=a.wav lokey=c3 hikey=d#3 pitch_keycenter=db3",
         {"a.wav 58-61 r59 v0-127"}},
        {"<control> note_offset=2\n<region> sample=a.wav lokey=60 hikey=62\n<control>\n<region> sample=b.wav key=60",
         {"a.wav 62-64 r62 v0-127", "b.wav 62-62 r62 v0-127"}},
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

// pitch_keycenter=sample takes the root key from the sample's smpl chunk:
// the field shows that key where the file can be read, and the item stays
// in the region's text, so that the save leaves the key to the sample as
// before. A missing sample opens all the same.
TEST(SfzAsPlayersRead, ARootKeyFromTheSampleStaysWithTheSample)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    for (const char* name : {"a.wav", "b.wav"}) {
        QFile wav(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
        wav.write(WavBuilder().fmt(1, 44100, 16).data(64).smpl(name[0] == 'a' ? 62 : 45).bytes());
    }
    const struct {
        const char* text;
        QStringList zones;
    } cases[] = {
        {"<region> sample=a.wav lokey=50 hikey=70 pitch_keycenter=sample",
         {"a.wav 50-70 r62 | pitch_keycenter=sample"}},
        // Only the exact word: "Sample" names no key and plays at 60.
        {"<region> sample=a.wav key=48 PITCH_KEYCENTER=Sample lokey=40", {"a.wav 40-48 r60 |"}},
        {"<region> sample=a.wav lokey=50 hikey=70 pitch_keycenter=sample pitch_keycenter=55",
         {"a.wav 50-70 r55 |"}},
        {"<group> pitch_keycenter=sample lokey=40 hikey=80\n<region> sample=a.wav\n<region> sample=b.wav\n"
         "<region> sample=a.wav key=64",
         {"a.wav 40-80 r62 | pitch_keycenter=sample", "b.wav 40-80 r45 | pitch_keycenter=sample",
          "a.wav 64-64 r62 | pitch_keycenter=sample"}},
        {"<global> pitch_keycenter=sample\n<group> lokey=40 hikey=80\n<region> sample=b.wav\n"
         "<region> sample=a.wav pitch_keycenter=50",
         {"b.wav 40-80 r45 | pitch_keycenter=sample", "a.wav 40-80 r50 |"}},
        // No file to read: the key the lines give, and the item kept.
        {"<region> sample=gone.wav lokey=50 hikey=70 pitch_keycenter=sample",
         {"gone.wav 50-70 r60 | pitch_keycenter=sample"}},
        {"<region> sample=*sine lokey=50 hikey=70 pitch_keycenter=sample",
         {"*sine 50-70 r60 | pitch_keycenter=sample"}},
    };
    for (const auto& c : cases) {
        auto first = open(file, QString::fromUtf8(c.text));
        EXPECT_EQ(zonesAndTexts(first->in), c.zones) << c.text;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(zonesAndTexts(s.again->in), c.zones) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.text.contains(QLatin1String("=sample"), Qt::CaseInsensitive),
                  c.zones.join(u'|').contains(QLatin1String("=sample"), Qt::CaseInsensitive))
            << s.text.toStdString();
    }
}

namespace {

// The keys and key centre each region of a text plays, by the player's rules.
QStringList playedKeys(const QString& text)
{
    return sfzeffective::eachRegion(text, sfzeffective::playedKeys);
}

} // namespace

// "key" gives both bounds and the root, over every key line before it, and
// leaves a key centre taken from the sample as it is; a later
// pitch_keycenter moves the root alone. A region given one key bound plays
// from the format's default for the other; the widening is only for a zone
// given neither. Opened, saved and opened again, the zones hold what the
// text and its save play.
TEST(SfzAsPlayersRead, KeyLinesAndOneKeyBoundOpenAsPlayersPlayThem)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    QFile wav(dir.filePath(QStringLiteral("r50.wav")));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(WavBuilder().fmt(1, 44100, 16).data(64).smpl(50).bytes());
    wav.close();
    const struct {
        const char* text;
        QStringList zones;
        QStringList played; // by the text and by its save
    } cases[] = {
        {"<region> sample=a.wav key=80 pitch_keycenter=81", {"a.wav 80-80 r81 |"}, {"80-80 r81"}},
        {"<group> pitch_keycenter=50\n<region> sample=a.wav key=80 pitch_keycenter=81", {"a.wav 80-80 r81 |"},
         {"80-80 r81"}},
        {"<group> pitch_keycenter=sample\n<region> sample=a.wav key=80 pitch_keycenter=81", {"a.wav 80-80 r81 |"},
         {"80-80 r81"}},
        {"<region> sample=a.wav key=80 lokey=78 pitch_keycenter=81", {"a.wav 78-80 r81 |"}, {"78-80 r81"}},
        {"<region> sample=a.wav pitch_keycenter=81 key=80", {"a.wav 80-80 r80 |"}, {"80-80 r80"}},
        {"<region> sample=a.wav lokey=40 hikey=90 key=62", {"a.wav 62-62 r62 |"}, {"62-62 r62"}},
        {"<group> lokey=40 hikey=90 key=62 pitch_keycenter=64\n<region> sample=a.wav", {"a.wav 62-62 r64 |"},
         {"62-62 r64"}},
        // One bound given, beside other zones too.
        {"<region> sample=a.wav lokey=70", {"a.wav 70-127 r60 |"}, {"70-127 r60"}},
        {"<region> sample=a.wav hikey=20", {"a.wav 0-20 r60 |"}, {"0-20 r60"}},
        {"<region> sample=a.wav lokey=70\n<region> sample=b.wav key=90\n<region> sample=c.wav hikey=20\n"
         "<region> sample=d.wav key=10",
         {"a.wav 70-127 r60 |", "b.wav 90-90 r90 |", "c.wav 0-20 r60 |", "d.wav 10-10 r10 |"},
         {"70-127 r60", "90-90 r90", "0-20 r60", "10-10 r10"}},
        {"<group> lokey=20\n<region> sample=a.wav\n<region> sample=b.wav key=90",
         {"a.wav 20-127 r60 |", "b.wav 90-90 r90 |"}, {"20-127 r60", "90-90 r90"}},
        {"<global> sw_lokey=36 sw_hikey=40 sw_default=36\n"
         "<region> sw_last=36 sw_label=Sine lokey=41 sample=*sine\n"
         "<region> sw_last=38 sw_label=Triangle lokey=41 sample=*triangle\n"
         "<region> sw_last=40 sw_label=Saw lokey=41 sample=*saw\n",
         {"*sine 41-127 r60 | sw_last=36 sw_label=Sine", "*triangle 41-127 r60 | sw_last=38 sw_label=Triangle",
          "*saw 41-127 r60 | sw_last=40 sw_label=Saw"},
         {"41-127 r60", "41-127 r60", "41-127 r60"}},
        // The group's keys over the master's, one by one.
        {"<master> lokey=10 hikey=90 pitch_keycenter=50\n<group> lokey=20 pitch_keycenter=55\n"
         "<region> sample=a.wav hikey=60",
         {"a.wav 20-60 r55 |"}, {"20-60 r55"}},
        // A key centre from the sample stays under a later key line.
        {"<group> pitch_keycenter=sample\n<region> sample=r50.wav key=70",
         {"r50.wav 70-70 r50 | pitch_keycenter=sample"}, {"70-70 rsample"}},
        {"<region> sample=r50.wav pitch_keycenter=sample key=70", {"r50.wav 70-70 r50 | pitch_keycenter=sample"},
         {"70-70 rsample"}},
        {"<global> pitch_keycenter=sample\n<group> key=70\n<region> sample=r50.wav",
         {"r50.wav 70-70 r50 | pitch_keycenter=sample"}, {"70-70 rsample"}},
        {"<group> pitch_keycenter=sample key=70\n<region> sample=r50.wav",
         {"r50.wav 70-70 r50 | pitch_keycenter=sample"}, {"70-70 rsample"}},
        {"<group> pitch_keycenter=sample\n<region> sample=gone.wav key=70",
         {"gone.wav 70-70 r70 | pitch_keycenter=sample"}, {"70-70 rsample"}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(playedKeys(text), c.played) << c.text;
        auto first = open(file, text);
        EXPECT_EQ(zonesAndTexts(first->in), c.zones) << c.text;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(playedKeys(s.text), c.played) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(zonesAndTexts(s.again->in), c.zones) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    }
}

// A region's own loop mode and key tracking win over its group's, as
// players read them, through open and save; the group's own text still
// decides its release trigger.
TEST(SfzAsPlayersRead, ARegionsOwnLoopModeAndTrackingWinOverItsGroups)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const struct {
        const char* text;
        QStringList zones;
        QString groupText; // the group's extra text
        bool release;
    } cases[] = {
        {"<group> loop_mode=loop_continuous\n<region> sample=a.wav key=60 loop_mode=one_shot\n"
         "<region> sample=b.wav key=62",
         {"a.wav 60-60 r60 one-shot |", "b.wav 62-62 r62 |"}, "loop_mode=loop_continuous", false},
        {"<group> loop_mode=one_shot\n<region> sample=a.wav key=60 loop_mode=loop_continuous\n"
         "<region> sample=b.wav key=62",
         {"a.wav 60-60 r60 | loop_mode=loop_continuous", "b.wav 62-62 r62 one-shot |"}, "", false},
        {"<group> pitch_keytrack=100\n<region> sample=a.wav key=60 pitch_keytrack=0\n<region> sample=b.wav key=62",
         {"a.wav 60-60 r60 constant |", "b.wav 62-62 r62 |"}, "pitch_keytrack=100", false},
        {"<group> pitch_keytrack=0\n<region> sample=a.wav key=60 pitch_keytrack=100\n<region> sample=b.wav key=62",
         {"a.wav 60-60 r60 | pitch_keytrack=100", "b.wav 62-62 r62 |"}, "pitch_keytrack=0", false},
        {"<region> sample=a.wav key=60 pitch_keytrack=50", {"a.wav 60-60 r60 | pitch_keytrack=50"}, "", false},
        // The last line of an opcode wins.
        {"<region> sample=a.wav key=60 pitch_keytrack=100 pitch_keytrack=0 loop_mode=no_loop loop_mode=one_shot",
         {"a.wav 60-60 r60 one-shot constant |"}, "", false},
        {"<group> trigger=release\n<region> sample=a.wav key=60 trigger=attack\n<region> sample=b.wav key=62",
         {"a.wav 60-60 r60 | trigger=attack", "b.wav 62-62 r62 |"}, "", true},
    };
    for (const auto& c : cases) {
        const QString group = QStringLiteral("vel 0-127 vol 0 pan 0 voices 0 release %1 note -1 cc -1:-1--1 rand - | %2")
                                  .arg(c.release ? "on" : "off", c.groupText);
        openSaveAndReopen(file, c, {group});
    }
}

namespace {

// Whether each region of a text plays at constant pitch, as another player
// reads it; and whether each zone does, as the open gives it to the zone page.
std::vector<bool> playedConstantPitch(const QString& text)
{
    std::vector<bool> out;
    for (const sfzeffective::Opcodes& r : sfzeffective::effectiveRegions(text))
        out.push_back(r.value(QStringLiteral("pitch_keytrack"), QStringLiteral("100")).toDouble() == 0.0);
    return out;
}

std::vector<bool> zonesAtConstantPitch(const Instrument& in)
{
    std::vector<bool> out;
    for (const mp_Zones& z : in.ZoneSamples)
        out.push_back(sfzPlaysConstantPitch(z, &in.mapGroups.at(static_cast<size_t>(z.GroupNumber))));
    return out;
}

} // namespace

// Key tracking through the header levels: a zone plays at constant pitch
// where its own line, else its group's, <master>'s or <global>'s, says 0, at
// the open and after the save.
TEST(SfzAsPlayersRead, KeyTrackingThroughTheHeaderLevels)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const char* const cases[] = {
        "<group> pitch_keytrack=0\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62 pitch_keytrack=100",
        "<global> pitch_keytrack=0\n<group>\n<region> sample=a.wav key=60\n<group> pitch_keytrack=20\n"
        "<region> sample=b.wav key=62",
        "<master> pitch_keytrack=0\n<group>\n<region> sample=a.wav key=60\n<master>\n<group>\n"
        "<region> sample=b.wav key=62",
        "<global> pitch_keytrack=0\n<master> pitch_keytrack=100\n<region> sample=a.wav key=60",
        "<group> pitch_keytrack=100\n<region> sample=a.wav key=60 pitch_keytrack=0",
        "<group> pitch_keytrack=0.0\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62 pitch_keytrack=00",
        "<region> sample=a.wav key=60 pitch_keytrack=0 pitch_keytrack=50\n<region> sample=b.wav key=62",
    };
    for (const char* c : cases) {
        const QString text = QString::fromUtf8(c);
        const std::vector<bool> played = playedConstantPitch(text);
        auto first = open(file, text);
        EXPECT_EQ(zonesAtConstantPitch(first->in), played) << c;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(playedConstantPitch(s.text), played) << c << "\n" << s.text.toStdString();
        EXPECT_EQ(zonesAtConstantPitch(s.again->in), played) << c << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c << "\n" << s.text.toStdString();
    }
}

// octave_offset and note_offset shift keyswitches as every key: the sw_last
// field and the sw_ opcodes kept as text (a note name too) hold the key
// played, so that the save, which writes no offset, plays the same;
// sw_default too, which players take with the offsets in force.
TEST(SfzAsPlayersRead, KeyswitchesShiftWithTheKeyOffset)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString noTrigger = groupWithNote(-1);
    const ZonesAndGroups cases[] = {
        {"<control> note_offset=2\n<group> sw_last=60 sw_lokey=36 sw_hikey=c3\n<region> sample=a.wav key=60",
         {"a.wav 62-62 r62 |"}, {groupWithNote(62) + "sw_lokey=38 sw_hikey=50"}},
        {"<control> octave_offset=-1\n<group> sw_up=c4 sw_down=50 sw_previous=61 sw_default=40\n"
         "<region> sample=a.wav key=60 sw_last=72",
         {"a.wav 48-48 r48 | sw_last=60"}, {noTrigger + "sw_up=48 sw_down=38 sw_previous=49 sw_default=28"}},
        {"<control> note_offset=2\n<master> sw_last=36\n<global> sw_lokey=24\n<group>\n<region> sample=a.wav key=60",
         {"a.wav 62-62 r62 |"}, {noTrigger + "sw_lokey=26"}},
        {"<control> note_offset=2\n<master> sw_last=36\n<group>\n<region> sample=a.wav key=60",
         {"a.wav 62-62 r62 |"}, {groupWithNote(38)}},
        // Beyond a <control> that sets no offset, and kept where no key is.
        {"<control> note_offset=2\n<group> sw_last=60 sw_lokey=x\n<region> sample=a.wav key=60\n<control>\n"
         "<group> sw_last=60\n<region> sample=b.wav key=60",
         {"a.wav 62-62 r62 |", "b.wav 62-62 r62 |"}, {groupWithNote(62) + "sw_lokey=x", groupWithNote(62)}},
    };
    for (const auto& c : cases)
        openSaveAndReopen(file, c, c.groups);
}

// The key offsets of a <control> hold until a <control> sets them again
// (default_path alone starts again at each), and they shift every key of a
// region, its crossfade keys too: open, save and reopen give the keys the
// original plays, and the saved text plays them.
TEST(SfzAsPlayersRead, KeyOffsetsHoldUntilAControlSetsThemAgain)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString noTrigger = groupWithNote(-1);
    const ZonesAndGroups cases[] = {
        {"<control> note_offset=2\n<region> sample=a.wav lokey=60 hikey=65\n<control> octave_offset=1\n"
         "<region> sample=b.wav lokey=50 hikey=55",
         {"a.wav 62-67 r62 |", "b.wav 64-69 r74 |"}, {noTrigger}},
        {"<control> note_offset=2 octave_offset=1\n<region> sample=a.wav key=60\n<control> default_path=s/\n"
         "<region> sample=b.wav key=60",
         {"a.wav 74-74 r74 |", "s/b.wav 74-74 r74 |"}, {noTrigger}},
        {"<control> note_offset=2\n<region> sample=a.wav key=60\n<control> note_offset=0\n"
         "<region> sample=b.wav key=60",
         {"a.wav 62-62 r62 |", "b.wav 60-60 r60 |"}, {noTrigger}},
        {"<control> note_offset=3\n<region> sample=a.wav key=60\n<control>\n<region> sample=b.wav key=60 sw_last=21",
         {"a.wav 63-63 r63 |", "b.wav 63-63 r63 | sw_last=24"}, {noTrigger}},
        {"<control> octave_offset=1\n<control> note_offset=-2\n<group> sw_last=40 sw_default=40\n"
         "<region> sample=a.wav key=60",
         {"a.wav 70-70 r70 |"}, {groupWithNote(50) + "sw_default=50"}},
        // A range over the whole keyboard stays so; any other moves, clamped.
        {"<control> octave_offset=-1\n<region> sample=a.wav lokey=0 hikey=127 pitch_keycenter=72",
         {"a.wav 0-127 r60 |"}, {noTrigger}},
        {"<control> note_offset=2\n<group> lokey=0 hikey=127\n<region> sample=a.wav pitch_keycenter=60\n"
         "<region> sample=b.wav hikey=126 pitch_keycenter=60\n<region> sample=c.wav key=0 hikey=127",
         {"a.wav 0-127 r62 |", "b.wav 2-127 r62 |", "c.wav 0-127 r2 |"}, {noTrigger}},
        {"<control> note_offset=2\n<region> sample=a.wav lokey=0\n<region> sample=b.wav hikey=127\n"
         "<region> sample=c.wav lokey=1",
         {"a.wav 0-127 r62 |", "b.wav 0-127 r62 |", "c.wav 3-127 r62 |"}, {noTrigger}},
        // The crossfade keys move with the region's own keys.
        {"<control> note_offset=1\n<region> sample=a.wav lokey=40 hikey=44 xfin_lokey=36 xfin_hikey=40 "
         "xfout_lokey=44 xfout_hikey=48",
         {"a.wav 41-45 r61 | xfin_lokey=37 xfin_hikey=41 xfout_lokey=45 xfout_hikey=49"}, {noTrigger}},
        {"<control> octave_offset=-1\n<group> xfin_lokey=60 xfin_hikey=62\n<region> sample=a.wav key=60 "
         "xfout_lokey=60 xfout_hikey=64\n<control>\n<region> sample=b.wav key=72 xfin_lokey=0 xfin_hikey=72",
         {"a.wav 48-48 r48 | xfout_lokey=48 xfout_hikey=52", "b.wav 60-60 r60 | xfin_lokey=0 xfin_hikey=60"},
         {noTrigger + "xfin_lokey=48 xfin_hikey=50"}},
    };
    for (const auto& c : cases) {
        openSaveAndReopen(file, c, c.groups);
        auto first = open(file, QString::fromUtf8(c.text));
        const QString saved = SaveSFZFile(first->in, Preferences{}, file, -1);
        EXPECT_EQ(playedKeysAndSwitches(saved), playedKeysAndSwitches(QString::fromUtf8(c.text))) << c.text << "\n" << saved.toStdString();
    }
}

namespace {

// Each zone's values as the field panel shows them, with its own text.
QStringList zoneFields(const Instrument& in)
{
    QStringList out;
    for (const mp_Zones& z : in.ZoneSamples)
        out << QStringLiteral("v%1-%2 vol %3 pan %4 tune %5 tr %6 off %7 | %8")
                   .arg(z.VeloLow)
                   .arg(z.VeloHigh)
                   .arg(z.Volume)
                   .arg(z.pan)
                   .arg(z.TuneOffset)
                   .arg(z.SemitoneOffset)
                   .arg(z.Samplestart)
                   .arg(z.ExtendedParameters.simplified());
    return out;
}

} // namespace

// A region's own value at the default still wins over another value of its
// group (field, kept text, or what <master> and <global> give it) after the
// save; a region without a line of its own still takes its group's.
TEST(SfzAsPlayersRead, ARegionsOwnDefaultValueWinsOverItsGroups)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const char* const cases[] = {
        "<group> hivel=90\n<region> sample=a.wav key=60 lovel=50 hivel=127\n<region> sample=b.wav key=62 lovel=50",
        "<group> lovel=64\n<region> sample=a.wav key=60 lovel=0\n<region> sample=b.wav key=62",
        "<group> volume=-6 pan=30\n<region> sample=a.wav key=60 volume=0 pan=0\n<region> sample=b.wav key=62",
        "<group> tune=20 transpose=2 offset=100\n<region> sample=a.wav key=60 tune=0 transpose=0 offset=0\n"
        "<region> sample=b.wav key=62",
        "<master> hivel=90 volume=-3\n<group>\n<region> sample=a.wav key=60 hivel=127 volume=0\n"
        "<region> sample=b.wav key=62",
        "<global> tune=-10 lovel=20\n<group>\n<region> sample=a.wav key=60 tune=0 lovel=0\n<region> sample=b.wav key=62",
        // The last line of an opcode wins.
        "<group> hivel=90\n<region> sample=a.wav key=60 hivel=127 hivel=100\n"
        "<region> sample=b.wav key=62 hivel=100 hivel=127",
        // The group's own value wins over the master's.
        "<master> hivel=90\n<group> hivel=127\n<region> sample=a.wav key=60 hivel=127",
    };
    for (const char* c : cases) {
        const QString text = QString::fromUtf8(c);
        auto first = open(file, text);
        const QStringList zones = zoneFields(first->in), groups = groupFields(first->in);
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(playedValues(s.text), playedValues(text)) << c << "\n" << s.text.toStdString();
        EXPECT_EQ(zoneFields(s.again->in), zones) << c << "\n" << s.text.toStdString();
        EXPECT_EQ(groupFields(s.again->in), groups) << c << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c << "\n" << s.text.toStdString();
    }

    // A value typed into the zone's field wins over the line kept for its default.
    auto o = open(file, QStringLiteral("<group> hivel=90\n<region> sample=a.wav key=60 hivel=127"));
    o->in.ZoneSamples[0].VeloHigh = 100;
    SavedAndReopened s = saveAndReopen(*o);
    EXPECT_EQ(playedValues(s.text), QStringList{"lovel=0 hivel=100 volume=0 pan=0 tune=0 transpose=0 offset=0"})
        << s.text.toStdString();
    EXPECT_EQ(s.again->in.ZoneSamples[0].VeloHigh, 100) << s.text.toStdString();
    EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();
}

namespace {

// What each region plays, as a player that expands the defined names reads
// the text.
QStringList playedWithNames(const QString& text)
{
    static const std::pair<const char*, const char*> kValues[] = {
        {"lokey", "0"}, {"hikey", "127"}, {"pitch_keycenter", "60"}, {"lovel", "0"}, {"hivel", "127"},
        {"volume", "0"}, {"pan", "0"}, {"tune", "0"}, {"offset", "0"}, {"loop_start", "-"}, {"loop_end", "-"},
        {"loop_mode", "-"},
    };
    QStringList out;
    for (const sfzeffective::Opcodes& r : sfzeffective::effectiveRegions(text)) {
        QStringList words{r.value(QStringLiteral("sample"))};
        for (const auto& [name, fallback] : kValues)
            words << QLatin1String(name) + u'=' + r.value(QLatin1String(name), QLatin1String(fallback));
        out << words.join(u' ');
    }
    return out;
}

} // namespace

// A name a #define gives is expanded where the file is read, as players
// expand it, in values and in opcode names: the fields show what the
// player plays (a drum kit on its keys, under a key offset too), a group's
// line keeps the value the name had where the group stood, and the save
// plays as the map shows. A name before its #define is nothing to players,
// as it is here.
TEST(SfzAsPlayersRead, DefinedNamesOpenAsPlayersExpandThem)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString plain = groupWithNote(-1);
    const ZonesAndGroups cases[] = {
        // The reference player's own fixture: a drum kit on 36, 38, 42.
        {"<control>\n#define $KICKKEY 36\n#define $SNAREKEY 38\n#define $HATKEY 42\n#define $vol_db -12\n\n"
         "<region>key=$KICKKEY sample=kick.wav\n<region>key=$SNAREKEY sample=snare.wav\n"
         "<region>key=$HATKEY sample=closedhat.wav\n<region>volume=$vol_db sample=*sine lokey=0",
         {"kick.wav 36-36 r36 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "snare.wav 38-38 r38 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "closedhat.wav 42-42 r42 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "*sine 0-127 r60 v0-127 vol -12 pan 0 tune 0 loop -1--1 |"},
         {plain}},
        // Group values, and a region's pan and tune.
        {"#define $V -6\n#define $LO 20\n#define $P 30\n#define $T -10\n<group> volume=$V lovel=$LO hivel=100\n"
         "<region> sample=a.wav key=60 pan=$P tune=$T",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 30 tune -10 loop -1--1 |"},
         {"vel 20-100 vol -6 pan 0 voices 0 release off note -1 cc -1:-1--1 rand - | "}},
        // A group's key line, and a later #define of its name: the group
        // keeps the value it had where it stood.
        {"#define $K 48\n<group> key=$K\n<region> sample=a.wav\n<region> sample=b.wav lokey=40\n#define $K 50\n"
         "<region> sample=c.wav",
         {"a.wav 48-48 r48 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "b.wav 40-48 r48 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "c.wav 48-48 r48 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {plain}},
        // Under a key offset, at every level.
        {"#define $K 60\n<control> note_offset=12\n<region> sample=a.wav key=$K",
         {"a.wav 72-72 r72 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"}, {plain}},
        {"#define $KICK 36\n<control> octave_offset=1\n<global> lokey=$KICK\n<group> hikey=$KICK\n"
         "<region> sample=a.wav pitch_keycenter=$KICK",
         {"a.wav 48-48 r48 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"}, {plain}},
        // Loop points and a master's loop mode.
        {"#define $LS 100\n#define $MODE loop_continuous\n<master> loop_mode=$MODE\n<group>\n"
         "<region> sample=a.wav key=60 loop_start=$LS loop_end=2000 offset=$LS",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop 100-2000 |"}, {plain + "loop_mode=loop_continuous"}},
        // In an opcode name, as written in its letter case.
        {"#define $CC 64\n#define $Param 10\n<region> sample=a.wav key=60 locc$CC=64 amplitude_oncc$Param=50",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 | locc64=64 amplitude_oncc10=50"}, {plain}},
        // A name used before its #define is no name yet.
        {"<region> sample=a.wav key=60 volume=$V\n#define $V -6\n<region> sample=b.wav key=62 volume=$V",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "b.wav 62-62 r62 v0-127 vol -6 pan 0 tune 0 loop -1--1 |"},
         {plain}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        auto first = open(file, text);
        EXPECT_EQ(zoneValues(first->in), c.zones) << c.text;
        EXPECT_EQ(groupFields(first->in), c.groups) << c.text;
        EXPECT_FALSE(first->in.KeinSpeichernDaUnsupportedParams) << c.text;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(playedWithNames(s.text), playedWithNames(text)) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(zoneValues(s.again->in), c.zones) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(groupFields(s.again->in), c.groups) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    }
}

// A region no note plays (key=-1, the usual way to write one a controller
// starts, or a key no note has) stays so: its key line stays in its text,
// behind the keys a save writes, the open's report names it, and the saved
// text plays as the original. The last key line decides, through the header
// levels as in the region. The note refuses no plain save.
TEST(SfzAsPlayersRead, ARegionNoNotePlaysStaysSo)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const struct {
        const char* text;
        QStringList zones;
        QStringList notes;
    } cases[] = {
        {"<region> sample=a.wav key=60\n<region> sample=p.wav key=-1 on_locc64=0 on_hicc64=63",
         {"a.wav 60-60 r60 |", "p.wav 60-60 r60 | on_locc64=0 on_hicc64=63 key=-1"},
         {"zone 1 (p.wav): no note plays it (key=-1)"}},
        {"<region> sample=a.wav key=200", {"a.wav 60-60 r60 | key=200"}, {"zone 0 (a.wav): no note plays it (key=200)"}},
        {"<region> sample=a.wav lokey=40 hikey=-1", {"a.wav 40-127 r60 | hikey=-1"},
         {"zone 0 (a.wav): no note plays it (hikey=-1)"}},
        // A later key or hikey line with a key plays it; a lokey never
        // decides, and one that names no key gives the default bound.
        {"<region> sample=a.wav hikey=-1 lokey=40", {"a.wav 40-127 r60 | hikey=-1"},
         {"zone 0 (a.wav): no note plays it (hikey=-1)"}},
        {"<region> sample=a.wav key=-1 key=64", {"a.wav 64-64 r64 |"}, {}},
        {"<region> sample=a.wav key=-1 hikey=70", {"a.wav 60-70 r60 |"}, {}},
        // Players play it from the default 0, as the field does: no change.
        {"<region> sample=a.wav lokey=-1", {"a.wav 0-127 r60 |"}, {}},
        {"<region> sample=a.wav hikey=50 lokey=200", {"a.wav 0-50 r60 |"}, {}},
        {"<group> lokey=-1 hikey=-1 on_locc64=126 on_hicc64=127\n<region> sample=d.wav\n<region> sample=u.wav",
         {"d.wav 0-127 r60 | hikey=-1", "u.wav 0-127 r60 | hikey=-1"},
         {"zone 0 (d.wav): no note plays it (hikey=-1)", "zone 1 (u.wav): no note plays it (hikey=-1)"}},
        {"<group> hikey=-1\n<region> sample=a.wav key=62", {"a.wav 62-62 r62 |"}, {}},
        {"<global> key=-1\n<group>\n<region> sample=a.wav pitch_keycenter=50",
         {"a.wav 60-60 r50 | key=-1 pitch_keycenter=50"}, {"zone 0 (a.wav): no note plays it (key=-1)"}},
        // The key line sets the root too: a key centre behind it is stated
        // behind it again, where the save writes it.
        {"<region> sample=p.wav key=-1 pitch_keycenter=50 on_locc64=0",
         {"p.wav 60-60 r50 | on_locc64=0 key=-1 pitch_keycenter=50"}, {"zone 0 (p.wav): no note plays it (key=-1)"}},
        {"<global> key=-1\n<group>\n<region> sample=a.wav hikey=70", {"a.wav 60-70 r60 |"}, {}},
        {"<master> key=-1\n<group> lokey=30\n<region> sample=a.wav hikey=40", {"a.wav 30-40 r60 |"}, {}},
        // It takes no key from a zone beside it, which is placed as without it.
        {"<region> sample=p.wav key=-1\n<region> sample=a.wav pitch_keycenter=62",
         {"p.wav 60-60 r60 | key=-1", "a.wav 0-127 r62 |"}, {"zone 0 (p.wav): no note plays it (key=-1)"}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        auto first = open(file, text);
        EXPECT_EQ(zonesAndTexts(first->in), c.zones) << c.text;
        EXPECT_EQ(openNotes(*first), c.notes) << c.text;
        EXPECT_FALSE(first->in.KeinSpeichernDaUnsupportedParams) << c.text;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(playedRanges(s.text), playedRanges(text)) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(zonesAndTexts(s.again->in), c.zones) << c.text << "\n" << s.text.toStdString();
        // A value held in its field is saved as it became, and named no more.
        QStringList noNote = c.notes;
        noNote.removeIf([](const QString& line) { return !line.contains(QLatin1String("no note plays it")); });
        EXPECT_EQ(openNotes(*s.again), noNote) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    }
}

// The open names each zone it places on keys of its own choice, with the
// keys and what players play, and each value it holds inside a field's
// range, with the value shown and saved; neither refuses a plain save, and
// the save's read-back names none of them again.
TEST(SfzAsPlayersRead, WhatTheOpenMadeOfAFileIsNamed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const struct {
        const char* text;
        QStringList notes;
    } cases[] = {
        // The first takes every key, the second none beside its root.
        {"<region> sample=a.wav\n<region> sample=b.wav",
         {"zone 1 (b.wav) names no key; placed on 60-60, players play it on every key"}},
        {"<region> sample=a.wav pitch_keycenter=48\n<region> sample=b.wav pitch_keycenter=72",
         {"zone 0 (a.wav) names no key; placed on 0-71, players play it on every key",
          "zone 1 (b.wav) names no key; placed on 72-127, players play it on every key"}},
        // Placed on every key, it plays where players play it.
        {"<region> sample=a.wav", {}},
        {"<region> sample=a.wav lokey=10 hikey=20", {}},
        {"<group> polyphony=256\n<region> sample=a.wav key=60",
         {"group 1 (Group 1 LoVel: 0 HiVel: 127): polyphony=256 shown and saved as 100"}},
        {"<global> volume=60\n<group>\n<region> sample=a.wav key=60",
         {"group 1 (Group 1 LoVel: 0 HiVel: 127): volume=60 shown and saved as 50"}},
        // hivel=300 plays as 127 does, lovel=300 never.
        {"<region> sample=a.wav key=60 tune=150 transpose=-200 pan=100 hivel=300",
         {"zone 0 (a.wav): tune=150 shown and saved as 100", "zone 0 (a.wav): transpose=-200 shown and saved as -127"}},
        {"<region> sample=a.wav key=60 lovel=300",
         {"zone 0 (a.wav): lovel=300 is above every value: players never play it; shown and saved as 127, which "
          "plays at 127"}},
        {"<region> sample=a.wav lokey=10 hikey=20 pitch_keycenter=200",
         {"zone 0 (a.wav): pitch_keycenter=200 names no key; players play the default 60"}},
    };
    for (const auto& c : cases) {
        auto first = open(file, QString::fromUtf8(c.text));
        EXPECT_EQ(openNotes(*first), c.notes) << c.text;
        EXPECT_EQ(first->host.originalSfzShown.isEmpty(), c.notes.isEmpty()) << c.text;
        EXPECT_FALSE(first->in.KeinSpeichernDaUnsupportedParams) << c.text;
        const QStringList zones = zonesAndTexts(first->in), groups = groupFields(first->in);
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(zonesAndTexts(s.again->in), zones) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(groupFields(s.again->in), groups) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    }

    // Beside an #include, which still refuses a plain save.
    auto o = open(file, QStringLiteral("#include \"x.sfz\"\n<region> sample=a.wav key=60 tune=-300"));
    EXPECT_TRUE(o->in.KeinSpeichernDaUnsupportedParams);
    EXPECT_EQ(openNotes(*o), QStringList{"zone 0 (a.wav): tune=-300 shown and saved as -100"});
    ASSERT_EQ(o->host.originalSfzShown.size(), 1);
    EXPECT_TRUE(o->host.originalSfzShown[0].startsWith(QLatin1String("This file uses #include")))
        << o->host.originalSfzShown[0].toStdString();
}
