#include "model/Records.h"

#include <algorithm>

namespace {

bool rangesShare(qint64 low, qint64 high, qint64 zoneLow, qint64 zoneHigh)
{
    return low <= high && zoneLow <= zoneHigh && low <= zoneHigh && zoneLow <= high;
}

void clamp0to127(qint64& v)
{
    v = std::clamp<qint64>(v, 0, 127);
}

} // namespace

bool mp_Zones::IsInKeyRange(qint64 low, qint64 high) const
{
    return rangesShare(low, high, KeyLow, KeyHigh);
}

bool mp_Zones::IsInVeloRange(qint64 low, qint64 high) const
{
    return rangesShare(low, high, VeloLow, VeloHigh);
}

void mp_Zones::checkValuesFrom0to127()
{
    for (qint64* v : {&KeyHigh, &KeyLow, &VeloHigh, &VeloLow, &RootKey})
        clamp0to127(*v);
}
