#include "EditingFixture.h"
#include "formats/sfz/SfzReader.h"
#include "settings/Preferences.h"

using Ranges = std::vector<std::pair<qint64, qint64>>;

// ---- creating and deleting single zones ----

TEST(NewZone, ClampsKeyAndVelocities)
{
    struct Case {
        qint64 key, veloLow, veloHigh;
        qint64 expKey, expLow, expHigh;
    };
    const std::vector<Case> cases{
        {-5, 0, 127, 0, 0, 127},   {200, 0, 127, 127, 0, 127}, {60, 100, 50, 60, 50, 50},
        {60, -10, 300, 60, 0, 127}, {60, 200, -3, 60, 0, 0},   {60, 127, 127, 60, 127, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " velocity " << c.veloLow << ".." << c.veloHigh);
        EditingFixture f;
        f.ins.LegeNeueZoneAn(QStringLiteral("/s"), QStringLiteral("a.wav"), c.key, c.veloLow, c.veloHigh, false);
        const mp_Zones& z = f.ins.ZoneSamples.back();
        EXPECT_EQ(z.RootKey, c.expKey);
        EXPECT_EQ(z.KeyLow, c.expKey);
        EXPECT_EQ(z.KeyHigh, c.expKey);
        EXPECT_EQ(z.VeloLow, c.expLow);
        EXPECT_EQ(z.VeloHigh, c.expHigh);
    }
}

TEST(NewZone, AppendsUnselectedZoneToShownGroup)
{
    EditingFixture f(3, 2);
    f.add(10, 20).Selected = true;
    f.ins.LegeNeueZoneAn(QStringLiteral(" /samples "), QStringLiteral(" kick.wav"), 36, 0, 127, true);
    ASSERT_EQ(f.ins.ZoneSamples.size(), 2u);
    EXPECT_TRUE(f.ins.ZoneSamples[0].Selected);
    const mp_Zones& z = f.ins.ZoneSamples[1];
    EXPECT_EQ(z.Samplename, QStringLiteral(" kick.wav"));
    EXPECT_EQ(z.pathtosample, QStringLiteral(" /samples "));
    EXPECT_EQ(z.GroupNumber, 2);
    EXPECT_FALSE(z.Selected);
    EXPECT_TRUE(z.OneShot);
    EXPECT_EQ(z.Samplestart, -1);
    EXPECT_EQ(z.Sampleend, -1);
    EXPECT_EQ(z.loopstart, -1);
    EXPECT_EQ(z.loopend, -1);
    EXPECT_EQ(z.Volume, 0.0);
    EXPECT_TRUE(z.ExtendedParameters.isEmpty());
    EXPECT_EQ(f.host.zoneImageRefreshes + f.host.groupRebuilds, 0);
}

TEST(NewZone, AlwaysNamesAnExistingGroup)
{
    EditingFixture beyond(2, 5);
    beyond.ins.LegeNeueZoneAn({}, {}, 60, 0, 127, false);
    EXPECT_EQ(beyond.ins.ZoneSamples.back().GroupNumber, 1);
    EXPECT_TRUE(beyond.groupsConsistent());

    EditingFixture none(0, 0);
    none.ins.LegeNeueZoneAn({}, {}, 60, 0, 127, false);
    ASSERT_EQ(none.ins.mapGroups.size(), 1u);
    EXPECT_EQ(none.ins.mapGroups[0].Name, QStringLiteral("Group 01"));
    EXPECT_TRUE(none.groupsConsistent());
}

TEST(DeleteZone, DeletesFirstSelectedZoneOfShownGroup)
{
    EditingFixture f(2, 0);
    f.add(0, 0, 0, 127, 1, "other").Selected = true;
    f.add(1, 1, 0, 127, 0, "a");
    f.add(2, 2, 0, 127, 0, "b").Selected = true;
    f.add(3, 3, 0, 127, 0, "c").Selected = true;
    f.ins.SampleNrWirdPerMausEditiert = 2;
    f.ins.ActionDeleteZone();
    EXPECT_EQ(f.zoneNames(), (QStringList{"other", "a", "c"}));
    EXPECT_FALSE(f.anySelected());
    EXPECT_EQ(f.ins.SampleNrWirdPerMausEditiert, -1);
    EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(f.host.zoneImageRefreshes, 1);
}

TEST(DeleteZone, WithoutActiveZoneOnlyDeselectsAndRedraws)
{
    EditingFixture f(2, 0);
    f.add(0, 0, 0, 127, 1).Selected = true;
    f.ins.ActionDeleteZone();
    EXPECT_EQ(f.ins.ZoneSamples.size(), 1u);
    EXPECT_FALSE(f.anySelected());
    EXPECT_EQ(f.host.zoneImageRefreshes, 1);
}

TEST(DeleteZone, KeepsCallersFlagAndIgnoresEmptyInstrument)
{
    EditingFixture f;
    f.add(0, 0).Selected = true;
    f.ins.GeraedeLaeuftUpdate = true;
    f.ins.ActionDeleteZone();
    EXPECT_TRUE(f.ins.ZoneSamples.empty());
    EXPECT_TRUE(f.ins.GeraedeLaeuftUpdate);
    // The group stays, empty.
    EXPECT_EQ(f.ins.mapGroups.size(), 1u);
    EXPECT_FALSE(f.ins.GroupHasSamples());

    EditingFixture empty;
    empty.ins.ActionDeleteZone();
    EXPECT_EQ(empty.host.zoneImageRefreshes, 0);
    EXPECT_FALSE(empty.ins.GeraedeLaeuftUpdate);
}

TEST(GroupHasSamples, AnswersForShownGroupOnly)
{
    EditingFixture f(2, 0);
    EXPECT_FALSE(f.ins.GroupHasSamples());
    f.add(0, 0, 0, 127, 1);
    EXPECT_FALSE(f.ins.GroupHasSamples());
    f.ins.SelectedGroup = 1;
    EXPECT_TRUE(f.ins.GroupHasSamples());
}

// ---- range commands on the shown group ----

TEST(FixKeyRanges, SetsShownGroupToRootKeys)
{
    EditingFixture f(2, 0);
    mp_Zones& a = f.add(10, 90, 5, 50);
    a.RootKey = 60;
    a.Selected = true;
    f.add(0, 127).RootKey = 72;
    mp_Zones& other = f.add(20, 30, 0, 127, 1);
    other.RootKey = 100;
    other.Selected = true;
    // Keys the wrong way round, which no note plays, are put on the root too.
    f.add(70, 60).RootKey = 65;
    EXPECT_FALSE(f.ins.ToolsFixkeyrangestorootkey_Action());
    EXPECT_EQ(f.keyRanges(), (Ranges{{60, 60}, {72, 72}, {20, 30}, {65, 65}}));
    EXPECT_EQ(f.ins.ZoneSamples[0].VeloLow, 5);
    EXPECT_EQ(f.ins.ZoneSamples[0].VeloHigh, 50);
    EXPECT_FALSE(f.ins.ZoneSamples[0].Selected);
    EXPECT_TRUE(f.ins.ZoneSamples[2].Selected);
    EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(f.host.zoneImageRefreshes, 1);

    EditingFixture empty;
    EXPECT_FALSE(empty.ins.ToolsFixkeyrangestorootkey_Action());
    EXPECT_EQ(empty.host.zoneImageRefreshes, 1);
}

TEST(TrimToGroupVelocity, DeletesOutsideNarrowsInsideAndListsDeleted)
{
    EditingFixture f(2, 0);
    f.ins.mapGroups[0].VeloLow = 64;
    f.ins.mapGroups[0].VeloHigh = 127;
    f.add(0, 0, 0, 127, 0, "full");
    f.add(1, 1, 0, 64, 0, "one shared");
    f.add(2, 2, 0, 63, 0, "below");
    f.add(3, 3, 100, 127, 0, "inside");
    f.add(4, 4, 0, 10, 1, "other group").Selected = true;
    f.add(5, 5, 0, 63, 0, "below too").Selected = true;
    f.add(6, 6, 0, 0, 0, "");
    f.ins.SampleNrWirdPerMausEditiert = 5;

    EXPECT_FALSE(f.ins.ToolsConvertGroupVelocitytoZones_Action());
    EXPECT_EQ(f.zoneNames(), (QStringList{"full", "one shared", "inside", "other group"}));
    std::vector<std::pair<qint64, qint64>> velos;
    for (const mp_Zones& z : f.ins.ZoneSamples)
        velos.emplace_back(z.VeloLow, z.VeloHigh);
    EXPECT_EQ(velos, (Ranges{{64, 127}, {64, 64}, {100, 127}, {0, 10}}));
    EXPECT_EQ(f.ins.mapGroups[0].VeloLow, 64);
    EXPECT_EQ(f.ins.mapGroups[0].VeloHigh, 127);
    // Highest index first; the nameless zone still has its line.
    ASSERT_EQ(f.host.messages.size(), 1);
    EXPECT_EQ(f.host.messages[0], QStringLiteral("The following zones have been deleted from this group: "
                                                 "\r\n\r\n\r\nbelow too\r\nbelow"));
    EXPECT_FALSE(f.anySelected());
    EXPECT_EQ(f.ins.SampleNrWirdPerMausEditiert, -1);
    EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(f.host.groupRebuilds, 1);
    EXPECT_TRUE(f.groupsConsistent());
}

TEST(TrimToGroupVelocity, NothingOutsideShowsNoBoxButDeselects)
{
    EditingFixture f(2, 1);
    f.add(0, 0, 10, 20, 0).Selected = true;
    f.add(1, 1, 0, 127, 1, "same name");
    f.add(2, 2, 0, 127, 1, "same name");
    f.ins.ToolsConvertGroupVelocitytoZones_Action();
    EXPECT_TRUE(f.host.messages.isEmpty());
    EXPECT_EQ(f.ins.ZoneSamples.size(), 3u);
    EXPECT_FALSE(f.anySelected());

    // Two zones of one name both outside: listed twice.
    f.ins.mapGroups[1].VeloLow = 0;
    f.ins.mapGroups[1].VeloHigh = 0;
    f.ins.ZoneSamples[1].VeloLow = f.ins.ZoneSamples[2].VeloLow = 5;
    f.ins.ToolsConvertGroupVelocitytoZones_Action();
    ASSERT_EQ(f.host.messages.size(), 1);
    EXPECT_TRUE(f.host.messages[0].endsWith("\r\n\r\nsame name\r\nsame name"));
    EXPECT_EQ(f.ins.ZoneSamples.size(), 1u);
}

TEST(TrimToGroupVelocity, EmptyInstrumentOrNoGroups)
{
    EditingFixture noZones;
    noZones.ins.ToolsConvertGroupVelocitytoZones_Action();
    EXPECT_EQ(noZones.host.groupRebuilds, 1);
    EXPECT_TRUE(noZones.host.messages.isEmpty());

    EditingFixture noGroups(0, 0);
    noGroups.add(0, 0, 0, 10).Selected = true;
    noGroups.ins.ToolsConvertGroupVelocitytoZones_Action();
    EXPECT_EQ(noGroups.ins.ZoneSamples.size(), 1u);
    EXPECT_TRUE(noGroups.ins.ZoneSamples[0].Selected);
    EXPECT_TRUE(noGroups.host.messages.isEmpty());
}

TEST(FullVelocityRange, SetsShownGroupOnly)
{
    EditingFixture f(2, 1);
    f.ins.mapGroups[0].VeloLow = 30;
    f.ins.mapGroups[1].VeloLow = 30;
    f.ins.mapGroups[1].VeloHigh = 90;
    f.add(0, 0, 40, 50, 1);
    EXPECT_FALSE(f.ins.ToolsSetgroupvelocitytofullrange_Action());
    EXPECT_EQ(f.ins.mapGroups[1].VeloLow, 0);
    EXPECT_EQ(f.ins.mapGroups[1].VeloHigh, 127);
    EXPECT_EQ(f.ins.mapGroups[0].VeloLow, 30);
    EXPECT_EQ(f.ins.ZoneSamples[0].VeloLow, 40);
    EXPECT_EQ(f.ins.ZoneSamples[0].VeloHigh, 50);
    EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(f.host.groupRebuilds, 1);

    EditingFixture noGroups(0, 0);
    EXPECT_FALSE(noGroups.ins.ToolsSetgroupvelocitytofullrange_Action());
    EXPECT_TRUE(noGroups.ins.mapGroups.empty());
}

// ---- deleting all zones of the shown group ----

TEST(DeleteAllZonesFromGroup, OnlyTheDestructiveButtonDeletes)
{
    struct Case {
        const char* what;
        QList<int> answers;
        bool declined;
    };
    const std::vector<Case> cases{
        {"Remove all zones", {1}, false},
        {"Cancel", {0}, true},
        {"Escape or closed", {-1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditingFixture f(3, 0);
        for (qint64 g : {0, 1, 0, 2, 0})
            f.add(0, 0, 0, 127, g, QStringLiteral("z%1").arg(f.ins.ZoneSamples.size()));
        f.ins.ZoneSamples[1].Selected = true;
        f.host.askAnswers = c.answers;
        EXPECT_EQ(f.ins.EditDeleteallzonesfromgroup_Action(), c.declined);
        ASSERT_EQ(f.host.questions.size(), 1);
        EXPECT_EQ(f.host.questions[0], QStringLiteral("Do you really want to remove all zones from current group?"));
        EXPECT_EQ(f.host.questionButtons[0],
                  (QStringList{"Cancel", "Remove all zones from current group"}));
        if (c.declined) {
            EXPECT_EQ(f.ins.ZoneSamples.size(), 5u);
            EXPECT_TRUE(f.ins.ZoneSamples[1].Selected);
            EXPECT_EQ(f.host.zoneImageRefreshes, 0);
        } else {
            EXPECT_EQ(f.zoneNames(), (QStringList{"z1", "z3"}));
            EXPECT_EQ(f.zoneGroups(), (std::vector<qint64>{1, 2}));
            EXPECT_FALSE(f.anySelected());
            EXPECT_EQ(f.host.zoneImageRefreshes, 1);
        }
        EXPECT_EQ(f.ins.mapGroups.size(), 3u);
        EXPECT_EQ(f.ins.SelectedGroup, 0);
        EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
        EXPECT_EQ(f.host.groupRebuilds, 0);
    }
}

TEST(DeleteAllZonesFromGroup, EmptyGroupAndCallersFlag)
{
    EditingFixture empty(2, 1);
    empty.add(0, 0, 0, 127, 0).Selected = true;
    empty.host.askAnswers = {1};
    EXPECT_FALSE(empty.ins.EditDeleteallzonesfromgroup_Action());
    EXPECT_EQ(empty.host.questions.size(), 1);
    EXPECT_TRUE(empty.ins.ZoneSamples[0].Selected);
    EXPECT_EQ(empty.host.zoneImageRefreshes, 0);

    EditingFixture flagged;
    flagged.add(0, 0);
    flagged.add(1, 1);
    flagged.ins.GeraedeLaeuftUpdate = true;
    flagged.host.askAnswers = {1};
    flagged.ins.EditDeleteallzonesfromgroup_Action();
    EXPECT_TRUE(flagged.ins.ZoneSamples.empty());
    EXPECT_TRUE(flagged.ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(flagged.ins.mapGroups.size(), 1u);
}

// ---- removing all extended parameters ----

namespace {

struct ExtendedFixture : EditingFixture {
    ExtendedFixture() : EditingFixture(2, 1)
    {
        add(0, 0, 0, 127, 0).Selected = true;
        add(1, 1, 0, 127, 1);
    }
    bool allEmpty() const
    {
        for (const mp_Zones& z : ins.ZoneSamples)
            if (!z.ExtendedParameters.isEmpty())
                return false;
        for (const mp_Groups& g : ins.mapGroups)
            if (!g.ExtendedParameters.isEmpty())
                return false;
        return ins.GlobalAdditionals.isEmpty() && ins.keptSfzSections.empty();
    }
};

} // namespace

TEST(RemoveExtendedParameters, AsksOnlyWhenAnOpcodeIsSet)
{
    struct Case {
        const char* what;
        QString global, zone0, zone1, group0, group1;
        bool asks;
        bool keptSection = false; // an SFZ section of another name, kept as text
    };
    const std::vector<Case> cases{
        {"all empty", {}, {}, {}, {}, {}, false},
        {"text without =", "<master>", {}, " note", "<x>", {}, false},
        {"instrument text", " ampeg_release=2", {}, {}, {}, {}, true},
        {"zone of another group", {}, " tune=3", {}, {}, {}, true},
        {"last group only", {}, {}, {}, {}, " seq_length=2", true},
        {"kept section", {}, {}, {}, {}, {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExtendedFixture f;
        f.ins.GlobalAdditionals = c.global;
        f.ins.ZoneSamples[0].ExtendedParameters = c.zone0;
        f.ins.ZoneSamples[1].ExtendedParameters = c.zone1;
        f.ins.mapGroups[0].ExtendedParameters = c.group0;
        f.ins.mapGroups[1].ExtendedParameters = c.group1;
        if (c.keptSection)
            f.ins.keptSfzSections.push_back({QStringLiteral("<curve>\r\n curve_index=1\r\n"), 0, 1, false});
        f.host.askAnswers = {1};
        EXPECT_FALSE(f.ins.EditRemovaallextendedparameters_Action());
        EXPECT_EQ(f.host.questions.size(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(f.host.questionButtons[0], (QStringList{"Cancel", "Remove all extended parameters"}));
        }
        EXPECT_TRUE(f.allEmpty());
        EXPECT_FALSE(f.anySelected());
        EXPECT_EQ(f.ins.SelectedGroup, 1);
        EXPECT_EQ(f.ins.ZoneSamples.size(), 2u);
        EXPECT_EQ(f.ins.mapGroups.size(), 2u);
        EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
        EXPECT_EQ(f.host.groupRebuilds, 1);
    }
}

TEST(RemoveExtendedParameters, CancelAndEscapeKeepEverything)
{
    for (int answer : {0, -1}) {
        SCOPED_TRACE(answer);
        ExtendedFixture f;
        f.ins.GlobalAdditionals = " a=1";
        f.ins.ZoneSamples[1].ExtendedParameters = " b=2";
        f.ins.mapGroups[0].ExtendedParameters = " c=3";
        f.host.askAnswers = {answer};
        EXPECT_TRUE(f.ins.EditRemovaallextendedparameters_Action());
        EXPECT_EQ(f.host.questions[0],
                  QStringLiteral("Do you really want to remove all extended parameters from this instrument?"));
        EXPECT_EQ(f.ins.GlobalAdditionals, QStringLiteral(" a=1"));
        EXPECT_EQ(f.ins.ZoneSamples[1].ExtendedParameters, QStringLiteral(" b=2"));
        EXPECT_EQ(f.ins.mapGroups[0].ExtendedParameters, QStringLiteral(" c=3"));
        EXPECT_TRUE(f.ins.ZoneSamples[0].Selected);
        EXPECT_EQ(f.host.groupRebuilds, 0);
    }
}

// The question names what the removal takes beyond the zones' and groups'
// texts: the <control> settings a controller condition may depend on and
// each kind of section kept as the file had it, with their counts.
TEST(RemoveExtendedParameters, TheQuestionNamesTheControlSettingsAndKeptSections)
{
    const struct {
        const char* sfz;
        const char* named; // in the question's explanation; empty: nothing of the kind
    } cases[] = {
        {"<control> set_cc20=64 label_cc20=Kick pedal\n<sample> name=tone.wav data=AAAA\n"
         "<curve> curve_index=1 v000=0\n<curve> curve_index=2\n<region> sample=kick.wav key=36 locc20=1",
         "It also removes 2 setting(s) of <control> (start values of controllers such as set_cc, on which the "
         "zones' controller conditions may depend, and their names) and 3 section(s) kept as the file had them: "
         "1 <sample> (embedded sample data), 2 <curve>."},
        {"<CONTROL> set_hdcc7=0.5\n<region> sample=a.wav",
         "It also removes 1 setting(s) of <control> (start values of controllers such as set_cc, on which the "
         "zones' controller conditions may depend, and their names)."},
        {"<effect> type=reverb\n<region> sample=a.wav fil_type=lpf_2p",
         "It also removes 1 section(s) kept as the file had them: 1 <effect>."},
        {"<control> default_path=x/\n<region> sample=a.wav fil_type=lpf_2p", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        ScriptedHost host;
        Instrument ins(&host);
        ASSERT_TRUE(OpenSFZText(ins, QStringLiteral("/nowhere/kit.sfz"), QString::fromUtf8(c.sfz), Preferences{}));
        host.askAnswers = {0};
        EXPECT_TRUE(ins.EditRemovaallextendedparameters_Action());
        ASSERT_EQ(host.questionExplanations.size(), 1);
        const QString explanation = host.questionExplanations[0];
        EXPECT_TRUE(explanation.startsWith(QLatin1String("All SFZ parameters that are not directly supported")));
        if (*c.named)
            EXPECT_TRUE(explanation.contains(QLatin1String("\n\n") + QString::fromUtf8(c.named)))
                << explanation.toStdString();
        else
            EXPECT_FALSE(explanation.contains(QLatin1String("It also removes"))) << explanation.toStdString();
    }
}
