// Keyswitches and crossfades under the key offsets, and the open's notes on
// values players read otherwise than written: each text opens with the
// zones, groups and notes its case names, its save plays as the original
// (by the tests' own player model), warns of nothing and opens as it first
// did.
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
    QStringList notes;  // the open's notes, in file order
};

void check(const QString& file, const Case& c)
{
    const QString text = QString::fromUtf8(c.text);
    auto first = open(file, text);
    EXPECT_EQ(zonesAndTexts(first->in), c.zones) << c.text;
    EXPECT_EQ(groupFields(first->in), c.groups) << c.text;
    EXPECT_EQ(openNotes(*first), c.notes) << c.text;
    SavedAndReopened s = saveAndReopen(*first);
    EXPECT_EQ(playedKeysAndSwitches(s.text), playedKeysAndSwitches(text)) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(playedRanges(s.text), playedRanges(text)) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(playedValues(s.text), playedValues(text)) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(zoneValues(s.again->in), zoneValues(first->in)) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(zonesAndTexts(s.again->in), c.zones) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(groupFields(s.again->in), c.groups) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
}

} // namespace

// sw_default is taken with the offsets in force, as every keyswitch: the
// field text holds the key the instrument starts on, and the save, which
// writes no offset, starts on it too.
TEST(SfzOffsetSwitches, TheDefaultSwitchShiftsWithTheKeyOffset)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString none = groupWithNote(-1);
    const Case cases[] = {
        {"<control> octave_offset=1\n<group> sw_last=36 sw_default=36\n<region> sample=a.wav key=60",
         {"a.wav 72-72 r72 |"}, {groupWithNote(48) + "sw_default=48"}, {}},
        {"<control> octave_offset=1\n<region> sample=a.wav key=60 sw_last=36 sw_default=36",
         {"a.wav 72-72 r72 | sw_last=48 sw_default=48"}, {none}, {}},
        {"<control> note_offset=-2\n<global> sw_default=48\n<group> sw_last=48\n<region> sample=a.wav key=60",
         {"a.wav 58-58 r58 |"}, {groupWithNote(46) + "sw_default=46"}, {}},
        // No key: kept as it stands.
        {"<control> note_offset=2\n<group> sw_default=x\n<region> sample=a.wav key=60", {"a.wav 62-62 r62 |"},
         {none + "sw_default=x"}, {}},
    };
    for (const Case& c : cases)
        check(file, c);
}

// A <control> that sets other offsets between two regions of one group:
// the group's keyswitches and crossfade keys are shifted by the offsets at
// its first region, and a later region built under others takes them,
// shifted by its own, into its text, where they win over the group's.
TEST(SfzOffsetSwitches, AControlBetweenTheRegionsOfAGroup)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const Case cases[] = {
        {"<control> octave_offset=1\n<group> sw_last=36 xfin_lokey=40 xfin_hikey=50\n<region> sample=a.wav key=60\n"
         "<control> octave_offset=0\n<region> sample=b.wav key=62",
         {"a.wav 72-72 r72 |", "b.wav 62-62 r62 | xfin_lokey=40 xfin_hikey=50 sw_last=36"},
         {groupWithNote(48) + "xfin_lokey=52 xfin_hikey=62"}, {}},
        // The region's own item wins; the group's other bound goes in.
        {"<group> sw_up=40 xfout_lokey=100\n<region> sample=a.wav key=60\n<control> note_offset=2\n"
         "<region> sample=b.wav key=62 sw_up=50",
         {"a.wav 60-60 r60 |", "b.wav 64-64 r64 | xfout_lokey=102 sw_up=52 xfout_hikey=127"},
         {groupWithNote(-1) + "sw_up=40 xfout_lokey=100"}, {}},
    };
    for (const Case& c : cases)
        check(file, c);
}

// A region's own crossfade bound with the other from its group: players
// shift the range whole (or leave it, at its default); the region's text
// states what its group's saved text does not give.
TEST(SfzOffsetSwitches, ACrossfadeBoundWithTheOtherFromItsGroup)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString group = groupWithNote(-1) + "xfout_hikey=95 xfout_lokey=122";
    const Case cases[] = {
        {"<control> note_offset=-5\n<group> xfout_hikey=100\n<region> sample=a.wav key=60 xfout_lokey=127",
         {"a.wav 55-55 r55 | xfout_lokey=122"}, {group}, {}},
        {"<control> note_offset=-5\n<group> xfout_hikey=100\n<region> sample=a.wav key=60 xfout_hikey=127",
         {"a.wav 55-55 r55 | xfout_hikey=127 xfout_lokey=127"}, {group}, {}},
        {"<control> note_offset=-5\n<group> xfout_hikey=100\n<region> sample=a.wav key=60", {"a.wav 55-55 r55 |"},
         {group}, {}},
    };
    for (const Case& c : cases)
        check(file, c);
}

// What the open names: a default key centre the key offset moves, with the
// key the field shows; a region's keyswitch that names no key and a
// controller bound that is no number, kept as written.
TEST(SfzOffsetSwitches, TheOpenNamesWhatPlayersReadOtherwise)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString none = groupWithNote(-1);
    const Case cases[] = {
        {"<control> octave_offset=1\n<region> sample=a.wav key=60 pitch_keycenter=200", {"a.wav 72-72 r72 |"},
         {none},
         {"zone 0 (a.wav): pitch_keycenter=200 names no key; players play the default 60, which the key offset "
          "moves to 72 (shown so)"}},
        {"<group> sw_last=36\n<region> sample=a.wav key=60 sw_last=abc", {"a.wav 60-60 r60 | sw_last=abc"},
         {groupWithNote(36)},
         {"zone 0 (a.wav): sw_last=abc names no key; players set no such keyswitch for the region, kept so"}},
        {"<region> sample=a.wav key=60 locc1=zz hicc1=yy locc2=5 sw_up=c4",
         {"a.wav 60-60 r60 | locc1=zz hicc1=yy locc2=5 sw_up=c4"}, {none},
         {"zone 0 (a.wav): locc1=zz is no number; players read the default 0, kept so",
          "zone 0 (a.wav): hicc1=yy is no number; players read the default 127, kept so"}},
    };
    for (const Case& c : cases)
        check(file, c);
}

// A group of a controller range and a keyswitch both: its save opens with
// both again and warns of nothing, whichever order the file has them in.
TEST(SfzOffsetSwitches, AGroupOfAControllerRangeAndAKeyswitch)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString both = QStringLiteral("vel 0-127 vol 0 pan 0 voices 0 release off note 36 cc 64:0-63 rand - | ");
    const Case cases[] = {
        {"<group> locc64=0 hicc64=63 sw_last=36\n<region> sample=a.wav key=60\n"
         "<group> locc64=0 hicc64=63 sw_last=36\n<region> sample=b.wav key=62",
         {"a.wav 60-60 r60 |", "b.wav 62-62 r62 |"}, {both, both}, {}},
        {"<group> sw_last=36 locc64=0 hicc64=63\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {groupWithNote(36) + "locc64=0 hicc64=63"}, {}},
        // A bound restated, then the keyswitch: both stay fields.
        {"<group> locc64=0 hicc64=63 locc64=5 sw_last=36\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {QStringLiteral("vel 0-127 vol 0 pan 0 voices 0 release off note 36 cc 64:5-63 rand - | ")}, {}},
        {"<master> locc64=5\n<group> locc64=0 hicc64=63 sw_last=36\n<region> sample=a.wav key=60",
         {"a.wav 60-60 r60 |"}, {both}, {}},
        // An inherited keyswitch reads as a line after the group's own: over
        // the group's controller range it is the group's keyswitch, as in the
        // order its save writes them.
        {"<master> sw_last=36\n<group> locc64=0 hicc64=63\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {both}, {}},
        {"<global> sw_last=36\n<group> locc64=0 hicc64=63\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {both}, {}},
        {"<master> sw_last=36\n<group> hicc64=63\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {both}, {}},
        {"<global> sw_lokey=24 sw_hikey=48\n<master> sw_last=36\n<group> locc64=0 hicc64=63\n"
         "<region> sample=a.wav key=60",
         {"a.wav 60-60 r60 |"}, {both + "sw_lokey=24 sw_hikey=48"}, {}},
        {"<master> locc64=0 hicc64=63 sw_last=36\n<group>\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {both}, {}},
        // A range of another controller stays text beside both.
        {"<master> locc1=0 hicc1=10 sw_last=36\n<group> locc64=0 hicc64=63\n<region> sample=a.wav key=60",
         {"a.wav 60-60 r60 |"}, {both + "locc1=0 hicc1=10"}, {}},
        // The group's keyswitch read first leaves the inherited range to the text.
        {"<master> locc64=0 hicc64=63\n<group> sw_last=36\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {groupWithNote(36) + "locc64=0 hicc64=63"}, {}},
        {"<master> sw_last=36 locc64=0 hicc64=63\n<group>\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {groupWithNote(36) + "locc64=0 hicc64=63"}, {}},
        // A keyswitch that names no key sets none: the inherited range is the group's.
        {"<master> locc64=0 hicc64=63\n<group> sw_last=abc\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {QStringLiteral("vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc 64:0-63 rand - | sw_last=abc")},
         {"group 1 (Group 1 LoVel: 0 HiVel: 127): sw_last=abc names no key; players set no keyswitch, kept so"}},
    };
    for (const Case& c : cases)
        check(file, c);
}

// A group's later keyswitch line replaces the earlier, as players read
// them; one that names no key leaves the group none, kept as written so
// that the save sets none too, and a controller range the keyswitch left to
// the text becomes the group's. The save opens with the same fields.
TEST(SfzOffsetSwitches, AGroupsLaterKeyswitchLineWins)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString noKey = QStringLiteral(
        "group 1 (Group 1 LoVel: 0 HiVel: 127): sw_last=abc names no key; players set no keyswitch, kept so");
    const QString range = QStringLiteral("vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc 64:0-63 rand - | ");
    const Case cases[] = {
        {"<group> sw_last=36 sw_last=40\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"}, {groupWithNote(40)},
         {}},
        {"<control> octave_offset=1\n<group> sw_last=36 sw_last=40\n<region> sample=a.wav key=60",
         {"a.wav 72-72 r72 |"}, {groupWithNote(52)}, {}},
        {"<group> sw_last=36 locc64=0 hicc64=63 sw_last=40\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {groupWithNote(40) + "locc64=0 hicc64=63"}, {}},
        {"<group> sw_last=36 sw_last=abc\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {groupWithNote(-1) + "sw_last=abc"}, {noKey}},
        {"<master> sw_last=36\n<group> sw_last=abc\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {groupWithNote(-1) + "sw_last=abc"}, {noKey}},
        {"<group> sw_last=36 locc64=0 hicc64=63 sw_last=abc\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {range + "sw_last=abc"}, {noKey}},
        {"<group> sw_last=36 sw_last=abc locc64=0 hicc64=63\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {range + "sw_last=abc"}, {noKey}},
        {"<master> locc64=0 hicc64=63\n<group> sw_last=36 sw_last=abc\n<region> sample=a.wav key=60",
         {"a.wav 60-60 r60 |"}, {range + "sw_last=abc"}, {noKey}},
    };
    for (const Case& c : cases)
        check(file, c);
}
