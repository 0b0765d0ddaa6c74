#include "formats/exs/GroupFolding.h"

#include "model/Instrument.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace exs {

namespace {

constexpr double kMinVolume = -144;
constexpr double kMaxVolume = 24;

double clampPan(double p)
{
    return std::isnan(p) ? 0.0 : std::clamp(p, -100.0, 100.0);
}

bool validGroup(const Instrument& ins, qint64 g)
{
    return g >= 0 && g < static_cast<qint64>(ins.mapGroups.size());
}

void foldZone(mp_Zones& z, const mp_Groups& g)
{
    z.NeverPlays = false;
    if (z.KeyLow < g.KeyLow) {
        if (g.KeyLow <= z.KeyHigh)
            z.KeyLow = g.KeyLow;
        else
            z.NeverPlays = true;
    }
    if (g.KeyHi < z.KeyHigh) {
        if (z.KeyLow <= g.KeyHi)
            z.KeyHigh = g.KeyHi;
        else
            z.NeverPlays = true;
    }
    if (z.VeloLow < g.VeloLow) {
        if (g.VeloLow <= z.VeloHigh)
            z.VeloLow = g.VeloLow;
        else
            z.NeverPlays = true;
    }
    if (g.VeloHigh < z.VeloHigh) {
        if (z.VeloLow <= g.VeloHigh)
            z.VeloHigh = g.VeloHigh;
        else
            z.NeverPlays = true;
    }

    // Pans beyond +-100 would give negative gains and a pan out of range.
    const double groupPan = clampPan(g.Pan);
    const double zonePan = clampPan(z.pan);
    const double l = BalanceLeft(groupPan) * BalanceLeft(zonePan);
    const double r = BalanceRight(groupPan) * BalanceRight(zonePan);
    const double m = r > l ? r : l;
    if (m <= 0) {
        z.NeverPlays = true;
        z.pan = 0;
    } else {
        z.pan = clampPan(l >= r ? (1 - r / l) * -100 : (1 - l / r) * 100);
        z.Volume += std::log(m) * 20 / std::log(10.0);
    }
    z.Volume += g.Volume;
    if (std::isnan(z.Volume))
        z.Volume = 0;
    if (z.Volume > kMaxVolume)
        z.Volume = kMaxVolume;
    if (z.Volume < kMinVolume)
        z.Volume = kMinVolume;
}

// The whole-number part, held as an integer; none for a value that no
// integer holds.
std::optional<qint64> wholeNumber(qint64 v)
{
    return v;
}

std::optional<qint64> wholeNumber(double v)
{
    const double t = std::trunc(v);
    if (!std::isfinite(t) || std::fabs(t) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(t);
}

// One lifting pass: a group takes a value when every one of its zones holds
// exactly the same whole number, and its zones then hold the neutral value.
template <typename T>
void liftPass(Instrument& ins, T mp_Zones::*zoneField, T mp_Groups::*groupField, T neutral)
{
    for (qint64 g = 0; g < static_cast<qint64>(ins.mapGroups.size()); ++g) {
        std::optional<qint64> candidate;
        bool shared = true;
        for (const mp_Zones& z : ins.ZoneSamples) {
            if (z.GroupNumber != g)
                continue;
            const T value = z.*zoneField;
            if (!candidate)
                candidate = wholeNumber(value);
            if (!candidate || value != static_cast<T>(*candidate)) {
                shared = false;
                break;
            }
        }
        if (!candidate || !shared)
            continue;
        ins.mapGroups[static_cast<size_t>(g)].*groupField = static_cast<T>(*candidate);
        for (mp_Zones& z : ins.ZoneSamples)
            if (z.GroupNumber == g)
                z.*zoneField = neutral;
    }
}

} // namespace

double BalanceLeft(double p)
{
    return p <= 0 ? 1 : 1 - p / 100;
}

double BalanceRight(double p)
{
    return p >= 0 ? 1 : 1 + p / 100;
}

void CombineGroupsIntoZones(Instrument& ins)
{
    if (ins.mapGroups.empty() || ins.ZoneSamples.empty())
        return;

    for (mp_Zones& z : ins.ZoneSamples)
        if (validGroup(ins, z.GroupNumber))
            foldZone(z, ins.mapGroups[static_cast<size_t>(z.GroupNumber)]);

    for (mp_Groups& g : ins.mapGroups) {
        g.Volume = 0;
        g.Pan = 0;
        g.VeloLow = 0;
        g.VeloHigh = 127;
        g.KeyLow = 0;
        g.KeyHi = 127;
    }

    for (qint64 n = static_cast<qint64>(ins.ZoneSamples.size()) - 1; n >= 0; --n)
        if (ins.ZoneSamples[static_cast<size_t>(n)].NeverPlays)
            ins.DeleteSingleSample(n);

    if (ins.ZoneSamples.empty())
        return;
    liftPass(ins, &mp_Zones::Volume, &mp_Groups::Volume, 0.0);
    liftPass(ins, &mp_Zones::pan, &mp_Groups::Pan, 0.0);
    liftPass(ins, &mp_Zones::VeloLow, &mp_Groups::VeloLow, qint64(0));
    liftPass(ins, &mp_Zones::VeloHigh, &mp_Groups::VeloHigh, qint64(127));
}

} // namespace exs
