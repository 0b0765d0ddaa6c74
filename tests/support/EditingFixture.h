#pragma once

#include "model/Instrument.h"

#include "ScriptedHost.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

inline QStringList groupNames(const Instrument& ins)
{
    QStringList r;
    for (const mp_Groups& g : ins.mapGroups)
        r << g.Name;
    return r;
}

inline std::vector<qint64> zoneGroups(const Instrument& ins)
{
    std::vector<qint64> r;
    for (const mp_Zones& z : ins.ZoneSamples)
        r.push_back(z.GroupNumber);
    return r;
}

inline QStringList zoneNames(const Instrument& ins)
{
    QStringList r;
    for (const mp_Zones& z : ins.ZoneSamples)
        r << z.Samplename;
    return r;
}

// A group's settings as a new group has them, whatever its name.
inline void expectDefaultGroupSettings(const mp_Groups& g)
{
    EXPECT_EQ(g.VeloLow, 0);
    EXPECT_EQ(g.VeloHigh, 127);
    EXPECT_EQ(g.KeyLow, 0);
    EXPECT_EQ(g.KeyHi, 127);
    EXPECT_EQ(g.sw_last_notenr, -1);
    EXPECT_EQ(g.sw_controllernr, -1);
    EXPECT_EQ(g.sw_controllerlow, -1);
    EXPECT_EQ(g.sw_controllerhigh, -1);
    EXPECT_TRUE(g.lorand.isEmpty());
    EXPECT_TRUE(g.hirand.isEmpty());
    EXPECT_TRUE(g.ExtendedParameters.isEmpty());
    EXPECT_EQ(g.Volume, 0);
    EXPECT_EQ(g.Pan, 0);
    EXPECT_EQ(g.Voices, 0);
    EXPECT_FALSE(g.TriggerOnRelease);
}

// An instrument with a scripted host, built zone by zone.
struct EditingFixture {
    ScriptedHost host;
    Instrument ins{&host};

    explicit EditingFixture(int groupCount = 1, qint64 shown = 0)
    {
        for (int i = 0; i < groupCount; ++i) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = QStringLiteral("G%1").arg(i);
            ins.mapGroups.push_back(g);
        }
        ins.SelectedGroup = shown;
    }

    mp_Zones& add(qint64 keyLow, qint64 keyHigh, qint64 veloLow = 0, qint64 veloHigh = 127,
                  qint64 group = 0, const QString& name = {})
    {
        mp_Zones z;
        z.KeyLow = keyLow;
        z.KeyHigh = keyHigh;
        z.VeloLow = veloLow;
        z.VeloHigh = veloHigh;
        z.GroupNumber = group;
        z.Samplename = name;
        ins.ZoneSamples.push_back(z);
        return ins.ZoneSamples.back();
    }

    std::vector<std::pair<qint64, qint64>> keyRanges() const
    {
        std::vector<std::pair<qint64, qint64>> r;
        for (const mp_Zones& z : ins.ZoneSamples)
            r.emplace_back(z.KeyLow, z.KeyHigh);
        return r;
    }

    QStringList groupNames() const { return ::groupNames(ins); }
    std::vector<qint64> zoneGroups() const { return ::zoneGroups(ins); }
    QStringList zoneNames() const { return ::zoneNames(ins); }

    bool anySelected() const
    {
        for (const mp_Zones& z : ins.ZoneSamples)
            if (z.Selected)
                return true;
        return false;
    }

    // Every zone names an existing group, and there is a group.
    bool groupsConsistent() const
    {
        if (ins.mapGroups.empty())
            return false;
        for (const mp_Zones& z : ins.ZoneSamples)
            if (z.GroupNumber < 0 || z.GroupNumber >= static_cast<qint64>(ins.mapGroups.size()))
                return false;
        return true;
    }
};
