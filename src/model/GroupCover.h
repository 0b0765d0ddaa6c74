#pragma once

#include "model/Records.h"

#include <array>
#include <cstdint>
#include <vector>

// Which keys beside a zone the other zones of its group take, as
// Instrument::IstNochPlatzFreiNebenZone asks it, without a pass over the
// group per question. Zones may only widen while the cover is in use.

// Velocities 0..127 as two 64-bit words.
struct VeloMask {
    std::uint64_t lo = 0, hi = 0;
    bool intersects(const VeloMask& o) const { return (lo & o.lo) || (hi & o.hi); }
    void add(const VeloMask& o)
    {
        lo |= o.lo;
        hi |= o.hi;
    }
    // The velocities from..to that lie inside 0..127.
    static VeloMask of(qint64 from, qint64 to);
};

// One group: which velocities of each key its regular zones cover, plus the
// irregular zones, which are asked one by one. A zone whose velocities form a
// range inside 0..127 is regular: whether it blocks another regular zone is a
// question of the masks alone.
class GroupCover {
public:
    // members: the indices of the group's zones.
    GroupCover(const std::vector<mp_Zones>& zones, const std::vector<size_t>& members);

    static bool isRegular(const mp_Zones& z) { return z.VeloLow <= z.VeloHigh && z.VeloLow >= 0 && z.VeloHigh <= 127; }

    // After zone i widened: its keys cover again (nothing for an irregular zone).
    void addCover(size_t i);
    // Whether another zone of the group shares a velocity with zone zi and
    // covers the key.
    bool blocked(size_t zi, qint64 key) const;

private:
    const std::vector<mp_Zones>& m_zones;
    const std::vector<size_t>& m_members;
    std::vector<size_t> m_irregular;
    std::array<VeloMask, 128> m_keys{};
};
