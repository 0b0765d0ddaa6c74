#include "model/Instrument.h"
#include "model/Records.h"
#include "model/SavedFields.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

#include <variant>

namespace {
mp_Zones zone(qint64 keyLow, qint64 keyHigh, qint64 veloLow = 0, qint64 veloHigh = 127)
{
    mp_Zones z;
    z.KeyLow = keyLow;
    z.KeyHigh = keyHigh;
    z.VeloLow = veloLow;
    z.VeloHigh = veloHigh;
    return z;
}
} // namespace

TEST(Records, RangeTests)
{
    const struct {
        qint64 zoneLow, zoneHigh, low, high;
        bool shares;
    } cases[] = {
        {10, 20, 20, 30, true}, {10, 20, 0, 10, true},  {10, 20, 15, 15, true},  {10, 20, 0, 127, true},
        {10, 20, 21, 30, false}, {10, 20, 0, 9, false}, {10, 20, 30, 10, false},
        {30, 20, 0, 127, false}, {30, 20, 25, 25, false}, {0, 5, -10, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zone(c.zoneLow, c.zoneHigh).IsInKeyRange(c.low, c.high), c.shares)
            << c.zoneLow << ".." << c.zoneHigh << " vs " << c.low << ".." << c.high;
        EXPECT_EQ(zone(0, 127, c.zoneLow, c.zoneHigh).IsInVeloRange(c.low, c.high), c.shares);
    }
    const mp_Zones soft = zone(60, 60, 0, 63);
    EXPECT_FALSE(soft.IsInVeloRange(64, 127));
    EXPECT_TRUE(soft.IsInVeloRange(63, 127));
}

TEST(Records, ClampTouchesOnlyKeysVelocitiesAndRoot)
{
    mp_Zones z = zone(-5, 300, 128, -1);
    z.RootKey = 60;
    z.Volume = -200;
    z.TuneOffset = 500;
    z.Samplestart = -1;
    z.checkValuesFrom0to127();
    EXPECT_EQ(z.KeyLow, 0);
    EXPECT_EQ(z.KeyHigh, 127);
    EXPECT_EQ(z.VeloLow, 127);
    EXPECT_EQ(z.VeloHigh, 0) << "reversed bounds stay reversed";
    EXPECT_EQ(z.RootKey, 60);
    EXPECT_EQ(z.Volume, -200);
    EXPECT_EQ(z.TuneOffset, 500);
    EXPECT_EQ(z.Samplestart, -1);
}

// Whether two records hold the same saved values.
template <class Record, class Fields>
void expectSameValues(const Record& a, const Record& b, const Fields& fields, const char* what)
{
    for (const auto& f : fields)
        std::visit([&](auto m) { EXPECT_EQ(a.*m, b.*m) << what << ": " << f.caption; }, f.member);
}

// A new record holds its defaults however it is made, so a creator that
// states only what it knows leaves the rest at them.
TEST(Records, EveryWayOfMakingARecordHoldsItsDefaults)
{
    const mp_Zones declared;
    EXPECT_TRUE(declared.Samplename.isEmpty());
    EXPECT_EQ(declared.VeloLow, 0);
    EXPECT_EQ(declared.VeloHigh, 127);
    for (const qint64 point : {declared.Samplestart, declared.Sampleend, declared.loopstart, declared.loopend})
        EXPECT_EQ(point, -1) << "no sample or loop point: 0 is a real position";
    expectSameValues(mp_Zones{}, declared, kSavedZoneFields, "mp_Zones{}");
    expectSameValues(Instrument::defaultZone(), declared, kSavedZoneFields, "defaultZone()");

    const mp_Groups group;
    EXPECT_TRUE(group.Name.isEmpty());
    EXPECT_EQ(group.VeloHigh, 127);
    for (const qint64 trigger : {group.sw_last_notenr, group.sw_controllernr, group.sw_controllerlow,
                                 group.sw_controllerhigh})
        EXPECT_EQ(trigger, -1) << "no trigger";
    expectSameValues(mp_Groups{}, group, kSavedGroupFields, "mp_Groups{}");
    mp_Groups named = Instrument::defaultGroup();
    EXPECT_EQ(named.Name, "Group 01");
    named.Name.clear();
    expectSameValues(named, group, kSavedGroupFields, "defaultGroup()");
}
