/*
 * Checks how edited free-text parameters get into an instrument. storedForm and appendTemplate
 * turn text into text and run from tables, while targetOf and apply work on an Instrument built by
 * the Editing fixture. The target is taken from the instrument first, zoneTextShown may then
 * record what the zone field began with, and apply receives the edited zone, group and global
 * texts. The tests then compare the texts and flags the instrument holds.
 */
#include "model/ExtendedParamsEdit.h"

#include "model/Instrument.h"

#include "QtPrint.h"
#include "ScriptedHost.h"

#include <gtest/gtest.h>

using namespace ExtendedParamsEdit;

namespace {

// host stands before ins because ins takes its address: members are built in this order and
// destroyed in reverse, so the host outlives the instrument.
struct Editing {
    ScriptedHost host;
    Instrument ins{&host};

    explicit Editing(int groups = 2)
    {
        for (int i = 0; i < groups; ++i)
            ins.mapGroups.push_back(Instrument::defaultGroup());
    }
    // Use the returned reference before the next call, as the tests do, since growing ZoneSamples
    // may move its elements. The positions in zoneText and Target::zones follow the order of these
    // calls, from 0.
    mp_Zones& add(qint64 group, bool selected, const QString& text)
    {
        mp_Zones z;
        z.GroupNumber = group;
        z.Selected = selected;
        z.ExtendedParameters = text;
        ins.ZoneSamples.push_back(z);
        return ins.ZoneSamples.back();
    }
    QString zoneText(size_t i) const { return ins.ZoneSamples[i].ExtendedParameters; }
};

} // namespace

TEST(ExtendedParamsEdit, StoredFormTrimsAndJoinsCrLfLines)
{
    // Only the pair \r\n becomes a space, one for each pair, so an empty line leaves two; a lone
    // \r or \n inside the text stays. Blanks and breaks at both ends go, so the break after
    // curve_index=1 leaves no space behind.
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {
        {"  a=1\r\nb=2  ", "a=1 b=2"},
        {" seq_position=1 lorand=0.5", "seq_position=1 lorand=0.5"},
        {"a=1\r\n\r\nb=2", "a=1  b=2"},
        {"a=1\nb=2", "a=1\nb=2"},
        {"a=1\rb=2", "a=1\rb=2"},
        {"<curve>\r\ncurve_index=1\r\n", "<curve> curve_index=1"},
        {"", ""},
        {" \r\n\t", ""},
        {"Trigger=Release", "Trigger=Release"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storedForm(QString::fromUtf8(c.text)), QString::fromUtf8(c.stored)) << c.text;
}

TEST(ExtendedParamsEdit, TemplatesGoAtTheEndOnALineOfTheirOwn)
{
    // Only a text of length zero gets no break: a single blank still gets one, and a text already
    // ending in a break gets a second. The row is trimmed but the existing text is not, and a row
    // already present is added again.
    const struct {
        const char* text;
        const char* row;
        const char* result;
    } cases[] = {
        {"", "trigger=", "trigger="},
        {"loop_mode=one_shot", "trigger=", "loop_mode=one_shot\r\ntrigger="},
        {"seq_position=", "seq_position=", "seq_position=\r\nseq_position="},
        {" ", "lorand=", " \r\nlorand="},
        {"a=1\r\n", "hirand=", "a=1\r\n\r\nhirand="},
        {"", " xfin_loccN= ", "xfin_loccN="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(appendTemplate(QString::fromUtf8(c.text), QString::fromUtf8(c.row)),
                  QString::fromUtf8(c.result))
            << c.text;
}

TEST(ExtendedParamsEdit, TargetIsTheShownGroupAndItsSelectedZones)
{
    Editing e;
    e.add(0, true, {});
    e.add(1, true, {});
    e.add(0, false, {});
    e.add(0, true, {});
    e.ins.SelectedGroup = 0;
    const Target t = targetOf(e.ins);
    EXPECT_EQ(t.group, 0);
    // Zone 1 is selected but in group 1, and zone 2 is in group 0 but not selected, which leaves
    // positions 0 and 3.
    EXPECT_EQ(t.zones, (std::vector<qint64>{0, 3}));
}

TEST(ExtendedParamsEdit, AnUnchangedZoneTextLeavesEveryZoneItsOwn)
{
    Editing e;
    e.add(0, true, " loop_mode=one_shot");
    e.add(0, true, " pitch_keytrack=0");
    e.ins.mapGroups[0].ExtendedParameters = " seq_length=2";
    e.ins.GlobalAdditionals = "<curve>\r\ncurve_index=1\r\n";
    Target t = targetOf(e.ins);
    // Handing the shown text back must neither spread it to zone 1 nor trim the zones' leading
    // blanks. The group and global texts have no such check and are stored trimmed.
    t.zoneTextShown = e.zoneText(0);
    apply(e.ins, t, e.zoneText(0), e.ins.mapGroups[0].ExtendedParameters, e.ins.GlobalAdditionals);
    EXPECT_EQ(e.zoneText(0), QStringLiteral(" loop_mode=one_shot"));
    EXPECT_EQ(e.zoneText(1), QStringLiteral(" pitch_keytrack=0"));
    EXPECT_EQ(e.ins.mapGroups[0].ExtendedParameters, QStringLiteral("seq_length=2"));
    EXPECT_EQ(e.ins.GlobalAdditionals, QStringLiteral("<curve> curve_index=1"));

    // Changed, it goes to every selected zone of the shown group.
    apply(e.ins, t, QStringLiteral("lorand=0\r\nhirand=0.5 "), {}, {});
    EXPECT_EQ(e.zoneText(0), QStringLiteral("lorand=0 hirand=0.5"));
    EXPECT_EQ(e.zoneText(1), QStringLiteral("lorand=0 hirand=0.5"));
    EXPECT_EQ(e.ins.mapGroups[0].ExtendedParameters, QString()) << "an empty field empties the text";
    EXPECT_EQ(e.ins.GlobalAdditionals, QString());
}

TEST(ExtendedParamsEdit, OnlyTheTargetChangesAndTheTextsOverrideTheFlags)
{
    Editing e(3);
    mp_Zones& shown = e.add(0, true, {});
    shown.OneShot = true;
    e.add(0, false, "keep=1");
    mp_Zones& otherGroup = e.add(1, true, "pitch_keytrack=0");
    otherGroup.ConstantPitch = true;
    e.ins.mapGroups[0].TriggerOnRelease = true;
    e.ins.mapGroups[2].TriggerOnRelease = true; // no zone
    e.ins.mapGroups[2].ExtendedParameters = "trigger=release";
    const Target t = targetOf(e.ins);
    // The flags must follow the new texts: LOOP_MODE=no_loop clears OneShot despite its capitals,
    // and trigger=attack clears TriggerOnRelease.
    apply(e.ins, t, QStringLiteral("LOOP_MODE=no_loop"), QStringLiteral("trigger=attack"), {});
    EXPECT_EQ(e.zoneText(0), QStringLiteral("LOOP_MODE=no_loop"));
    EXPECT_EQ(e.zoneText(1), QStringLiteral("keep=1"));
    EXPECT_EQ(e.zoneText(2), QStringLiteral("pitch_keytrack=0"));
    EXPECT_FALSE(e.ins.ZoneSamples[0].OneShot);
    EXPECT_FALSE(e.ins.ZoneSamples[2].ConstantPitch) << "the override runs over every zone";
    EXPECT_FALSE(e.ins.mapGroups[0].TriggerOnRelease);
    EXPECT_TRUE(e.ins.mapGroups[2].TriggerOnRelease) << "a group without zones keeps its flag";
}

TEST(ExtendedParamsEdit, WithoutAGroupOnlyTheGroupTextIsDropped)
{
    Editing e(0);
    Target t = targetOf(e.ins);
    t.zoneTextShown = QString();
    // The zone text differs from the shown one but has no zone to go to, and the group text must
    // not be written into the empty mapGroups.
    apply(e.ins, t, QStringLiteral("a=1"), QStringLiteral("g=1"), QStringLiteral("x=1"));
    EXPECT_TRUE(e.ins.mapGroups.empty());
    EXPECT_EQ(e.ins.GlobalAdditionals, QStringLiteral("x=1"));
}
