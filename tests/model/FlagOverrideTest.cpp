#include "model/Instrument.h"

#include <gtest/gtest.h>

namespace {

mp_Zones flagged(qint64 group, const char* text)
{
    mp_Zones z;
    z.GroupNumber = group;
    z.OneShot = z.ConstantPitch = true;
    z.ExtendedParameters = QString::fromUtf8(text);
    return z;
}

mp_Groups releasing(const char* text)
{
    mp_Groups g = Instrument::defaultGroup();
    g.TriggerOnRelease = true;
    g.ExtendedParameters = QString::fromUtf8(text);
    return g;
}

} // namespace

TEST(FlagOverride, TextClearsTheFlagsItNames)
{
    const struct {
        const char *zoneText, *groupText;
        bool oneShot, constantPitch, release;
    } cases[] = {
        {"", "", true, true, true},
        {" loop_mode=loop_continuous", "", false, true, true},
        {"LoopMode=one_shot", "", false, true, true},
        {"loop_mode=one_shot pitch_keytrack=0", "", false, false, true},
        // A group's text comes before the region line that states the zone's flags.
        {"", "pitch_keytrack=50", true, true, true},
        {"", "LOOP_MODE=no_loop", true, true, true},
        {"", "loop_mode=loop_continuous pitch_keytrack=100 trigger=attack", true, true, false},
        {"", "trigger=attack", true, true, false},
        {"trigger=release", "", true, true, true},
        {"loop_mode", "loop_mode =one_shot pitch_keytrack", true, true, true},
        // Only an item of the whole name clears a flag.
        {"xpitch_keytrack=1 my_loop_mode=2", "xtrigger=1", true, true, true},
        {"my_loopmode=no_loop", "release_trigger=1 my_trigger=attack", true, true, true},
        {"a=1 PITCH_KEYTRACK=1 loopmode=no_loop", "b=2 trigger=attack", false, false, false},
    };
    for (const auto& c : cases) {
        Instrument in;
        in.mapGroups = {releasing(c.groupText)};
        in.ZoneSamples = {flagged(0, c.zoneText)};
        in.UeberArbeiteTriggerConstantPitch();
        EXPECT_EQ(in.ZoneSamples[0].OneShot, c.oneShot) << c.zoneText << " / " << c.groupText;
        EXPECT_EQ(in.ZoneSamples[0].ConstantPitch, c.constantPitch) << c.zoneText << " / " << c.groupText;
        EXPECT_EQ(in.mapGroups[0].TriggerOnRelease, c.release) << c.zoneText << " / " << c.groupText;
        const bool once[3] = {in.ZoneSamples[0].OneShot, in.ZoneSamples[0].ConstantPitch,
                              in.mapGroups[0].TriggerOnRelease};
        in.UeberArbeiteTriggerConstantPitch();
        EXPECT_EQ(in.ZoneSamples[0].OneShot, once[0]) << "a second run changes nothing";
        EXPECT_EQ(in.mapGroups[0].TriggerOnRelease, once[2]);
    }
}

TEST(FlagOverride, GroupsAreReachedThroughTheirZonesOnly)
{
    Instrument in;
    in.mapGroups = {releasing("pitch_keytrack=50 trigger=attack"), releasing("trigger=attack"), releasing("")};
    in.ZoneSamples = {flagged(0, ""), flagged(2, ""), flagged(7, "loop_mode=x"), flagged(-1, "loop_mode=x"),
                      flagged(0, "")};
    in.ZoneSamples[4].OneShot = false;
    in.GlobalAdditionals = QStringLiteral("loop_mode=one_shot");
    in.UeberArbeiteTriggerConstantPitch();
    EXPECT_TRUE(in.ZoneSamples[0].ConstantPitch) << "its group's text does not reach the zone";
    EXPECT_TRUE(in.ZoneSamples[0].OneShot);
    EXPECT_FALSE(in.ZoneSamples[4].OneShot) << "never set";
    EXPECT_TRUE(in.ZoneSamples[1].ConstantPitch) << "another group's text does not count";
    EXPECT_FALSE(in.mapGroups[0].TriggerOnRelease);
    EXPECT_TRUE(in.mapGroups[1].TriggerOnRelease) << "a group without zones is not looked at";
    EXPECT_TRUE(in.ZoneSamples[2].OneShot) << "a zone of no group is passed by";
    EXPECT_TRUE(in.ZoneSamples[3].OneShot);

    Instrument empty;
    empty.UeberArbeiteTriggerConstantPitch();
    EXPECT_TRUE(empty.ZoneSamples.empty());
}

TEST(FlagOverride, FoundWithoutChangingTheInstrument)
{
    Instrument in;
    in.mapGroups = {releasing("trigger=attack"), releasing("pitch_keytrack=50"), releasing("trigger=x")};
    in.ZoneSamples = {flagged(0, "loop_mode=x"), flagged(1, ""), flagged(1, "loopmode=y"), flagged(5, "loop_mode=x")};
    in.ZoneSamples[1].ConstantPitch = false;
    const Instrument::FlagOverrides found = in.TriggerConstantPitchOverrides();
    EXPECT_EQ(found.oneShot, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(found.constantPitch, (std::vector<bool>{false, false, false, false})) << "the group's text is not the zone's";
    EXPECT_EQ(found.trigger, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(in.ZoneSamples[0].OneShot && in.mapGroups[0].TriggerOnRelease);

    in.UeberArbeiteTriggerConstantPitch();
    const bool cleared[] = {!in.ZoneSamples[0].OneShot, !in.ZoneSamples[2].OneShot, !in.mapGroups[0].TriggerOnRelease};
    EXPECT_TRUE(cleared[0] && cleared[1] && cleared[2]);
    EXPECT_TRUE(in.ZoneSamples[1].OneShot && in.ZoneSamples[3].OneShot && in.mapGroups[2].TriggerOnRelease);
}
