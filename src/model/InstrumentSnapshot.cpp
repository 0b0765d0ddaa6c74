#include "model/InstrumentSnapshot.h"

#include "model/Instrument.h"

#include <algorithm>
#include <tuple>

namespace {

// Exactly as written: a change of letter case is a change of the file. A
// text still shared with the snapshot is the same without a look at it.
bool same(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

bool same(const mp_Zones& a, const mp_Zones& b)
{
    const auto numbers = [](const mp_Zones& z) {
        return std::tie(z.SampleIsFile, z.RootKey, z.KeyLow, z.KeyHigh, z.VeloLow, z.VeloHigh, z.GroupNumber,
                        z.TuneOffset, z.SemitoneOffset, z.ConstantPitch, z.OneShot, z.Volume, z.pan, z.loopstart,
                        z.loopend, z.Samplestart, z.Sampleend, z.looptune);
    };
    return numbers(a) == numbers(b) && same(a.Samplename, b.Samplename) && same(a.pathtosample, b.pathtosample)
        && same(a.ExtendedParameters, b.ExtendedParameters);
}

// The key range only steers the folding right after an EXS24 import.
bool same(const mp_Groups& a, const mp_Groups& b)
{
    const auto numbers = [](const mp_Groups& g) {
        return std::tie(g.VeloLow, g.VeloHigh, g.Volume, g.Pan, g.Voices, g.TriggerOnRelease, g.sw_last_notenr,
                        g.sw_controllernr, g.sw_controllerlow, g.sw_controllerhigh);
    };
    return numbers(a) == numbers(b) && same(a.Name, b.Name) && same(a.ExtendedParameters, b.ExtendedParameters)
        && same(a.lorand, b.lorand) && same(a.hirand, b.hirand);
}

bool same(const SfzKeptSection& a, const SfzKeptSection& b)
{
    return a.group == b.group && a.regionsBefore == b.regionsBefore && a.beforeControl == b.beforeControl
        && same(a.text, b.text);
}

template <class Record>
bool sameRecords(const std::vector<Record>& a, const std::vector<Record>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Record& x, const Record& y) { return same(x, y); });
}

} // namespace

InstrumentSnapshot::InstrumentSnapshot(const Instrument& instrument)
    : m_zones(instrument.ZoneSamples), m_groups(instrument.mapGroups), m_kept(instrument.keptSfzSections),
      m_globalAdditionals(instrument.GlobalAdditionals), m_name(instrument.instrumentName()),
      m_offsetPath(instrument.offsetPath())
{
}

bool InstrumentSnapshot::differsFrom(const Instrument& instrument) const
{
    return !same(m_name, instrument.instrumentName()) || !same(m_offsetPath, instrument.offsetPath())
        || !same(m_globalAdditionals, instrument.GlobalAdditionals) || !sameRecords(m_groups, instrument.mapGroups)
        || !sameRecords(m_kept, instrument.keptSfzSections) || !sameRecords(m_zones, instrument.ZoneSamples);
}
