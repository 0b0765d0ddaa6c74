#include "model/InstrumentSnapshot.h"

#include "model/Instrument.h"

#include <algorithm>
#include <tuple>

namespace {

// Exactly as written: a change of letter case is a change of the file.
auto written(const mp_Zones& z)
{
    return std::tie(z.Samplename, z.SampleIsFile, z.RootKey, z.KeyLow, z.KeyHigh, z.VeloLow, z.VeloHigh,
                    z.GroupNumber, z.TuneOffset, z.SemitoneOffset, z.ConstantPitch, z.OneShot, z.Volume, z.pan,
                    z.pathtosample, z.ExtendedParameters, z.loopstart, z.loopend, z.Samplestart, z.Sampleend,
                    z.looptune);
}

// The key range only steers the folding right after an EXS24 import.
auto written(const mp_Groups& g)
{
    return std::tie(g.Name, g.VeloLow, g.VeloHigh, g.Volume, g.Pan, g.Voices, g.TriggerOnRelease,
                    g.ExtendedParameters, g.sw_last_notenr, g.sw_controllernr, g.sw_controllerlow,
                    g.sw_controllerhigh, g.lorand, g.hirand);
}

auto written(const SfzKeptSection& s)
{
    return std::tie(s.text, s.group, s.regionsBefore, s.beforeControl);
}

template <class Record>
bool sameRecords(const std::vector<Record>& a, const std::vector<Record>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Record& x, const Record& y) { return written(x) == written(y); });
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
    return m_name != instrument.instrumentName() || m_offsetPath != instrument.offsetPath()
        || m_globalAdditionals != instrument.GlobalAdditionals || !sameRecords(m_groups, instrument.mapGroups)
        || !sameRecords(m_kept, instrument.keptSfzSections) || !sameRecords(m_zones, instrument.ZoneSamples);
}
