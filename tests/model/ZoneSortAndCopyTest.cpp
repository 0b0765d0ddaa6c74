#include "model/Instrument.h"

#include "ScriptedHost.h"

#include <gtest/gtest.h>

namespace {

mp_Zones zone(const QString& name, qint64 keyLow, qint64 veloLow, qint64 group = 0)
{
    mp_Zones z;
    z.Samplename = name;
    z.KeyLow = keyLow;
    z.KeyHigh = keyLow + 5;
    z.VeloLow = veloLow;
    z.VeloHigh = 127;
    z.GroupNumber = group;
    return z;
}

QStringList names(const Instrument& ins)
{
    QStringList n;
    for (const auto& z : ins.ZoneSamples)
        n << z.Samplename;
    return n;
}

} // namespace

TEST(ZoneSort, OrdersByKeyThenVelocityStably)
{
    ScriptedHost host;
    Instrument ins(&host);
    ins.ZoneSamples = {
        zone("k41v0", 41, 0), zone("k40v100", 40, 100), zone("tieA", 60, 0, 1), zone("k60v64", 60, 64),
        zone("k36g1", 36, 0, 1), zone("tieB", 60, 0), zone("low", -7, 3), zone("high", 300, 0),
        zone("veloOut", 60, 200),
    };
    ins.ZoneSamples[3].Selected = true;
    ins.GeraedeLaeuftUpdate = false;
    ins.SortZones();
    EXPECT_EQ(names(ins), (QStringList{"low", "k36g1", "k40v100", "k41v0", "tieA", "tieB", "k60v64",
                                       "veloOut", "high"}));
    EXPECT_TRUE(ins.ZoneSamples[6].Selected) << "zones move whole";
    EXPECT_EQ(ins.ZoneSamples[1].GroupNumber, 1);
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(host.zoneListRefills, 1);
    EXPECT_EQ(host.fieldCommits, 1);
}

TEST(ZoneSort, NoZonesDoesNothing)
{
    ScriptedHost host;
    Instrument ins(&host);
    ins.GeraedeLaeuftUpdate = true;
    ins.SortZones();
    EXPECT_TRUE(ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(host.zoneListRefills, 0);
    EXPECT_EQ(host.fieldCommits, 0);
}

TEST(ZoneCopy, AppendsAnUnselectedCopyIntoTheGroup)
{
    Instrument ins;
    for (int i = 0; i < 10; ++i)
        ins.ZoneSamples.push_back(zone(QString::number(i), i, 0));
    mp_Zones& src = ins.ZoneSamples[2];
    src.Selected = true;
    src.loopstart = -1;
    src.looptune = 7;
    src.HasCollision = true;
    src.Samplenr4EXS = 4;
    src.NeverPlays = true;
    src.ExtendedParameters = " cutoff=100";

    ins.LegeNeueZoneAnAusKopie(-1, 0);
    ins.LegeNeueZoneAnAusKopie(2, -1);
    EXPECT_EQ(ins.ZoneSamples.size(), 10u);

    ins.LegeNeueZoneAnAusKopie(2, 3);
    ins.LegeNeueZoneAnAusKopie(5, 3);
    ins.LegeNeueZoneAnAusKopie(7, 0);
    ASSERT_EQ(ins.ZoneSamples.size(), 13u);
    EXPECT_EQ(names(ins).mid(10), (QStringList{"2", "5", "7"}));

    const mp_Zones& copy = ins.ZoneSamples[10];
    const mp_Zones& source = ins.ZoneSamples[2];
    EXPECT_FALSE(copy.Selected);
    EXPECT_TRUE(source.Selected);
    EXPECT_EQ(copy.GroupNumber, 3);
    EXPECT_EQ(copy.Samplenr4EXS, 0);
    EXPECT_FALSE(copy.NeverPlays);
    EXPECT_EQ(copy.loopstart, -1);
    EXPECT_EQ(copy.looptune, 7);
    EXPECT_TRUE(copy.HasCollision);
    EXPECT_EQ(copy.KeyLow, source.KeyLow);
    EXPECT_EQ(copy.ExtendedParameters, " cutoff=100");
    ins.ZoneSamples[10].ExtendedParameters = "changed";
    EXPECT_EQ(ins.ZoneSamples[2].ExtendedParameters, " cutoff=100");
}
