// The overlap hatch drawn in one go against hatching every pair on its own,
// on random instruments and map sizes.
#include "ZoneMapTestSupport.h"

#include <algorithm>
#include <array>
#include <random>

namespace {

qint64 clamp127(qint64 v)
{
    return std::clamp<qint64>(v, 0, 127);
}

// The map before: noise, so a pixel hatched wrongly or left out shows.
QImage noise(int w, int h, std::mt19937& rng)
{
    // RGB32 has no transparency, so the later comparison of pixels is one of colours alone.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(int(rng() & 255), int(rng() & 255), int(rng() & 255)));
    return image;
}

// Every pair of shown zones sharing a cell is hatched and flagged on its own.
std::vector<bool> hatchPairwise(Window1& w)
{
    auto& zones = w.instrument.ZoneSamples;
    std::vector<bool> flagged(zones.size(), false);
    // Holds positions in the zone list, so that flagged stays in step with ZoneSamples even though
    // hidden zones are left out.
    std::vector<size_t> shown;
    for (size_t i = 0; i < zones.size(); ++i) {
        const mp_Zones& z = zones[i];
        // Order is tested after clamping: 60..50 stays reversed and is dropped, while -5..10 stays
        // in as 0..10.
        if (z.GroupNumber == w.instrument.SelectedGroup && clamp127(z.KeyLow) <= clamp127(z.KeyHigh) &&
            clamp127(z.VeloLow) <= clamp127(z.VeloHigh))
            shown.push_back(i);
    }
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b) {
            const mp_Zones& p = zones[shown[a]];
            const mp_Zones& q = zones[shown[b]];
            const qint64 pkl = clamp127(p.KeyLow), pkh = clamp127(p.KeyHigh);
            const qint64 pvl = clamp127(p.VeloLow), pvh = clamp127(p.VeloHigh);
            const qint64 qkl = clamp127(q.KeyLow), qkh = clamp127(q.KeyHigh);
            const qint64 qvl = clamp127(q.VeloLow), qvh = clamp127(q.VeloHigh);
            // Both ends belong to a range, so 10..20 and 20..30 meet at key 20: the larger low,
            // 20, is not above the smaller high, 20. A pair must meet in keys and in velocities to
            // share a cell.
            if (std::max(pkl, qkl) > std::min(pkh, qkh) || std::max(pvl, qvl) > std::min(pvh, qvh))
                continue;
            // Hatches straight into the window's picOfflineBuffer, so the caller has to put a
            // fresh copy of the starting picture there first.
            w.ZeichneOverlaps(pkl, pkh, pvl, pvh, qkl, qkh, qvl, qvh);
            flagged[shown[a]] = flagged[shown[b]] = true;
        }
    return flagged;
}

// Ranges of every kind: ordinary, stacked on a few shared ones, reversed,
// outside 0..127, in the other group.
void addRandomZones(MapWindow& m, std::mt19937& rng)
{
    // A count of 0 is possible, so an instrument without zones is covered too.
    std::uniform_int_distribution<int> count(0, 60), pick(0, 9), any(0, 127), wide(-20, 150);
    std::vector<std::array<qint64, 4>> shared;
    for (int i = 0; i < 3; ++i) {
        const qint64 kl = any(rng), vl = any(rng);
        // Capped at 127: a low key of 120 with a width of 15 gives 120..127.
        shared.push_back({kl, std::min<qint64>(127, kl + any(rng) % 20), vl,
                          std::min<qint64>(127, vl + any(rng) % 60)});
    }
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        const int kind = pick(rng);
        std::array<qint64, 4> r;
        if (kind < 3) {
            r = shared[static_cast<size_t>(kind)];
        } else if (kind == 3) {
            r = {wide(rng), wide(rng), wide(rng), wide(rng)}; // may be reversed or outside
        } else {
            const qint64 kl = any(rng), vl = any(rng);
            r = {kl, std::min<qint64>(127, kl + any(rng) % 24), vl,
                 std::min<qint64>(127, vl + any(rng) % 64)};
        }
        // Kinds 4 to 9 all get an ordinary range; kind 9 differs only in its group. The caller
        // must have added a second group beforehand.
        m.add(r[0], r[1], r[2], r[3], kind == 9 ? 1 : 0);
    }
}

void expectSameAsPairwise(MapWindow& m, const QImage& before)
{
    Window1& w = m.w;
    // Both passes start from their own deep copy, so the hatching of the first cannot leak into
    // the second or into before.
    w.picOfflineBuffer = before.copy();
    w.ShowOverlapsSpeed();
    const QImage together = w.picOfflineBuffer;
    std::vector<bool> flagged;
    // The flags are collected before the pairwise pass draws anything, so they are the ones
    // ShowOverlapsSpeed left.
    for (const mp_Zones& z : w.instrument.ZoneSamples)
        flagged.push_back(z.HasCollision);

    w.picOfflineBuffer = before.copy();
    const std::vector<bool> expected = hatchPairwise(w);
    EXPECT_EQ(flagged, expected);
    // Has to stop here on a mismatch, as the loops below read both images at the same coordinates.
    // It leaves this function only; the caller goes on.
    ASSERT_EQ(together.size(), w.picOfflineBuffer.size());
    // Differences are counted, so a bad picture gives one message and not one for each pixel.
    int differing = 0;
    for (int y = 0; y < together.height(); ++y)
        for (int x = 0; x < together.width(); ++x)
            differing += together.pixel(x, y) != w.picOfflineBuffer.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST(ZoneMapOverlaps, SameAsHatchingEveryPairOnRandomInstruments)
{
    std::mt19937 rng(20261219);
    std::uniform_int_distribution<int> width(1, 1400), height(1, 900);
    for (int round = 0; round < 250; ++round) {
        // Small maps too, where some keys or velocities get no pixel.
        const int W = round % 5 == 0 ? width(rng) % 200 + 1 : width(rng);
        // Every seventh round has a height of 1..120; rounds 0, 35, 70 and so on are small in both
        // directions.
        const int H = round % 7 == 0 ? height(rng) % 120 + 1 : height(rng);
        MapWindow m(W, H);
        // Group 1, used by addRandomZones, must exist before the zones are added.
        m.w.instrument.mapGroups.push_back(m.w.instrument.mapGroups[0]);
        addRandomZones(m, rng);
        SCOPED_TRACE(testing::Message() << "round " << round << " map " << W << "x" << H << " zones "
                                        << m.w.instrument.ZoneSamples.size());
        const QImage before = noise(W, H, rng);
        expectSameAsPairwise(m, before);
        // Ends at the first failing round, whose number and size the trace names.
        if (HasFailure())
            break;
    }
}

TEST(ZoneMapOverlaps, StackedOnOneKeyAndEverywhere)
{
    std::mt19937 rng(7);
    struct Case {
        const char* what;
        int width, height;
        int zones;
        bool oneKey;
    } cases[] = {
        {"stacked layers on one key", 700, 400, 300, true},
        {"whole-number grid", 1024, 690, 200, true},
        {"layers over every key", 777, 333, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapWindow m(c.width, c.height);
        std::uniform_int_distribution<int> any(0, 127);
        for (int i = 0; i < c.zones; ++i) {
            const int a = any(rng), b = any(rng);
            const int k = c.oneKey ? 60 : std::min(a, b);
            // The low velocity is at most 63 and the high one at least 64, so all zones of a case
            // overlap in velocity. With a = 100 and b = 20 the zone spans velocities 10..114.
            // Stacked on key 60, every pair therefore collides: 44850 pairs for 300 zones.
            m.add(k, c.oneKey ? 60 : std::max(a, b), std::min(a, b) / 2, 64 + std::max(a, b) / 2);
        }
        expectSameAsPairwise(m, noise(c.width, c.height, rng));
    }
}

// Collision flags must be set even when the buffer is a null image. The first two zones share key
// 20 alone; the third touches neither.
TEST(ZoneMapOverlaps, FlagsWithoutAPicture)
{
    MapWindow m;
    m.add(10, 20, 0, 127);
    m.add(20, 30, 0, 127);
    m.add(40, 50, 0, 127);
    m.w.picOfflineBuffer = QImage();
    m.w.ShowOverlapsSpeed();
    EXPECT_TRUE(m.w.instrument.ZoneSamples[0].HasCollision);
    EXPECT_TRUE(m.w.instrument.ZoneSamples[1].HasCollision);
    EXPECT_FALSE(m.w.instrument.ZoneSamples[2].HasCollision);
}

} // namespace

namespace {

// Zones drawn again later with the same range and colour cover the earlier
// ones: the picture is that of the list without the earlier copies.
TEST(ZoneMapOverlaps, RepeatedZonesDrawAsTheirLastCopy)
{
    App::instance()->makeHatchPictures(0, 0); // the hatch over the copies would differ
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> any(0, 127), pick(0, 5);
    struct Look {
        qint64 kl, kh, vl, vh, tune;
    };
    std::vector<Look> looks;
    for (int i = 0; i < 6; ++i) {
        const int a = any(rng), b = any(rng), c = any(rng), d = any(rng);
        // The tune alternates between 0 and 1, so the looks differ in looptune as well as in
        // range.
        looks.push_back({std::min(a, b), std::max(a, b), std::min(c, d), std::max(c, d), i % 2});
    }
    for (int round = 0; round < 20; ++round) {
        std::vector<int> order;
        for (int i = 0; i < 40; ++i)
            order.push_back(pick(rng));
        std::vector<int> lastOnly;
        // Keeps a position only if the same look does not come again later: 2, 5, 2, 3 becomes 5,
        // 2, 3. The order of the last copies is kept, since it decides what covers what.
        for (size_t i = 0; i < order.size(); ++i)
            if (std::find(order.begin() + long(i) + 1, order.end(), order[i]) == order.end())
                lastOnly.push_back(order[i]);
        QImage pictures[2];
        for (int pass = 0; pass < 2; ++pass) {
            MapWindow m(901, 377);
            App::instance()->makeHatchPictures(0, 0);
            for (int n : pass == 0 ? order : lastOnly) {
                const Look& l = looks[static_cast<size_t>(n)];
                m.add(l.kl, l.kh, l.vl, l.vh).looptune = l.tune;
            }
            m.w.ZeichneNeu();
            pictures[pass] = m.w.picOfflineBuffer;
        }
        EXPECT_TRUE(pictures[0] == pictures[1]) << "round " << round;
    }
    // The hatch pictures belong to the shared App instance, so tests running later would otherwise
    // inherit the 0 by 0 size.
    App::instance()->makeHatchPictures(2000, 1200);
}

} // namespace
