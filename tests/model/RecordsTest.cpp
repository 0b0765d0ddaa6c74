#include "model/Records.h"

#include <gtest/gtest.h>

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

TEST(Records, NewRecordsStartEmpty)
{
    const mp_Zones z;
    EXPECT_EQ(z.loopstart, 0) << "creators must store -1 themselves";
    EXPECT_TRUE(z.Samplename.isEmpty());
    const mp_Groups g;
    EXPECT_EQ(g.sw_last_notenr, 0);
    EXPECT_EQ(g.VeloHigh, 0);
}
