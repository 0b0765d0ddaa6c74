#include "model/GroupCover.h"

#include <algorithm>

namespace {

// Bits a..b of a word, 0 <= a <= b <= 63.
std::uint64_t bitRange(qint64 a, qint64 b)
{
    return (~std::uint64_t(0) >> (63 - b)) & (~std::uint64_t(0) << a);
}

bool blocksExactly(const mp_Zones& z, const mp_Zones& o, qint64 key)
{
    return o.VeloLow <= z.VeloHigh && z.VeloLow <= o.VeloHigh && o.KeyLow <= key && o.KeyHigh >= key;
}

} // namespace

VeloMask VeloMask::of(qint64 from, qint64 to)
{
    VeloMask m;
    from = std::max<qint64>(from, 0);
    to = std::min<qint64>(to, 127);
    if (from <= std::min<qint64>(to, 63))
        m.lo = bitRange(from, std::min<qint64>(to, 63));
    if (std::max<qint64>(from, 64) <= to)
        m.hi = bitRange(std::max<qint64>(from, 64) - 64, to - 64);
    return m;
}

GroupCover::GroupCover(const std::vector<mp_Zones>& zones, const std::vector<size_t>& members)
    : m_zones(zones), m_members(members)
{
    for (size_t i : members) {
        if (isRegular(zones[i]))
            addCover(i);
        else
            m_irregular.push_back(i);
    }
}

void GroupCover::addCover(size_t i)
{
    const mp_Zones& z = m_zones[i];
    if (!isRegular(z))
        return;
    const VeloMask m = VeloMask::of(z.VeloLow, z.VeloHigh);
    for (qint64 k = std::max<qint64>(z.KeyLow, 0); k <= std::min<qint64>(z.KeyHigh, 127); ++k)
        m_keys[static_cast<size_t>(k)].add(m);
}

bool GroupCover::blocked(size_t zi, qint64 key) const
{
    const mp_Zones& z = m_zones[zi];
    if (!isRegular(z) || key < 0 || key > 127) {
        for (size_t o : m_members)
            if (o != zi && blocksExactly(z, m_zones[o], key))
                return true;
        return false;
    }
    // The zone itself never covers the key beside it.
    if (m_keys[static_cast<size_t>(key)].intersects(VeloMask::of(z.VeloLow, z.VeloHigh)))
        return true;
    for (size_t o : m_irregular)
        if (o != zi && blocksExactly(z, m_zones[o], key))
            return true;
    return false;
}
