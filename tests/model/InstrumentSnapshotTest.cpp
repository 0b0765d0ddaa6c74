#include "model/Instrument.h"
#include "model/InstrumentSnapshot.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Instrument twoZones()
{
    Instrument ins;
    ins.mapGroups.push_back(Instrument::defaultGroup());
    for (qint64 key : {40, 60}) {
        mp_Zones z;
        z.Samplename = QStringLiteral("s%1.wav").arg(key);
        z.RootKey = z.KeyLow = z.KeyHigh = key;
        z.VeloHigh = 127;
        ins.ZoneSamples.push_back(z);
    }
    return ins;
}

} // namespace

TEST(InstrumentSnapshot, WhatASaveWritesDiffersAndWhatTheMapShowsDoesNot)
{
    const struct {
        const char* what;
        std::function<void(Instrument&)> edit;
        bool differs;
    } cases[] = {
        {"selection", [](Instrument& i) { i.ZoneSamples[1].Selected = true; }, false},
        {"shown group", [](Instrument& i) { i.SelectedGroup = 3; }, false},
        {"overlap marks", [](Instrument& i) { i.ZoneSamples[0].HasCollision = i.ZoneSamples[0].NeverPlays = true; },
         false},
        {"last zone's key", [](Instrument& i) { i.ZoneSamples[1].KeyHigh = 61; }, true},
        {"letter case of a name", [](Instrument& i) { i.ZoneSamples[0].Samplename = QStringLiteral("S40.wav"); },
         true},
        {"zone order", [](Instrument& i) { std::swap(i.ZoneSamples[0], i.ZoneSamples[1]); }, true},
        {"a zone less", [](Instrument& i) { i.ZoneSamples.pop_back(); }, true},
        {"group text", [](Instrument& i) { i.mapGroups[0].ExtendedParameters = QStringLiteral(" cutoff=1200"); },
         true},
        {"instrument text", [](Instrument& i) { i.GlobalAdditionals = QStringLiteral(" amp_veltrack=50"); }, true},
        {"kept section", [](Instrument& i) { i.keptSfzSections.push_back({QStringLiteral("<curve>\r\n")}); }, true},
        {"name", [](Instrument& i) { i.setInstrumentName(QStringLiteral("Piano")); }, true},
        {"offset path", [](Instrument& i) { i.setOffsetPath(QStringLiteral("sub/")); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Instrument ins = twoZones();
        const InstrumentSnapshot saved(ins);
        EXPECT_FALSE(saved.differsFrom(ins));
        c.edit(ins);
        EXPECT_EQ(saved.differsFrom(ins), c.differs);
    }
}
