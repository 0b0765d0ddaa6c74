#include "formats/exs/GroupFolding.h"

#include "model/Instrument.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace exs;

namespace {

mp_Groups group(qint64 keyLow = 0, qint64 keyHi = 127, qint64 veloLow = 0, qint64 veloHigh = 127,
                double volume = 0, double pan = 0)
{
    mp_Groups g = Instrument::defaultGroup();
    g.KeyLow = keyLow;
    g.KeyHi = keyHi;
    g.VeloLow = veloLow;
    g.VeloHigh = veloHigh;
    g.Volume = volume;
    g.Pan = pan;
    return g;
}

mp_Zones zone(qint64 groupNr, qint64 keyLow = 0, qint64 keyHigh = 127, qint64 veloLow = 0,
              qint64 veloHigh = 127, double volume = 0, double pan = 0)
{
    mp_Zones z;
    z.GroupNumber = groupNr;
    z.KeyLow = keyLow;
    z.KeyHigh = keyHigh;
    z.VeloLow = veloLow;
    z.VeloHigh = veloHigh;
    z.Volume = volume;
    z.pan = pan;
    return z;
}

} // namespace

TEST(GroupFolding, BalanceLaw)
{
    EXPECT_EQ(BalanceLeft(-30), 1);
    EXPECT_EQ(BalanceLeft(0), 1);
    EXPECT_DOUBLE_EQ(BalanceLeft(60), 0.4);
    EXPECT_EQ(BalanceRight(30), 1);
    EXPECT_DOUBLE_EQ(BalanceRight(-30), 0.7);
}

TEST(GroupFolding, EmptyInstrumentChangesNothing)
{
    Instrument noZones;
    noZones.mapGroups = {group(10, 20, 30, 40, -6, 50)};
    CombineGroupsIntoZones(noZones);
    EXPECT_EQ(noZones.mapGroups[0].KeyLow, 10);
    EXPECT_EQ(noZones.mapGroups[0].Pan, 50);

    Instrument noGroups;
    noGroups.ZoneSamples = {zone(0, 5, 6, 7, 8, -3, 20)};
    CombineGroupsIntoZones(noGroups);
    EXPECT_EQ(noGroups.ZoneSamples[0].KeyLow, 5);
    EXPECT_EQ(noGroups.ZoneSamples[0].pan, 20);
}

TEST(GroupFolding, RangesNarrowOrMarkTheZone)
{
    const struct {
        qint64 low, high;
        bool kept;
        qint64 wantLow, wantHigh;
    } cases[] = {
        {36, 72, true, 48, 60}, {60, 72, true, 60, 60}, {36, 48, true, 48, 48}, {50, 55, true, 50, 55},
        {61, 72, false, 0, 0},  {36, 47, false, 0, 0},  {70, 40, true, 70, 40}, // inverted: no rule applies
    };
    for (bool velocity : {false, true}) {
        for (const auto& c : cases) {
            Instrument ins;
            ins.mapGroups = {velocity ? group(0, 127, 48, 60) : group(48, 60)};
            ins.ZoneSamples = {velocity ? zone(0, 0, 127, c.low, c.high) : zone(0, c.low, c.high)};
            CombineGroupsIntoZones(ins);
            SCOPED_TRACE(testing::Message() << (velocity ? "velocity " : "keys ") << c.low << ".." << c.high);
            ASSERT_EQ(ins.ZoneSamples.size(), c.kept ? 1u : 0u);
            if (!c.kept)
                continue;
            const mp_Zones& z = ins.ZoneSamples[0];
            if (velocity) {
                // A single zone's velocities go back up to its group.
                EXPECT_EQ(ins.mapGroups[0].VeloLow, c.wantLow);
                EXPECT_EQ(ins.mapGroups[0].VeloHigh, c.wantHigh);
                EXPECT_EQ(z.VeloLow, 0);
                EXPECT_EQ(z.VeloHigh, 127);
            } else {
                EXPECT_EQ(z.KeyLow, c.wantLow);
                EXPECT_EQ(z.KeyHigh, c.wantHigh);
                EXPECT_EQ(ins.mapGroups[0].KeyLow, 0) << "keys are never lifted";
                EXPECT_EQ(ins.mapGroups[0].KeyHi, 127);
            }
        }
    }
}

TEST(GroupFolding, PanAndVolume)
{
    const struct {
        double groupPan, zonePan, groupVolume, zoneVolume;
        bool kept;
        double wantPan, wantVolume;
    } cases[] = {
        {0, 0, 0, 0, true, 0, 0},
        {0, 30, 0, -3.5, true, 30, -3.5},
        {50, -50, 0, 0, true, 0, 20 * std::log10(0.5)},
        {-30, 60, 0, 0, true, (1 - 0.4 / 0.7) * 100, 20 * std::log10(0.7)},
        {-6, 0, -6, -3, true, -6, -9},
        {0, 0, 20, 10, true, 0, 24},
        {0, 0, -100, -100, true, 0, -144},
        {100, -100, 0, 0, false, 0, 0},
        {-100, 100, 0, 0, false, 0, 0},
        {127, 0, 0, 0, true, 100, 0}, // beyond the range: taken as 100
        {-128, -128, 0, 0, true, -100, 0},
        {120, -128, 0, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        Instrument ins;
        ins.mapGroups = {group(0, 127, 0, 127, c.groupVolume, c.groupPan)};
        ins.ZoneSamples = {zone(0, 0, 127, 0, 127, c.zoneVolume, c.zonePan)};
        CombineGroupsIntoZones(ins);
        SCOPED_TRACE(testing::Message() << "group pan " << c.groupPan << ", zone pan " << c.zonePan);
        ASSERT_EQ(ins.ZoneSamples.size(), c.kept ? 1u : 0u);
        if (!c.kept)
            continue;
        // A whole number may have moved up to the group, the zone then holds 0.
        const mp_Zones& z = ins.ZoneSamples[0];
        const mp_Groups& g = ins.mapGroups[0];
        EXPECT_NEAR(z.pan + g.Pan, c.wantPan, 1e-9);
        EXPECT_TRUE(z.pan == 0 || g.Pan == 0);
        EXPECT_GE(z.pan, -100);
        EXPECT_LE(z.pan, 100);
        EXPECT_NEAR(z.Volume + g.Volume, c.wantVolume, 1e-9);
    }
}

TEST(GroupFolding, ZonesOutsideTheGroupsAreLeftAlone)
{
    Instrument ins;
    ins.mapGroups = {group(48, 60, 10, 20, -6, 50)};
    mp_Zones stray = zone(-1, 0, 10, 0, 5, -3, 20);
    mp_Zones beyond = zone(1, 0, 10, 0, 5, -3, 20);
    ins.ZoneSamples = {stray, zone(0, 50, 55), beyond};
    CombineGroupsIntoZones(ins);
    ASSERT_EQ(ins.ZoneSamples.size(), 3u);
    for (size_t i : {size_t(0), size_t(2)}) {
        EXPECT_EQ(ins.ZoneSamples[i].KeyHigh, 10);
        EXPECT_EQ(ins.ZoneSamples[i].VeloHigh, 5);
        EXPECT_EQ(ins.ZoneSamples[i].Volume, -3);
        EXPECT_EQ(ins.ZoneSamples[i].pan, 20);
    }
}

TEST(GroupFolding, MarkedZonesGoAndTheRestKeepTheirOrder)
{
    Instrument ins;
    ins.mapGroups = {group(48, 60)};
    for (int i = 0; i < 7; ++i) {
        mp_Zones z = (i == 3 || i == 5) ? zone(0, 0, 10) : zone(0, 50, 50);
        z.Samplename = QString::number(i);
        ins.ZoneSamples.push_back(z);
    }
    CombineGroupsIntoZones(ins);
    QStringList names;
    for (const mp_Zones& z : ins.ZoneSamples)
        names << z.Samplename;
    EXPECT_EQ(names, QStringList({"0", "1", "2", "4", "6"}));
}

TEST(GroupFolding, GroupsAreResetAndSharedValuesLifted)
{
    Instrument ins;
    ins.mapGroups = {
        group(0, 127, 0, 127, -10, 30), // 0: no zones
        group(),                        // 1: one zone, whole numbers
        group(),                        // 2: volumes differ
        group(),                        // 3: shared fraction
        group(),                        // 4: pan 0 and negative zero
        group(),                        // 5: shared low bound only
    };
    ins.ZoneSamples = {
        zone(1, 0, 127, 20, 90, -6, 20),
        zone(2, 0, 127, 0, 127, -6), zone(2, 0, 127, 0, 127, -6), zone(2, 0, 127, 0, 127, -3),
        zone(3, 0, 127, 0, 127, -3.5), zone(3, 0, 127, 0, 127, -3.5),
        zone(4, 0, 127, 0, 127, 0, 0), zone(4, 0, 127, 0, 127, 0, -0.0),
        zone(5, 10, 20, 40, 90), zone(5, 30, 40, 40, 100),
    };
    CombineGroupsIntoZones(ins);
    const auto& g = ins.mapGroups;
    const auto& z = ins.ZoneSamples;
    ASSERT_EQ(z.size(), 10u);

    EXPECT_EQ(g[0].Volume, 0);
    EXPECT_EQ(g[0].Pan, 0);

    EXPECT_EQ(g[1].Volume, -6);
    EXPECT_EQ(g[1].VeloLow, 20);
    EXPECT_EQ(g[1].VeloHigh, 90);
    EXPECT_EQ(z[0].Volume, 0);
    EXPECT_EQ(z[0].VeloLow, 0);
    EXPECT_EQ(z[0].VeloHigh, 127);
    // Pan 20 in a centred group comes back with a rounding error, so it stays.
    EXPECT_NE(z[0].pan, 20.0);
    EXPECT_NEAR(z[0].pan, 20, 1e-9);
    EXPECT_EQ(g[1].Pan, 0);

    EXPECT_EQ(g[2].Volume, 0);
    EXPECT_EQ(z[3].Volume, -3);

    EXPECT_EQ(g[3].Volume, 0) << "a fraction is never lifted";
    EXPECT_EQ(z[4].Volume, -3.5);
    EXPECT_EQ(z[5].Volume, -3.5);

    EXPECT_EQ(g[4].Pan, 0);
    EXPECT_FALSE(std::signbit(g[4].Pan));

    EXPECT_EQ(g[5].VeloLow, 40);
    EXPECT_EQ(g[5].VeloHigh, 127);
    EXPECT_EQ(z[8].VeloLow, 0);
    EXPECT_EQ(z[8].VeloHigh, 90);
    EXPECT_EQ(z[9].VeloHigh, 100);
    EXPECT_EQ(z[8].KeyLow, 10) << "keys stay in the zones";
    for (const mp_Groups& each : g) {
        EXPECT_EQ(each.KeyLow, 0);
        EXPECT_EQ(each.KeyHi, 127);
    }
}

TEST(GroupFolding, AFractionalFirstZoneKeepsTheGroupAtZero)
{
    // The first zone's value is tested as well: -3.5 truncates to -3, which
    // it does not hold, so nothing moves, even though the later zone holds -3.
    Instrument ins;
    ins.mapGroups = {group()};
    ins.ZoneSamples = {zone(0, 0, 127, 0, 127, -3.5), zone(0, 0, 127, 0, 127, -3)};
    CombineGroupsIntoZones(ins);
    EXPECT_EQ(ins.mapGroups[0].Volume, 0);
    EXPECT_EQ(ins.ZoneSamples[0].Volume, -3.5);
    EXPECT_EQ(ins.ZoneSamples[1].Volume, -3);

    Instrument single;
    single.mapGroups = {group()};
    single.ZoneSamples = {zone(0, 0, 127, 0, 127, -3.5, 50)};
    CombineGroupsIntoZones(single);
    EXPECT_EQ(single.mapGroups[0].Volume, 0);
    EXPECT_EQ(single.ZoneSamples[0].Volume, -3.5);
    EXPECT_EQ(single.mapGroups[0].Pan, 50) << "50 comes back exactly";
    EXPECT_EQ(single.ZoneSamples[0].pan, 0);
}
