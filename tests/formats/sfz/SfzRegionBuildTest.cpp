// Each region is built as players build it: the key lines of <global>,
// <master>, <group> and the region through one rule, then the key offsets
// in force at the region on the region as a whole; a value players read as
// no number is no number here either. Each text opens with the zones and
// groups its case names, its save plays as the original (by the tests' own
// player model) and opens as it first did, and the open names what it
// shows otherwise than written.
#include "QtPrint.h"
#include "SfzEffective.h"
#include "SfzOpenAndSave.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    QStringList zones;  // as zonesAndTexts gives them
    QStringList groups; // as groupFields gives them
    QStringList notes = {}; // the open's notes, in file order
};

// What each region plays from a note, as the player model reads a text:
// its keys and keyswitches, or "no note".
QStringList played(const QString& text)
{
    QStringList out = playedKeysAndSwitches(text);
    const QStringList ranges = playedRanges(text);
    for (qsizetype i = 0; i < out.size() && i < ranges.size(); ++i)
        if (ranges[i] == QLatin1String("no note"))
            out[i] = ranges[i];
    return out;
}

void check(const QString& file, const Case& c)
{
    const QString text = QString::fromUtf8(c.text);
    auto first = open(file, text);
    EXPECT_EQ(zonesAndTexts(first->in), c.zones) << c.text;
    EXPECT_EQ(groupFields(first->in), c.groups) << c.text;
    EXPECT_EQ(openNotes(*first), c.notes) << c.text;
    EXPECT_FALSE(first->in.KeinSpeichernDaUnsupportedParams) << c.text;
    SavedAndReopened s = saveAndReopen(*first);
    EXPECT_EQ(played(s.text), played(text)) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(zonesAndTexts(s.again->in), c.zones) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(groupFields(s.again->in), c.groups) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    SavedAndReopened second = saveAndReopen(*s.again);
    EXPECT_EQ(saveAndReopen(*second.again).text, second.text) << c.text;
}

} // namespace

// The key offsets in force at a <region> shift its keys once, as a whole:
// a bound it names and the default of the other, whatever level gave them
// and whatever <control> stood between a header and its regions; a range
// over the whole keyboard and a crossfade range at its default stay.
TEST(SfzRegionBuild, KeyOffsetsShiftTheWholeRegionWhereItIsBuilt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString plain = groupWithNote(-1);
    const Case cases[] = {
        // One bound: the default low bound moves too.
        {"<control> octave_offset=1 note_offset=2\n<region> sample=a.wav hikey=70", {"a.wav 14-84 r74 |"}, {plain}},
        {"<control> octave_offset=1 note_offset=2\n<group> hikey=50\n<region> sample=a.wav", {"a.wav 14-64 r74 |"},
         {plain}},
        {"<control> note_offset=-2\n<region> sample=a.wav hikey=127", {"a.wav 0-127 r58 |"}, {plain}},
        {"<control> note_offset=3\n<master> lokey=100\n<group>\n<region> sample=a.wav", {"a.wav 103-127 r63 |"},
         {plain}},
        // A <control> between a header and its regions.
        {"<group> lokey=10 hikey=20 pitch_keycenter=15\n<control> note_offset=12\n<region> sample=a.wav",
         {"a.wav 22-32 r27 |"}, {plain}},
        {"<master> key=40\n<control> note_offset=-12\n<region> sample=a.wav", {"a.wav 28-28 r28 |"}, {plain}},
        {"<global> hikey=70\n<control> octave_offset=1\n<group>\n<region> sample=a.wav", {"a.wav 12-82 r72 |"},
         {plain}},
        {"<control> note_offset=-12\n<global> sw_last=36 hikey=90\n<control> note_offset=0\n<group>\n"
         "<region> sample=a.wav",
         {"a.wav 0-90 r60 |"}, {groupWithNote(36)}},
        {"<control> note_offset=-12\n<group> sw_lokey=30 sw_hikey=40\n<control> note_offset=0\n"
         "<region> sample=a.wav key=60",
         {"a.wav 60-60 r60 |"}, {plain + "sw_lokey=30 sw_hikey=40"}},
        // Crossfade ranges: one end written moves the other's default too;
        // a range at its default stays.
        {"<control> octave_offset=1\n<region> sample=a.wav key=60 xfin_hikey=50",
         {"a.wav 72-72 r72 | xfin_hikey=62 xfin_lokey=12"}, {plain}},
        {"<control> note_offset=2\n<region> sample=a.wav xfin_lokey=0 xfin_hikey=0 xfout_lokey=127 xfout_hikey=127",
         {"a.wav 0-127 r62 | xfin_lokey=0 xfin_hikey=0 xfout_lokey=127 xfout_hikey=127"}, {plain}},
        {"<control> octave_offset=1\n<group> xfout_lokey=70\n<region> sample=a.wav key=60",
         {"a.wav 72-72 r72 |"}, {plain + "xfout_lokey=82 xfout_hikey=127"}},
        // A value that is no key, under an offset.
        {"<control> note_offset=12\n<region> sample=a.wav lokey=10 hikey=20 pitch_keycenter=abc",
         {"a.wav 22-32 r72 |"}, {plain},
         {"zone 0 (a.wav): pitch_keycenter=abc is no number; players play the default 60, which the key offset moves "
          "to 72 (shown so)"}},
    };
    for (const Case& c : cases)
        check(file, c);
}

// Players play a key centre outside 0..127 at the default key, 60, at
// every level; the open names it where it stands.
TEST(SfzRegionBuild, AKeyCentreOutsideTheKeyboardPlaysAtTheDefault)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString plain = groupWithNote(-1);
    const Case cases[] = {
        {"<region> sample=a.wav lokey=10 hikey=20 pitch_keycenter=200", {"a.wav 10-20 r60 |"}, {plain},
         {"zone 0 (a.wav): pitch_keycenter=200 names no key; players play the default 60"}},
        {"<group> pitch_keycenter=-5\n<region> sample=a.wav lokey=10 hikey=20", {"a.wav 10-20 r60 |"}, {plain},
         {"zone 0 (a.wav): pitch_keycenter=-5 names no key; players play the default 60"}},
        {"<master> pitch_keycenter=128\n<group>\n<region> sample=a.wav lokey=10 hikey=20", {"a.wav 10-20 r60 |"},
         {plain}, {"zone 0 (a.wav): pitch_keycenter=128 names no key; players play the default 60"}},
        {"<global> pitch_keycenter=300\n<region> sample=a.wav lokey=10 hikey=20\n<region> sample=b.wav lokey=30 "
         "hikey=40",
         {"a.wav 10-20 r60 |", "b.wav 30-40 r60 |"}, {plain},
         {"zone 0 (a.wav): pitch_keycenter=300 names no key; players play the default 60",
          "zone 1 (b.wav): pitch_keycenter=300 names no key; players play the default 60"}},
        {"<control> note_offset=2\n<group> pitch_keycenter=200\n<region> sample=a.wav lokey=10 hikey=20",
         {"a.wav 12-22 r62 |"}, {plain},
         {"zone 0 (a.wav): pitch_keycenter=200 names no key; players play the default 60, which the key offset moves "
          "to 62 (shown so)"}},
    };
    for (const Case& c : cases)
        check(file, c);
}

// A value that players read as no number is no number: a key line of one
// leaves the region to no note, a lokey or key centre of one is the
// default, a keyswitch or controller bound of one sets nothing, a note name
// counts only in an opcode that names a key. The same at every level.
TEST(SfzRegionBuild, ValuesPlayersReadAsNoNumber)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString plain = groupWithNote(-1);
    const Case cases[] = {
        {"<region> sample=a.wav key=abc", {"a.wav 60-60 r60 | key=abc"}, {plain},
         {"zone 0 (a.wav): no note plays it (key=abc)"}},
        {"<region> sample=a.wav lokey=10 hikey=", {"a.wav 10-127 r60 | hikey="}, {plain},
         {"zone 0 (a.wav): no note plays it (hikey=)"}},
        {"<group> hikey=abc\n<region> sample=a.wav lokey=10", {"a.wav 10-127 r60 | hikey=abc"}, {plain},
         {"zone 0 (a.wav): no note plays it (hikey=abc)"}},
        {"<region> sample=a.wav hikey=50 lokey=abc", {"a.wav 0-50 r60 |"}, {plain},
         {"zone 0 (a.wav): lokey=abc is no number; players read the default 0, shown and saved so"}},
        // A key line that plays no note, then one that names no key.
        {"<group>key=363<region>sample=c lokey=", {"c 0-60 r60 | key=363 lokey=0"}, {plain},
         {"zone 0 (c): lokey= is no number; players read the default 0, shown and saved so",
          "zone 0 (c): no note plays it (key=363)"}},
        {"<group> sw_last=abc\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"}, {plain + "sw_last=abc"},
         {"group 1 (Group 1 LoVel: 0 HiVel: 127): sw_last=abc names no key; players set no keyswitch, kept so"}},
        {"<group> locc64=abc\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"}, {plain + "locc64=abc"},
         {"group 1 (Group 1 LoVel: 0 HiVel: 127): locc64=abc is no number; players set no condition, kept so"}},
        {"<group> hivel=abc\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"}, {plain},
         {"group 1 (Group 1 LoVel: 0 HiVel: 127): hivel=abc is no number; players read the default 127, shown and "
          "saved so"}},
    };
    for (const Case& c : cases)
        check(file, c);

    // A note name in an opcode that names no key is no number.
    auto o = open(file, QStringLiteral("<region> sample=a.wav key=60 tune=c4 transpose=d4 pan=c4 hivel=c4 lovel=e1"));
    const mp_Zones& z = o->in.ZoneSamples.at(0);
    EXPECT_EQ(z.TuneOffset, 0);
    EXPECT_EQ(z.SemitoneOffset, 0);
    EXPECT_EQ(z.pan, 0);
    EXPECT_EQ(z.VeloHigh, 127);
    EXPECT_EQ(z.VeloLow, 0);
    EXPECT_EQ(openNotes(*o).size(), 5) << openNotes(*o).join(u'\n').toStdString();
    SavedAndReopened s = saveAndReopen(*o);
    EXPECT_EQ(playedValues(s.text), playedValues(QString::fromUtf8(
                                        "<region> sample=a.wav key=60 tune=c4 transpose=d4 pan=c4 hivel=c4 lovel=e1")))
        << s.text.toStdString();
}

// The open's notes on a region come in the order of its lines, those of
// its levels' lines first.
TEST(SfzRegionBuild, TheOpensNotesComeInFileOrder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    auto o = open(file, QStringLiteral("<group> pitch_keycenter=300\n<region> sample=a.wav tune=150 lokey=abc "
                                       "lovel=300 pitch_keycenter=abc hikey=50 transpose=200"));
    EXPECT_EQ(openNotes(*o), (QStringList{
                                 "zone 0 (a.wav): pitch_keycenter=300 names no key; players play the default 60",
                                 "zone 0 (a.wav): tune=150 shown and saved as 100",
                                 "zone 0 (a.wav): lokey=abc is no number; players read the default 0, shown and "
                                 "saved so",
                                 "zone 0 (a.wav): lovel=300 is above every value: players never play it; shown and "
                                 "saved as 127, which plays at 127",
                                 "zone 0 (a.wav): pitch_keycenter=abc is no number; players play the default 60",
                                 "zone 0 (a.wav): transpose=200 shown and saved as 127",
                             }));
}

// A #define inside <control> stays in front of every section that uses
// its name, and the save plays as the original, default_path and key
// offset too.
TEST(SfzRegionBuild, ADefineInsideAControlStaysInFrontOfItsUses)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString text = QStringLiteral("<control> default_path=s/ note_offset=12\n#define $K 60\n#define $C cutoff\n"
                                        "<group> $C=500\n<region> sample=a.wav key=$K\n<curve> v000=$K");
    auto o = open(file, text);
    SavedAndReopened s = saveAndReopen(*o);
    const qsizetype define = s.text.indexOf(QLatin1String("#define $K 60"));
    ASSERT_GE(define, 0) << s.text.toStdString();
    for (const char* use : {"<group>", "<curve>", "<control>"}) {
        const qsizetype at = s.text.indexOf(QLatin1String(use));
        EXPECT_TRUE(at < 0 || at > define) << use << "\n" << s.text.toStdString();
    }
    EXPECT_EQ(sfzeffective::describe(sfzeffective::effectiveRegions(s.text)),
              sfzeffective::describe(sfzeffective::effectiveRegions(text)))
        << s.text.toStdString();
    EXPECT_EQ(zonesAndTexts(s.again->in), zonesAndTexts(o->in)) << s.text.toStdString();
}

// Each key shape at each header level, alone, under a key offset set
// before it and under one set between its header and the region: the
// zone opens on what the player model plays, its save plays the same and
// opens as the file did.
TEST(SfzRegionBuild, EveryKeyShapeAtEveryLevelUnderEveryOffset)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const char* const shapes[] = {
        "hikey=70",         "lokey=30",        "lokey=30 hikey=90", "key=40",        "key=40 pitch_keycenter=45",
        "hikey=127",        "lokey=0",         "pitch_keycenter=200", "pitch_keycenter=-3", "key=abc",
        "hikey=",           "pitch_keycenter=abc", "key=-1 lokey=20", "key=$K",        "lokey=$K hikey=$H",
        "xfin_hikey=50 key=60", "xfout_lokey=100 key=60", "sw_last=36 key=60",
    };
    const char* const levels[] = {"<global>", "<master>", "<group>", "<region>"};
    const char* const offsets[] = {"", "<control> note_offset=-2\n", "<control> octave_offset=1 note_offset=2\n"};
    for (const char* shape : shapes)
        for (const char* level : levels)
            for (const char* offset : offsets)
                for (bool between : {false, true}) {
                    const bool region = level == levels[3];
                    if (between && (offset[0] == 0 || region))
                        continue;
                    QString text = QStringLiteral("#define $K 40\n#define $H 80\n");
                    if (!between)
                        text += QLatin1String(offset);
                    if (!region)
                        text += QLatin1String(level) + u' ' + QLatin1String(shape) + u'\n';
                    if (between)
                        text += QLatin1String(offset);
                    text += QStringLiteral("<region> sample=a.wav");
                    if (region)
                        text += u' ' + QLatin1String(shape);
                    SCOPED_TRACE(text.toStdString());
                    auto first = open(file, text);
                    ASSERT_EQ(first->in.ZoneSamples.size(), 1u);
                    const mp_Zones& z = first->in.ZoneSamples[0];
                    const QStringList keys = sfzeffective::eachRegion(text, sfzeffective::playedKeys);
                    if (playedRanges(text).value(0) == QLatin1String("no note"))
                        EXPECT_TRUE(first->in.playsOnNoNote(z));
                    else
                        EXPECT_EQ(QStringLiteral("%1-%2 r%3").arg(z.KeyLow).arg(z.KeyHigh).arg(z.RootKey), keys.value(0));
                    SavedAndReopened s = saveAndReopen(*first);
                    EXPECT_EQ(played(s.text), played(text)) << s.text.toStdString();
                    EXPECT_EQ(zonesAndTexts(s.again->in), zonesAndTexts(first->in)) << s.text.toStdString();
                    EXPECT_EQ(groupFields(s.again->in), groupFields(first->in)) << s.text.toStdString();
                    EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();
                    // And its save comes back the very same, from the second on.
                    SavedAndReopened second = saveAndReopen(*s.again);
                    EXPECT_EQ(saveAndReopen(*second.again).text, second.text);
                }
}

// A save writes a key by the "$" name the file gave it where the name still
// gives that key (its one #define in front of every group), the number where
// it does not: an edited key, a key the offset moved, a name defined twice.
TEST(SfzRegionBuild, ASaveKeepsANameWhereItStillGivesTheKey)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const struct {
        const char* text;
        QStringList regions; // the saved region lines
    } cases[] = {
        {"<control>\n#define $KICKKEY 36\n#define $SNAREKEY 38\n<region>key=$KICKKEY sample=kick.wav\n"
         "<region>key=$SNAREKEY sample=snare.wav",
         {"<region> sample=kick.wav key=$KICKKEY", "<region> sample=snare.wav key=$SNAREKEY"}},
        {"#define $K 48\n<group> key=$K\n<region> sample=a.wav", {"<region> sample=a.wav key=$K"}},
        {"#define $L 30\n#define $H 40\n<region> sample=a.wav lokey=$L hikey=$H pitch_keycenter=35",
         {"<region> sample=a.wav key=35 hikey=$H lokey=$L"}},
        {"#define $K 60\n<control> note_offset=12\n<region> sample=a.wav key=$K", {"<region> sample=a.wav key=72"}},
        {"#define $K 48\n<group> key=$K\n<region> sample=a.wav\n#define $K 50\n<region> sample=b.wav",
         {"<region> sample=a.wav key=48", "<region> sample=b.wav key=48"}},
        {"<group>\n#define $K 40\n<region> sample=a.wav key=$K", {"<region> sample=a.wav key=40"}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        auto first = open(file, text);
        SavedAndReopened s = saveAndReopen(*first);
        QStringList regions = s.text.split(u'\n');
        regions.removeIf([](const QString& line) { return !line.startsWith(QLatin1String("<region>")); });
        EXPECT_EQ(regions, c.regions) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(played(s.text), played(text)) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(zonesAndTexts(s.again->in), zonesAndTexts(first->in)) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    }

    // A key edited after the open is written as the number it now is.
    auto o = open(file, QString::fromUtf8(cases[0].text));
    mp_Zones& kick = o->in.ZoneSamples.at(0);
    kick.RootKey = kick.KeyLow = kick.KeyHigh = 37;
    const QString saved = SaveSFZFile(o->in, Preferences{}, o->in.OriginalOpenSFZFile, -1);
    EXPECT_TRUE(saved.contains(QLatin1String("<region> sample=kick.wav key=37\n"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QLatin1String("<region> sample=snare.wav key=$SNAREKEY\n"))) << saved.toStdString();
}
