#include "model/GroupOperations.h"

#include "notenames/RootkeyNameConv.h"

#include "EditingFixture.h"

namespace {

QStringList groupNames(const Instrument& ins)
{
    QStringList r;
    for (const mp_Groups& g : ins.mapGroups)
        r << g.Name;
    return r;
}

// Records whether the update flag was still set when the redisplay began.
class FlagWatchingHost : public ScriptedHost {
public:
    const Instrument* ins = nullptr;
    QList<bool> flagAtRebuild;
    void CheckGroupsUndPasseFelderAn() override
    {
        ScriptedHost::CheckGroupsUndPasseFelderAn();
        flagAtRebuild << ins->updateInProgress();
    }
};

struct VeloCase {
    const char* low;
    const char* high;
    qint64 expLow;
    qint64 expHigh;
};

} // namespace

// ---- creating a group ----

TEST(CreateNewGroup, VelocityFieldsReadAsPanelFields)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    const VeloCase cases[] = {
        {"", "100", 0, 127},      // no low: the full range, high ignored
        {"20", "100", 20, 100},
        {"64", "64", 64, 64},
        {"100", "20", 0, 127},    // inverted: the full range, not swapped
        {"64", "", 64, 127},      // an empty high reads as the top
        {"0", "", 0, 127},
        {"64", "   ", 64, 127},
        {"  ", "100", 0, 100},    // a blank low counts as typed and reads 0
        {"200", "300", 127, 127},
        {"-5", "10", 0, 10},
        {"64.7", "100", 64, 100},
        {"c4", "C5", 60, 72},
        {"abc", "90", 0, 90},
    };
    for (const VeloCase& c : cases) {
        SCOPED_TRACE(std::string(c.low) + " / " + c.high);
        EditingFixture f(2, 0);
        const qint64 made = CreateNewGroup(f.ins, QStringLiteral("Pads"), QString::fromLatin1(c.low),
                                           QString::fromLatin1(c.high));
        ASSERT_EQ(made, 2);
        EXPECT_EQ(f.ins.mapGroups[2].VeloLow, c.expLow);
        EXPECT_EQ(f.ins.mapGroups[2].VeloHigh, c.expHigh);
    }
}

TEST(CreateNewGroup, AppendsAnEmptyShownGroupAndRedisplaysWithTheFlagClear)
{
    EditingFixture f(3, 0);
    FlagWatchingHost host;
    host.ins = &f.ins;
    f.ins.setHost(&host);
    f.add(0, 10).Selected = true;

    EXPECT_EQ(CreateNewGroup(f.ins, QStringLiteral("  Soft  strings \t"), {}, {}), 3);
    EXPECT_EQ(groupNames(f.ins), (QStringList{"G0", "G1", "G2", "Soft  strings"}));
    const mp_Groups& g = f.ins.mapGroups[3];
    EXPECT_EQ(g.sw_last_notenr, -1);
    EXPECT_EQ(g.sw_controllernr, -1);
    EXPECT_EQ(g.sw_controllerlow, -1);
    EXPECT_EQ(g.sw_controllerhigh, -1);
    EXPECT_EQ(g.KeyLow, 0);
    EXPECT_EQ(g.KeyHi, 127);
    EXPECT_EQ(g.Volume, 0);
    EXPECT_FALSE(g.TriggerOnRelease);
    EXPECT_TRUE(g.lorand.isEmpty());
    EXPECT_EQ(f.ins.SelectedGroup, 3);
    EXPECT_EQ(f.ins.ZoneSamples.size(), 1u);
    EXPECT_EQ(f.ins.ZoneSamples[0].GroupNumber, 0);
    EXPECT_EQ(host.flagAtRebuild, QList<bool>{false});
    EXPECT_EQ(host.zoneImageRefreshes, 1);
    EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);

    // A second group of the same name is made all the same.
    EXPECT_EQ(CreateNewGroup(f.ins, QStringLiteral("Soft  strings"), {}, {}), 4);
}

TEST(CreateNewGroup, ABlankNameAddsNothing)
{
    for (const QString& name : {QString(), QStringLiteral("   ")}) {
        EditingFixture f(2, 1);
        EXPECT_EQ(CreateNewGroup(f.ins, name, QStringLiteral("10"), QStringLiteral("20")), -1);
        EXPECT_EQ(f.ins.mapGroups.size(), 2u);
        EXPECT_EQ(f.ins.SelectedGroup, 1);
        EXPECT_EQ(f.host.groupRebuilds, 0);
        EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
    }
}

// ---- duplicating a group ----

TEST(DuplicateGroup, CopiesEverySettingAndTheZonesOfTheSource)
{
    EditingFixture f(3, 2);
    mp_Groups& src = f.ins.mapGroups[1];
    src.Name = QStringLiteral("Strings");
    src.VeloLow = 10;
    src.VeloHigh = 100;
    src.Volume = -3.25;
    src.Pan = 12.5;
    src.Voices = 4;
    src.TriggerOnRelease = true;
    src.ExtendedParameters = QStringLiteral(" amp_veltrack=50");
    src.sw_last_notenr = 36;
    src.sw_controllernr = 64;
    src.sw_controllerlow = 1;
    src.sw_controllerhigh = 99;
    src.KeyLow = 0;
    src.KeyHi = 0;
    src.lorand = QStringLiteral("0.2");
    src.hirand = QStringLiteral("0.6");
    const qint64 groupsOfZones[] = {1, 0, 1, 2, 0, 1};
    for (int i = 0; i < 6; ++i) {
        mp_Zones& z = f.add(i, i + 1, 0, 127, groupsOfZones[i], QStringLiteral("z%1").arg(i));
        z.Selected = true;
        z.RootKey = 40 + i;
        z.Samplenr4EXS = 7;
        z.NeverPlays = true;
    }

    ASSERT_EQ(DuplicateGroup(f.ins, 1, {}, {}, {}), 3);
    const mp_Groups& copy = f.ins.mapGroups[3];
    EXPECT_EQ(copy.Name, "Strings Copy");
    EXPECT_EQ(copy.VeloLow, 10);
    EXPECT_EQ(copy.VeloHigh, 100);
    EXPECT_EQ(copy.Volume, -3.25);
    EXPECT_EQ(copy.Pan, 12.5);
    EXPECT_EQ(copy.Voices, 4);
    EXPECT_TRUE(copy.TriggerOnRelease);
    EXPECT_EQ(copy.ExtendedParameters, " amp_veltrack=50");
    EXPECT_EQ(copy.sw_last_notenr, 36);
    EXPECT_EQ(copy.sw_controllernr, 64);
    EXPECT_EQ(copy.sw_controllerlow, 1);
    EXPECT_EQ(copy.sw_controllerhigh, 99);
    EXPECT_EQ(copy.KeyLow, 0);
    EXPECT_EQ(copy.KeyHi, 0);
    EXPECT_EQ(copy.lorand, "0.2");
    EXPECT_EQ(copy.hirand, "0.6");

    ASSERT_EQ(f.ins.ZoneSamples.size(), 9u);
    EXPECT_EQ(f.zoneGroups(), (std::vector<qint64>{1, 0, 1, 2, 0, 1, 3, 3, 3}));
    EXPECT_EQ(f.zoneNames(), (QStringList{"z0", "z1", "z2", "z3", "z4", "z5", "z0", "z2", "z5"}));
    for (size_t i = 6; i < 9; ++i) {
        EXPECT_FALSE(f.ins.ZoneSamples[i].Selected);
        EXPECT_EQ(f.ins.ZoneSamples[i].Samplenr4EXS, 0);
        EXPECT_FALSE(f.ins.ZoneSamples[i].NeverPlays);
    }
    EXPECT_EQ(f.ins.ZoneSamples[7].RootKey, 42);
    // The source's zones lose their selection, those of other groups keep it.
    for (size_t i : {0u, 2u, 5u})
        EXPECT_FALSE(f.ins.ZoneSamples[i].Selected) << i;
    for (size_t i : {1u, 3u, 4u})
        EXPECT_TRUE(f.ins.ZoneSamples[i].Selected) << i;
    EXPECT_EQ(f.ins.SelectedGroup, 3);
    EXPECT_EQ(f.host.groupRebuilds, 1);
    EXPECT_EQ(f.host.zoneImageRefreshes, 1);
    EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
}

TEST(DuplicateGroup, NameIsTheTypedTextOrTheSourcesWithCopy)
{
    struct Case {
        const char* source;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"Strings", "", "Strings Copy"},
        {"Strings", "   ", "Strings Copy"},
        {"Strings", "  Violas ", "Violas"},
        {"", "", " Copy"},
        {"Pad ", "", "Pad  Copy"},
    };
    for (const Case& c : cases) {
        EditingFixture f(1, 0);
        f.ins.mapGroups[0].Name = QString::fromLatin1(c.source);
        DuplicateGroup(f.ins, 0, QString::fromLatin1(c.typed), {}, {});
        EXPECT_EQ(f.ins.mapGroups.back().Name, QString::fromLatin1(c.expected)) << c.typed;
    }
}

TEST(DuplicateGroup, TypedVelocitiesReplaceTheSourceBounds)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    struct Case {
        qint64 srcLow, srcHigh;
        VeloCase v;
    };
    const Case cases[] = {
        {10, 100, {"", "", 10, 100}},
        {10, 100, {"  ", " ", 10, 100}},
        {10, 100, {"20", "", 20, 100}},
        {10, 100, {" 20 ", " 90 ", 20, 90}},
        {10, 100, {"127", "127", 127, 127}}, // a typed 127 is a value like any other
        {0, 127, {"127", "", 127, 127}},
        {10, 100, {"200", "", 10, 100}},     // 127..100 is inverted: the source's range
        {10, 100, {"100", "90", 10, 100}},
        {10, 50, {"100", "", 10, 50}},
        {10, 100, {"64", "64", 64, 64}},
        {0, 100, {"", "127", 0, 127}},
        {0, 100, {"", "300", 0, 127}},
        {0, 100, {"", "126", 0, 126}},
        {10, 100, {"-5", "", 0, 100}},
        {10, 100, {"abc", "", 0, 100}},
        {10, 100, {"64.9", "", 64, 100}},
        {10, 100, {"c4", "", 60, 100}},
        {90, 20, {"100", "50", 90, 20}},     // the source's own inverted pair comes unchecked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.srcLow) + ".." + std::to_string(c.srcHigh) + " " + c.v.low + " / " +
                     c.v.high);
        EditingFixture f(1, 0);
        f.ins.mapGroups[0].VeloLow = c.srcLow;
        f.ins.mapGroups[0].VeloHigh = c.srcHigh;
        ASSERT_EQ(DuplicateGroup(f.ins, 0, {}, QString::fromLatin1(c.v.low), QString::fromLatin1(c.v.high)), 1);
        EXPECT_EQ(f.ins.mapGroups[1].VeloLow, c.v.expLow);
        EXPECT_EQ(f.ins.mapGroups[1].VeloHigh, c.v.expHigh);
        EXPECT_EQ(f.ins.mapGroups[0].VeloLow, c.srcLow);
    }
}

TEST(DuplicateGroup, ASourceOutsideTheGroupsChangesNothing)
{
    for (qint64 source : {-1, 3, 40}) {
        EditingFixture f(3, 1);
        f.add(0, 0, 0, 127, 1).Selected = true;
        EXPECT_EQ(DuplicateGroup(f.ins, source, QStringLiteral("X"), {}, {}), -1);
        EXPECT_EQ(f.ins.mapGroups.size(), 3u);
        EXPECT_EQ(f.ins.ZoneSamples.size(), 1u);
        EXPECT_TRUE(f.ins.ZoneSamples[0].Selected);
        EXPECT_EQ(f.ins.SelectedGroup, 1);
        EXPECT_EQ(f.host.groupRebuilds, 0);
    }
}

TEST(DuplicateGroup, AGroupWithoutZonesIsCopiedAlone)
{
    EditingFixture f(2, 0);
    f.add(0, 0, 0, 127, 0);
    EXPECT_EQ(DuplicateGroup(f.ins, 1, {}, {}, {}), 2);
    EXPECT_EQ(f.zoneGroups(), std::vector<qint64>{0});
    EXPECT_EQ(f.ins.SelectedGroup, 2);
}

// ---- deleting a group: zones moved or removed ----

TEST(MoveZonesAndDeleteGroup, ZonesJoinTheTargetAndLaterGroupsMoveDown)
{
    struct Case {
        const char* what;
        int groups;
        qint64 deleted;
        qint64 target;
        std::vector<qint64> zoneGroups;
        std::vector<qint64> expZoneGroups;
        QStringList expGroups;
        qint64 expShown;
    };
    const std::vector<Case> cases{
        {"group 1 into 3 of four", 4, 1, 3, {0, 1, 2, 3, 1}, {0, 2, 1, 2, 2}, {"G0", "G2", "G3"}, 2},
        {"group 2 into 0", 4, 2, 0, {2, 3, 0, 1}, {0, 2, 0, 1}, {"G0", "G1", "G3"}, 0},
        {"group 0 into 1", 3, 0, 1, {0, 1, 2, 0}, {0, 0, 1, 0}, {"G1", "G2"}, 0},
        {"the last group", 3, 2, 0, {2, 1, 0}, {0, 1, 0}, {"G0", "G1"}, 0},
        {"the last into the one before", 3, 2, 1, {2, 1, 0}, {1, 1, 0}, {"G0", "G1"}, 1},
        {"two groups", 2, 1, 0, {1, 0, 1}, {0, 0, 0}, {"G0"}, 0},
        {"no zones at all", 2, 0, 1, {}, {}, {"G1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditingFixture f(c.groups, c.deleted);
        for (qint64 g : c.zoneGroups)
            f.add(5, 9, 3, 90, g).Selected = true;
        f.ins.mapGroups[static_cast<size_t>(c.target)].VeloLow = 20;
        ASSERT_TRUE(MoveZonesAndDeleteGroup(f.ins, c.deleted, c.target));
        EXPECT_EQ(f.zoneGroups(), c.expZoneGroups);
        EXPECT_EQ(groupNames(f.ins), c.expGroups);
        EXPECT_EQ(f.ins.SelectedGroup, c.expShown);
        EXPECT_TRUE(f.groupsConsistent());
        // Nothing else of the zones or the target group changes.
        EXPECT_EQ(f.ins.mapGroups[static_cast<size_t>(c.expShown)].VeloLow, 20);
        for (const mp_Zones& z : f.ins.ZoneSamples) {
            EXPECT_EQ(z.KeyLow, 5);
            EXPECT_EQ(z.VeloHigh, 90);
            EXPECT_TRUE(z.Selected);
        }
        EXPECT_EQ(f.host.groupRebuilds, 1);
        EXPECT_EQ(f.host.zoneImageRefreshes, 1);
    }
}

TEST(MoveZonesAndDeleteGroup, TheSameGroupOrNoGroupChangesNothing)
{
    for (auto [deleted, target] : {std::pair<qint64, qint64>{1, 1}, {1, 3}, {-1, 0}, {3, 0}}) {
        EditingFixture f(3, 1);
        f.add(0, 0, 0, 127, 1);
        EXPECT_FALSE(MoveZonesAndDeleteGroup(f.ins, deleted, target));
        EXPECT_EQ(f.ins.mapGroups.size(), 3u);
        EXPECT_EQ(f.zoneGroups(), std::vector<qint64>{1});
        EXPECT_EQ(f.host.groupRebuilds, 0);
    }
}

TEST(DeleteGroupWithZones, ZonesGoWithTheGroupAndTheLastGroupIsShown)
{
    struct Case {
        const char* what;
        int groups;
        qint64 deleted;
        std::vector<qint64> zoneGroups;
        QStringList expZones;
        std::vector<qint64> expZoneGroups;
        qint64 expShown;
    };
    const std::vector<Case> cases{
        {"middle of three", 3, 1, {0, 1, 2, 1, 0}, {"z0", "z2", "z4"}, {0, 1, 0}, 1},
        {"zones spread among others", 3, 1, {1, 0, 1, 2, 0, 1, 2}, {"z1", "z3", "z4", "z6"}, {0, 1, 0, 1}, 1},
        {"the highest group", 3, 2, {2, 0, 1}, {"z1", "z2"}, {0, 1}, 1},
        {"first of two", 2, 0, {0, 1, 1}, {"z1", "z2"}, {0, 0}, 0},
        {"all zones but one in it", 3, 0, {0, 0, 2, 0}, {"z2"}, {1}, 1},
        {"every zone in it", 3, 1, {1, 1}, {}, {}, 1},
        {"a group without zones", 3, 0, {1, 2}, {"z0", "z1"}, {0, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditingFixture f(c.groups, c.deleted);
        int i = 0;
        for (qint64 g : c.zoneGroups)
            f.add(0, 0, 0, 127, g, QStringLiteral("z%1").arg(i++));
        f.ins.SampleNrWirdPerMausEditiert = 1;
        ASSERT_TRUE(DeleteGroupWithZones(f.ins, c.deleted));
        EXPECT_EQ(f.zoneNames(), c.expZones);
        EXPECT_EQ(f.zoneGroups(), c.expZoneGroups);
        EXPECT_EQ(f.ins.SelectedGroup, c.expShown);
        EXPECT_EQ(f.ins.mapGroups.size(), static_cast<size_t>(c.groups - 1));
        EXPECT_TRUE(f.groupsConsistent());
        EXPECT_EQ(f.host.groupRebuilds, 1);
        EXPECT_EQ(f.host.zoneImageRefreshes, 1);
    }
}

TEST(DeleteGroupWithZones, TheOnlyGroupOrNoGroupStays)
{
    for (auto [groups, deleted] : {std::pair<int, qint64>{1, 0}, {3, 3}, {3, -1}}) {
        EditingFixture f(groups, 0);
        f.add(0, 0, 0, 127, 0);
        EXPECT_FALSE(DeleteGroupWithZones(f.ins, deleted));
        EXPECT_EQ(f.ins.mapGroups.size(), static_cast<size_t>(groups));
        EXPECT_EQ(f.ins.ZoneSamples.size(), 1u);
    }
}

TEST(DeleteGroupDialog, PreselectsTheGroupNextToTheDeletedOne)
{
    struct Case {
        qint64 deleted, rows, expected;
    };
    for (const Case c : {Case{0, 4, 1}, Case{1, 4, 0}, Case{3, 4, 2}, Case{3, 3, 2}, Case{0, 1, 0},
                         Case{0, 0, -1}, Case{-1, 3, -1}, Case{7, 3, 2}})
        EXPECT_EQ(DeleteGroupPreselectedRow(c.deleted, c.rows), c.expected) << c.deleted << " of " << c.rows;
}

// ---- what the dialogs list ----

TEST(GroupTriggerText, PiecesInTheirOrderEachEndingInABlank)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    struct Case {
        bool release;
        qint64 cc;
        qint64 key;
        const char* expected;
    };
    const Case cases[] = {
        {false, -1, -1, ""},
        {true, -1, -1, "Release "},
        {false, 0, -1, "CC#0 "},
        {false, -1, 0, "Key 0 (c-1) "},
        {false, -1, 130, "Key 130 () "},
        {true, 64, 36, "Release CC#64 Key 36 (c2) "},
    };
    for (const Case& c : cases) {
        mp_Groups g = Instrument::defaultGroup();
        g.TriggerOnRelease = c.release;
        g.sw_controllernr = c.cc;
        g.sw_last_notenr = c.key;
        EXPECT_EQ(GroupTriggerText(g), QString::fromLatin1(c.expected));
    }
    mp_Groups g = Instrument::defaultGroup();
    g.sw_last_notenr = 60;
    RootkeyNameConv::FillNoteListAtStart(false);
    EXPECT_EQ(GroupTriggerText(g), "Key 60 (c3) ");
    RootkeyNameConv::FillNoteListAtStart(true);
}

TEST(GroupListSnapshot, MatchesUntilTheListedGroupsOrTheShownGroupChange)
{
    EditingFixture f(3, 1);
    const GroupListSnapshot seen = GroupListSnapshot::of(f.ins);
    EXPECT_TRUE(seen.stillMatches(f.ins));
    f.ins.mapGroups[1].VeloLow = 30; // not what the list shows
    EXPECT_TRUE(seen.stillMatches(f.ins));

    EditingFixture renamed(3, 1);
    renamed.ins.mapGroups[2].Name = QStringLiteral("other");
    EXPECT_FALSE(seen.stillMatches(renamed.ins));
    EditingFixture added(4, 1);
    EXPECT_FALSE(seen.stillMatches(added.ins));
    EditingFixture removed(2, 1);
    EXPECT_FALSE(seen.stillMatches(removed.ins));
    EditingFixture otherShown(3, 0);
    EXPECT_FALSE(seen.stillMatches(otherShown.ins));
    EXPECT_TRUE(seen.sameGroups(otherShown.ins));
    EXPECT_FALSE(seen.sameGroups(renamed.ins));
}
