#pragma once

#include "formats/sfz/SfzOpcodeTable.h"
#include "model/Instrument.h"
#include "model/Records.h"
#include "model/SavedFields.h"

#include <QString>

#include <type_traits>
#include <variant>

// The values of a group and of a zone, each set to one the SFZ writer
// writes; triggers, extra text and the sample are the caller's.
inline void setEveryGroupValue(mp_Groups& g)
{
    g.VeloLow = 10;
    g.VeloHigh = 120;
    g.Volume = -3.25;
    g.Pan = 12.5;
    g.Voices = 4;
    g.TriggerOnRelease = true;
    g.lorand = QStringLiteral("0.25");
    g.hirand = QStringLiteral("0.75");
    g.MasterVoices = 2;
    g.MasterVoicesSet = 5;
    g.GlobalVoices = 3;
    g.GlobalVoicesSet = 7;
}

// A group of every value, named "Soft", triggered by a controller (a group
// has one trigger).
inline mp_Groups everyValueGroup()
{
    mp_Groups g = Instrument::defaultGroup();
    g.Name = QStringLiteral("Soft");
    setEveryGroupValue(g);
    g.sw_last_notenr = -1;
    g.sw_controllernr = 64;
    g.sw_controllerlow = 10;
    g.sw_controllerhigh = 90;
    return g;
}

inline void setEveryZoneValue(mp_Zones& z)
{
    z.RootKey = 61;
    z.KeyLow = 59;
    z.KeyHigh = 64;
    z.VeloLow = 20;
    z.VeloHigh = 100;
    z.TuneOffset = -7;
    z.SemitoneOffset = 2;
    z.Volume = 1.5;
    z.pan = -20;
    z.OneShot = true;
    z.ConstantPitch = true;
    z.Samplestart = 10;
    z.Sampleend = 4000;
    z.loopstart = 100;
    z.loopend = 3000;
}

// A zone of every value, a loop tune among them, in the folder; its sample
// a file whose name begins with "*" (which only its flag keeps from being a
// generator).
inline mp_Zones everyValueZone(const QString& folder)
{
    mp_Zones z;
    z.Samplename = QStringLiteral("*x.wav");
    z.SampleIsFile = true;
    z.pathtosample = folder;
    setEveryZoneValue(z);
    z.looptune = 3;
    return z;
}

// Another value of the field: one inside its opcode's range where it has
// one, so that it still plays.
template <class Record, class Id>
void changeSavedValue(Record& record, const SavedField<Record, Id>& f)
{
    std::visit(
        [&](auto m) {
            auto& v = record.*m;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>) {
                v += u'1';
            } else if constexpr (std::is_same_v<V, bool>) {
                v = !v;
            } else {
                const V step = std::is_same_v<V, double> ? V(0.5) : V(1);
                const bool ranged = f.rule == SavedRule::ByEntry;
                v = ranged && static_cast<double>(v + step) > sfzEntryOf(f.opcode).hi ? v - step : v + step;
            }
        },
        f.member);
}
