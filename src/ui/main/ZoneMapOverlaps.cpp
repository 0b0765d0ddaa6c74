#include "ui/main/ZoneMapOverlaps.h"

#include <QRgb>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace ZoneMapOverlaps {

namespace {

constexpr std::uint8_t kNone = 255; // above every velocity

// One bit per velocity.
struct VeloSet {
    std::uint64_t part[2] = {0, 0};
    void addRange(int lo, int hi) // lo <= hi, both inside 0..127
    {
        for (int p = 0; p < 2; ++p) {
            const int a = std::max(lo, p * 64), b = std::min(hi, p * 64 + 63);
            if (a > b)
                continue;
            const int n = b - a + 1;
            const std::uint64_t bits = n == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << n) - 1);
            part[p] |= bits << (a - p * 64);
        }
    }
    bool has(int v) const { return (part[v >> 6] >> (v & 63)) & 1; }
    bool empty() const { return (part[0] | part[1]) == 0; }
};

// The hatch's 2 x 2 tile; a pixel (u, v) of the hatch is tile[u & 1][v & 1].
struct Tile {
    bool opaque[2][2] = {};
    QRgb colour[2][2] = {};
    explicit Tile(const QImage& hatch)
    {
        const auto* bits = reinterpret_cast<const QRgb*>(hatch.constBits());
        const qsizetype stride = hatch.bytesPerLine() / 4;
        for (int u = 0; u < 2 && u < hatch.width(); ++u)
            for (int v = 0; v < 2 && v < hatch.height(); ++v) {
                const QRgb s = bits[v * stride + u];
                opaque[u][v] = qAlpha(s) != 0;
                colour[u][v] = qUnpremultiply(s) | 0xFF000000u;
            }
    }
};

// The pairs of one run of keys whose zones are the same: every pair shares
// these keys, so only the velocities and the pair's corner matter. A pair's
// shared rectangle has its top at the lower of the two high velocities and
// its left at the higher of the two low keys; sweeping the high velocity Y
// downwards, the pairs whose top is Y cover one run of velocities from the
// lowest reachable low velocity up to Y, separately for each parity of the
// corner's pixel column. Marks, for each corner phase (column parity, row
// parity), the velocities hatched with it.
class RunSweep {
public:
    RunSweep(const Grid& grid, const std::vector<Area>& areas) : m_grid(grid), m_areas(areas) {}

    // members: indices into the areas of the zones covering the run, whose
    // low keys lie in lowestKey..firstKey.
    void sweep(const std::vector<int>& members, int lowestKey, int firstKey, VeloSet (&marks)[2][2])
    {
        // The zones by their high velocity.
        std::array<int, 129> start{};
        for (int i : members)
            ++start[m_areas[i].veloHigh + 1];
        for (int v = 0; v < 128; ++v)
            start[v + 1] += start[v];
        m_byTop.resize(members.size());
        std::array<int, 128> fill{};
        for (int i : members) {
            const int v = m_areas[i].veloHigh;
            m_byTop[start[v] + fill[v]++] = i;
        }

        // The two lowest low velocities, by low key, of the zones swept so far.
        const int L = lowestKey, F = firstKey;
        for (int k = L; k <= F; ++k)
            m_low1[k] = m_low2[k] = kNone;
        for (int Y = 127; Y >= 0; --Y) {
            const int b = start[Y], e = start[Y + 1];
            if (b == e)
                continue;
            for (int j = b; j < e; ++j) {
                const Area& z = m_areas[m_byTop[j]];
                const auto vl = static_cast<std::uint8_t>(z.veloLow);
                std::uint8_t& l1 = m_low1[z.keyLow];
                std::uint8_t& l2 = m_low2[z.keyLow];
                if (vl < l1) {
                    l2 = l1;
                    l1 = vl;
                } else if (vl < l2) {
                    l2 = vl;
                }
            }
            // after[q][k]: lowest low velocity of the keys above k with column
            // parity q; before[k]: of the keys below k.
            after[0][F + 1] = after[1][F + 1] = kNone;
            for (int k = F; k >= L; --k) {
                const int q = m_grid.column[k] & 1;
                after[q][k] = std::min(after[q][k + 1], m_low1[k]);
                after[1 - q][k] = after[1 - q][k + 1];
            }
            before[L] = kNone;
            for (int k = L; k < F; ++k)
                before[k + 1] = std::min(before[k], m_low1[k]);

            int reach[2] = {kNone, kNone};
            for (int j = b; j < e; ++j) {
                const Area& z = m_areas[m_byTop[j]];
                const int k = z.keyLow;
                const int p = m_grid.column[k] & 1;
                // The zone's partners: not itself, once.
                const int self = z.veloLow == m_low1[k] ? m_low2[k] : m_low1[k];
                // A partner with a higher low key sets the corner's column;
                // one with the same or a lower key leaves it at this zone's.
                const int own = std::min({int(after[p][k + 1]), int(before[k]), self});
                reach[p] = std::min(reach[p], std::max(z.veloLow, own));
                reach[1 - p] = std::min(reach[1 - p], std::max(z.veloLow, int(after[1 - p][k + 1])));
            }
            const int r = m_grid.rowTop[Y] & 1;
            for (int q = 0; q < 2; ++q)
                if (reach[q] <= Y)
                    marks[q][r].addRange(reach[q], Y);
        }
    }

private:
    const Grid& m_grid;
    const std::vector<Area>& m_areas;
    std::vector<int> m_byTop;
    std::uint8_t m_low1[128] = {};
    std::uint8_t m_low2[128] = {};
    std::uint8_t after[2][129] = {};
    std::uint8_t before[129] = {};
};

// Hatches the cells of keys first..last with the marked phases.
void drawRun(QImage& picture, const Tile& tile, const Grid& grid, int first, int last,
             const VeloSet (&marks)[2][2])
{
    const int W = picture.width(), H = picture.height();
    const int x0 = std::max(grid.column[first], 0), x1 = std::min(grid.column[last + 1], W);
    if (x0 >= x1)
        return;
    auto* bits = reinterpret_cast<QRgb*>(picture.bits());
    const qsizetype stride = picture.bytesPerLine() / 4;
    for (int v = 0; v < 128; ++v) {
        // Which pixels of the cell are hatched, by the parity of x and y.
        bool on[2][2] = {};
        QRgb colour[2][2] = {};
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                if (!marks[a][b].has(v))
                    continue;
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 2; ++j) {
                        const int u = (i - a) & 1, w = (j - b) & 1;
                        if (tile.opaque[u][w] && !on[i][j]) {
                            on[i][j] = true;
                            colour[i][j] = tile.colour[u][w];
                        }
                    }
            }
        if (!(on[0][0] || on[0][1] || on[1][0] || on[1][1]))
            continue;
        const int y0 = std::max(grid.rowTop[v], 0), y1 = std::min(grid.rowBottom[v], H);
        for (int y = y0; y < y1; ++y) {
            QRgb* line = bits + static_cast<qsizetype>(y) * stride;
            const int j = y & 1;
            for (int i = 0; i < 2; ++i) {
                if (!on[i][j])
                    continue;
                const QRgb c = colour[i][j];
                for (int x = x0 + ((i - x0) & 1); x < x1; x += 2)
                    line[x] = c;
            }
        }
    }
}

} // namespace

std::vector<char> hatchShared(QImage& picture, const QImage& hatch, const Grid& grid,
                              const std::vector<Area>& areas)
{
    std::vector<char> shares(areas.size(), 0);
    if (areas.size() < 2)
        return shares;
    const bool drawing = !picture.isNull() && !hatch.isNull();
    const Tile tile = drawing ? Tile(hatch) : Tile(QImage());

    // Runs of keys over which the covering zones stay the same.
    bool cut[129] = {};
    for (const Area& a : areas) {
        cut[a.keyLow] = true;
        cut[a.keyHigh + 1] = true;
    }
    // The zones of each low key, in zone order.
    std::array<int, 129> lowStart{};
    for (const Area& a : areas)
        ++lowStart[static_cast<size_t>(a.keyLow) + 1];
    for (size_t k = 0; k < 128; ++k)
        lowStart[k + 1] += lowStart[k];
    std::vector<int> byLow(areas.size());
    {
        std::array<int, 128> placed{};
        for (int i = 0; i < static_cast<int>(areas.size()); ++i) {
            const auto k = static_cast<size_t>(areas[static_cast<size_t>(i)].keyLow);
            byLow[static_cast<size_t>(lowStart[k] + placed[k]++)] = i;
        }
    }
    RunSweep sweeper(grid, areas);
    std::vector<int> members, reaching;
    members.reserve(areas.size());
    reaching.reserve(areas.size());
    for (int first = 0; first < 128;) {
        int last = first;
        while (last + 1 < 128 && !cut[last + 1])
            ++last;
        // Every low key starts a run: the zones covering this one are those
        // of the run before that reach into it, and those starting with it.
        reaching.clear();
        for (int i : members)
            if (areas[static_cast<size_t>(i)].keyHigh >= first)
                reaching.push_back(i);
        members.clear();
        std::merge(reaching.begin(), reaching.end(), byLow.begin() + lowStart[static_cast<size_t>(first)],
                   byLow.begin() + lowStart[static_cast<size_t>(first) + 1], std::back_inserter(members));
        int lowestKey = first;
        int depth[129] = {};
        for (int i : members) {
            const Area& a = areas[static_cast<size_t>(i)];
            lowestKey = std::min(lowestKey, a.keyLow);
            ++depth[a.veloLow];
            --depth[a.veloHigh + 1];
        }
        // Velocities covered twice or more in this run, counted up to each.
        int shared[129] = {};
        for (int v = 0, d = 0; v < 128; ++v) {
            d += depth[v];
            shared[v + 1] = shared[v] + (d >= 2 ? 1 : 0);
        }
        if (shared[128] > 0) {
            for (int i : members) {
                const Area& a = areas[static_cast<size_t>(i)];
                if (shared[a.veloHigh + 1] - shared[a.veloLow] > 0)
                    shares[static_cast<size_t>(i)] = 1;
            }
            if (drawing) {
                VeloSet marks[2][2];
                sweeper.sweep(members, lowestKey, first, marks);
                drawRun(picture, tile, grid, first, last, marks);
            }
        }
        first = last + 1;
    }
    return shares;
}

} // namespace ZoneMapOverlaps
