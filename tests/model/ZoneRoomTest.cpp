#include "model/Instrument.h"

#include <gtest/gtest.h>

namespace {

mp_Zones zone(qint64 kl, qint64 kh, qint64 vl = 0, qint64 vh = 127, qint64 group = 0)
{
    mp_Zones z;
    z.KeyLow = kl;
    z.KeyHigh = kh;
    z.VeloLow = vl;
    z.VeloHigh = vh;
    z.GroupNumber = group;
    return z;
}

bool room(const std::vector<mp_Zones>& zones, const char* side, qint64 index = 0)
{
    Instrument ins;
    ins.ZoneSamples = zones;
    return ins.IstNochPlatzFreiNebenZone(index, QString::fromUtf8(side));
}

TEST(ZoneRoom, EdgesOfTheKeyboard)
{
    EXPECT_TRUE(room({zone(60, 64)}, "Rechts"));
    EXPECT_TRUE(room({zone(60, 64)}, "links"));
    EXPECT_FALSE(room({zone(60, 127)}, "Rechts"));
    EXPECT_FALSE(room({zone(0, 64)}, "links"));
    EXPECT_TRUE(room({zone(60, 126)}, "rechts"));
    EXPECT_TRUE(room({zone(1, 64)}, "links"));
    EXPECT_FALSE(room({}, "links"));
}

TEST(ZoneRoom, OnlyZonesOfTheGroupWithSharedVelocitiesBlock)
{
    EXPECT_FALSE(room({zone(60, 64, 0, 63), zone(65, 70, 63, 127)}, "Rechts"));
    EXPECT_TRUE(room({zone(60, 64, 0, 63), zone(65, 70, 64, 127)}, "Rechts"));
    EXPECT_TRUE(room({zone(60, 64, 0, 63), zone(65, 70, 63, 127, 1)}, "Rechts"));
    EXPECT_TRUE(room({zone(60, 64), zone(66, 70)}, "Rechts"));
    EXPECT_FALSE(room({zone(60, 65), zone(66, 70)}, "Rechts"));
    // Only the key beside the zone counts.
    EXPECT_FALSE(room({zone(60, 64), zone(62, 70)}, "Rechts"));
    EXPECT_TRUE(room({zone(60, 64), zone(62, 70)}, "links"));
    EXPECT_TRUE(room({zone(60, 64), zone(61, 63)}, "links"));
    EXPECT_TRUE(room({zone(60, 64), zone(60, 64)}, "Rechts"));
}

TEST(ZoneRoom, SideText)
{
    const std::vector<mp_Zones> zones = {zone(60, 64), zone(65, 70)};
    for (const char* left : {"links", "Links", "l", "L", "  links "})
        EXPECT_TRUE(room(zones, left)) << left;
    for (const char* right : {"rechts", "Rechts", "", " x"})
        EXPECT_FALSE(room(zones, right)) << right;
}

} // namespace
