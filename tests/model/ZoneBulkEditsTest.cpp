/*
 * Exercises the Instrument edits that work on many zones at once: transpose, tune, removal of zone
 * info, one-shot and constant pitch, and the common sample folder. Tests build zones in a fixture,
 * call one edit and compare the zones, the selection, the update flag and the redraw counts kept
 * by the host. An edit that runs returns true and rebuilds the group display once; one with no
 * zones or no shift returns false and leaves selection and display alone.
 */
#include "EditingFixture.h"

#include "model/UpdateGuards.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Scope = Instrument::ZoneScope;

// Three zones: two in the shown group 0 (the second selected), one selected
// zone in group 1.
struct BulkFixture : EditingFixture {
    // The starting values differ from what the edits write, such as -1, 0 or false, so a write
    // shows up in changed(). Keys 40, 45 and 50 lie far enough from 0 and 127 for the small
    // transposes to move them without hitting an end.
    BulkFixture() : EditingFixture(2, 0)
    {
        for (qint64 g : {0, 0, 1}) {
            mp_Zones& z = add(40, 50, 0, 127, g);
            z.RootKey = 45;
            z.Samplestart = 10;
            z.Sampleend = 900;
            z.loopstart = 100;
            z.loopend = 800;
            z.OneShot = true;
            z.ConstantPitch = true;
            z.looptune = 7;
            z.TuneOffset = 20;
            z.SemitoneOffset = 3;
            z.pathtosample = QStringLiteral("old/");
        }
        ins.ZoneSamples[1].Selected = true;
        ins.ZoneSamples[2].Selected = true;
    }
    // Which zones differ from the fixture's starting values.
    std::vector<bool> changed() const
    {
        std::vector<bool> r;
        // The sample folder, velocities and selection are not compared here; tests that care about
        // them check them separately.
        for (const mp_Zones& z : ins.ZoneSamples)
            r.push_back(z.RootKey != 45 || z.KeyLow != 40 || z.KeyHigh != 50 || z.Samplestart != 10
                        || z.Sampleend != 900 || z.loopstart != 100 || z.loopend != 800 || !z.OneShot
                        || !z.ConstantPitch || z.looptune != 7 || z.TuneOffset != 20 || z.SemitoneOffset != 3);
        return r;
    }
};

} // namespace

TEST(ZoneBulkEdits, EachEditReachesItsScopeAndDeselectsAsItsDialogDoes)
{
    Instrument::ZoneInfoRemoval loops;
    // One ticked field is enough to tell which zones were reached: the loop start goes from 100 to
    // -1.
    loops.loopStart = true;
    struct Case {
        const char* what;
        std::function<bool(Instrument&)> edit;
        std::vector<bool> changed;
        std::vector<bool> selectedAfter;
    };
    const Case cases[] = {
        {"transpose shown", [](Instrument& i) { return i.transposeZones(2, false); }, {true, true, false},
         {false, false, false}},
        {"transpose all", [](Instrument& i) { return i.transposeZones(-2, true); }, {true, true, true},
         {false, false, false}},
        {"tune shown", [](Instrument& i) { return i.tuneZones(0, 5, false); }, {true, true, false},
         {false, false, false}},
        {"tune all", [](Instrument& i) { return i.tuneZones(1, 0, true); }, {true, true, true},
         {false, false, false}},
        {"remove shown", [loops](Instrument& i) { return i.removeZoneInfo(loops, Scope::ShownGroup); },
         {true, true, false}, {false, false, false}},
        {"remove all", [loops](Instrument& i) { return i.removeZoneInfo(loops, Scope::AllGroups); },
         {true, true, true}, {false, false, false}},
        // The selected zones of any group; the selection stays.
        {"remove selected", [loops](Instrument& i) { return i.removeZoneInfo(loops, Scope::Selected); },
         {false, true, true}, {false, true, true}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that the selection and the counts start afresh.
        BulkFixture f;
        EXPECT_TRUE(c.edit(f.ins)) << c.what;
        EXPECT_EQ(f.changed(), c.changed) << c.what;
        std::vector<bool> selected;
        for (const mp_Zones& z : f.ins.ZoneSamples)
            selected.push_back(z.Selected);
        EXPECT_EQ(selected, c.selectedAfter) << c.what;
        // The edit must release the update flag by the time it returns.
        EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate) << c.what;
        EXPECT_EQ(f.host.groupRebuilds, 1) << c.what;
        EXPECT_EQ(f.ins.SelectedGroup, 0) << c.what;
    }
}

TEST(ZoneBulkEdits, OneShotAndConstantPitchOnlySwitchOn)
{
    BulkFixture f;
    // The fixture sets both flags on its zones; they are cleared first so that switching on can be
    // seen.
    for (mp_Zones& z : f.ins.ZoneSamples)
        z.OneShot = z.ConstantPitch = false;
    f.ins.ZoneSamples[1].ConstantPitch = true;
    // The arguments are one-shot, constant pitch and all groups, so this reaches the shown group 0
    // alone.
    EXPECT_TRUE(f.ins.activateOneShotConstantPitch(true, false, false));
    EXPECT_TRUE(f.ins.ZoneSamples[0].OneShot);
    EXPECT_FALSE(f.ins.ZoneSamples[0].ConstantPitch);
    EXPECT_TRUE(f.ins.ZoneSamples[1].ConstantPitch) << "an unticked box switches nothing off";
    EXPECT_FALSE(f.ins.ZoneSamples[2].OneShot) << "another group";
    EXPECT_FALSE(f.ins.ZoneSamples[2].Selected) << "but it loses its selection";

    EXPECT_TRUE(f.ins.activateOneShotConstantPitch(false, true, true));
    for (const mp_Zones& z : f.ins.ZoneSamples)
        EXPECT_TRUE(z.ConstantPitch);
    // The second call reached this zone for constant pitch, but its one-shot box was not ticked.
    EXPECT_FALSE(f.ins.ZoneSamples[2].OneShot);
    EXPECT_EQ(f.host.groupRebuilds, 2);
    EXPECT_EQ(f.host.zoneImageRefreshes, 0);
}

TEST(ZoneBulkEdits, TransposeKeepsEachValueOnTheKeyboard)
{
    struct Case {
        qint64 low, high, root, shift;
        qint64 wantLow, wantHigh, wantRoot;
    };
    // Low, high and root are shifted and limited to 0..127 one by one. In the first case 120 + 12
    // = 132 stops at 127 while 100 becomes 112, so the range shrinks from 20 keys to 15. Moving it
    // back by 12 gives 100..115.
    const Case cases[] = {
        {100, 120, 110, 12, 112, 127, 122},
        {112, 127, 122, -12, 100, 115, 110}, // the width lost at the top stays lost
        {0, 5, 2, -12, 0, 0, 0},
        {0, 127, 60, 24, 24, 127, 84},
        {10, 20, 15, -24, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EditingFixture f;
        mp_Zones& z = f.add(c.low, c.high);
        z.RootKey = c.root;
        z.TuneOffset = 9;
        EXPECT_TRUE(f.ins.transposeZones(c.shift, false));
        const mp_Zones& r = f.ins.ZoneSamples[0];
        EXPECT_EQ(r.KeyLow, c.wantLow) << c.low << " by " << c.shift;
        EXPECT_EQ(r.KeyHigh, c.wantHigh) << c.low << " by " << c.shift;
        EXPECT_EQ(r.RootKey, c.wantRoot) << c.low << " by " << c.shift;
        // Transposing moves keys; the fine tune and the velocity range stay as they were.
        EXPECT_EQ(r.TuneOffset, 9);
        EXPECT_EQ(r.VeloLow, 0);
        EXPECT_EQ(r.VeloHigh, 127);
        EXPECT_EQ(f.host.zoneImageRefreshes, 1);
    }
}

TEST(ZoneBulkEdits, TuneCarriesOnceAndKeepsTheSemitoneRange)
{
    struct Case {
        qint64 semi, tune, addSemi, addCents;
        qint64 wantSemi, wantTune;
    };
    // Cents are added first, and a sum beyond 50 either way carries one semitone: 30 + 25 = 55
    // becomes 1 semitone and -45 cents, while exactly 50 stays. One carry is enough for 100 + 50 =
    // 150, which leaves 50. The carry joins the semitones being added, so 80 cents plus 1 semitone
    // gives 2 and -20. At the limit the cents still wrap: 127 and 51 cents end as 127 and -49.
    const Case cases[] = {
        {0, 30, 0, 25, 1, -45},   {0, 25, 0, 25, 0, 50},     {0, -30, 0, -25, -1, 45},
        {3, 100, 0, 50, 4, 50},   {0, 80, 1, 0, 2, -20},     {0, 0, -24, -50, -24, -50},
        {0, 1, 0, 50, 1, -49},    {0, -1, 0, -50, -1, 49},
        // At the ends the semitones stop at -127..127.
        {120, 30, 24, 30, 127, -40}, {-120, -30, -24, -30, -127, 40}, {127, 50, 0, 1, 127, -49},
    };
    for (const Case& c : cases) {
        EditingFixture f;
        mp_Zones& z = f.add(40, 50);
        z.RootKey = 45;
        z.SemitoneOffset = c.semi;
        z.TuneOffset = c.tune;
        EXPECT_TRUE(f.ins.tuneZones(c.addSemi, c.addCents, false));
        const mp_Zones& r = f.ins.ZoneSamples[0];
        EXPECT_EQ(r.SemitoneOffset, c.wantSemi) << c.semi << "," << c.tune;
        EXPECT_EQ(r.TuneOffset, c.wantTune) << c.semi << "," << c.tune;
        EXPECT_EQ(r.RootKey, 45);
        EXPECT_EQ(r.KeyLow, 40);
    }
}

TEST(ZoneBulkEdits, NothingHappensWithoutZonesOrWithoutAShift)
{
    EditingFixture empty;
    const Instrument::ZoneInfoRemoval all{true, true, true, true, true, true, true, true};
    EXPECT_FALSE(empty.ins.transposeZones(3, true));
    EXPECT_FALSE(empty.ins.tuneZones(1, 1, true));
    EXPECT_FALSE(empty.ins.removeZoneInfo(all, Scope::AllGroups));
    EXPECT_FALSE(empty.ins.removeZoneInfo(all, Scope::Selected));
    EXPECT_FALSE(empty.ins.setSampleFolderForAllZones(QStringLiteral("/x")));
    EXPECT_FALSE(empty.ins.activateOneShotConstantPitch(true, true, true));
    EXPECT_EQ(empty.host.groupRebuilds, 0);
    // The false results come before any deselecting, so the host hears of no selection change.
    EXPECT_TRUE(empty.host.changeSampleStates.isEmpty()) << "nothing deselected";

    BulkFixture f;
    // A shift of zero returns early even though there are zones, and the selection survives.
    EXPECT_FALSE(f.ins.transposeZones(0, true));
    EXPECT_FALSE(f.ins.tuneZones(0, 0, true));
    EXPECT_TRUE(f.ins.ZoneSamples[1].Selected);
    EXPECT_EQ(f.host.groupRebuilds, 0);
}

TEST(ZoneBulkEdits, AScopeWithoutZonesOnlyDeselectsAndRedisplays)
{
    BulkFixture f;
    f.ins.SelectedGroup = 1;
    // With this zone moved to group 0, the shown group 1 is empty. That still counts as a run: the
    // transpose returns true, as does the removal with nothing ticked.
    f.ins.ZoneSamples[2].GroupNumber = 0;
    const Instrument::ZoneInfoRemoval nothing;
    EXPECT_TRUE(f.ins.removeZoneInfo(nothing, Scope::AllGroups));
    EXPECT_TRUE(f.ins.transposeZones(5, false));
    EXPECT_EQ(f.changed(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(f.anySelected());
    EXPECT_EQ(f.host.groupRebuilds, 2);
}

TEST(ZoneBulkEdits, RemovalWritesOnlyTheTickedFields)
{
    BulkFixture f;
    Instrument::ZoneInfoRemoval what;
    what.sampleEnd = what.loopStart = what.loopEnd = what.loopTune = true; // the dialog's opening ticks
    // Loop settings written as text in the extended parameters are not part of the removal and
    // must come through unchanged.
    f.ins.ZoneSamples[0].ExtendedParameters = QStringLiteral(" loop_mode=one_shot");
    ASSERT_TRUE(f.ins.removeZoneInfo(what, Scope::ShownGroup));
    // A reference, not a copy, so the checks after the second removal see the new values.
    const mp_Zones& z = f.ins.ZoneSamples[0];
    EXPECT_EQ(z.Samplestart, 10);
    EXPECT_EQ(z.Sampleend, -1);
    EXPECT_EQ(z.loopstart, -1);
    EXPECT_EQ(z.loopend, -1);
    EXPECT_EQ(z.looptune, 0);
    EXPECT_TRUE(z.OneShot);
    EXPECT_TRUE(z.ConstantPitch);
    EXPECT_EQ(z.TuneOffset, 20);
    EXPECT_EQ(z.ExtendedParameters, QStringLiteral(" loop_mode=one_shot"));

    // The ticks are given by position: those set here are sample start, one-shot, constant pitch
    // and fine tune, the ones left out above. Reordering the members of ZoneInfoRemoval would
    // silently change what this removes.
    const Instrument::ZoneInfoRemoval rest{true, false, false, false, true, false, true, true};
    ASSERT_TRUE(f.ins.removeZoneInfo(rest, Scope::ShownGroup));
    EXPECT_EQ(z.Samplestart, -1);
    EXPECT_FALSE(z.OneShot);
    EXPECT_FALSE(z.ConstantPitch);
    EXPECT_EQ(z.TuneOffset, 0);
    EXPECT_EQ(z.SemitoneOffset, 3) << "fine tune only";
}

TEST(ZoneBulkEdits, OneSampleFolderEmptiesTheOffsetPath)
{
    // The folder is stored exactly as given: spaces are not trimmed and no slash is added.
    for (const QString& folder : {QString(), QStringLiteral(" /new dir "), QStringLiteral("rel/ative/")}) {
        BulkFixture f;
        f.ins.setOffsetPath(QStringLiteral("offset/"));
        // One zone starts with a folder of its own, to show that it is overwritten like the
        // others.
        f.ins.ZoneSamples[1].pathtosample = QStringLiteral("/elsewhere");
        f.ins.ZoneSamples[2].Samplename = QStringLiteral("sub/b.wav");
        ASSERT_TRUE(f.ins.setSampleFolderForAllZones(folder));
        EXPECT_EQ(f.ins.offsetPath(), QString());
        for (const mp_Zones& z : f.ins.ZoneSamples)
            EXPECT_EQ(z.pathtosample, folder);
        EXPECT_FALSE(f.anySelected());
        EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
        EXPECT_EQ(f.host.groupRebuilds, 1);
        EXPECT_EQ(f.host.sampleFileChanges, 1);
        // The number of text changes is left open; there must be at least one.
        EXPECT_GE(f.host.instrumentTextChanges, 1);
    }
    BulkFixture f;
    f.ins.ZoneSamples[2].Samplename = QStringLiteral("sub/b.wav");
    // With folder and offset path both empty, the complete path is just the sample name, including
    // its subfolder.
    f.ins.setSampleFolderForAllZones(QString());
    EXPECT_EQ(f.ins.GetCompleteSamplePath(2), QStringLiteral("sub/b.wav"));
}

TEST(ZoneBulkEdits, AnOuterHoldKeepsTheFlagSet)
{
    BulkFixture f;
    // An edit run while someone else holds the flag must leave it set on return, not simply clear
    // it. The guard is declared after the fixture, so it is destroyed before the instrument it was
    // given.
    UpdateFlagGuard outer(f.ins);
    f.ins.transposeZones(1, true);
    EXPECT_TRUE(f.ins.GeraedeLaeuftUpdate);
}
