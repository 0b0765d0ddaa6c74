// Queries of the zone map selection: the zone under a map point, the spans
// two zones share, the nearest neighbours for the arrow keys and the edge
// that a pointer catches.
#include "ui/main/Window1.h"

#include "ui/main/ZoneMapGeometry.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Truncates toward zero; a value outside any map (a degenerate canvas size
// gives infinities) is held at a bound first, so the conversion is defined.
qint64 truncated(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<qint64>(std::clamp(v, -1e9, 1e9));
}

// How far from an edge as drawn a press still catches it, in pixels.
constexpr qint64 kReach = 4;

qint64 clamp0to127(qint64 v)
{
    return std::clamp<qint64>(v, 0, 127);
}

bool isZone(const std::vector<mp_Zones>& zones, qint64 n)
{
    return n >= 0 && n < static_cast<qint64>(zones.size());
}

// Shared values of two inclusive ranges minus one; -1 for none.
qint64 sharedSpan(qint64 low1, qint64 high1, qint64 low2, qint64 high2)
{
    const qint64 d = std::min(high1, high2) - std::max(low1, low2);
    return d >= -1 ? d : -1;
}

// The nearest zone of zone n's group on one side: gap(candidate) is the
// distance from zone n's edge, 0 or less for no candidate; ties go to the
// larger span(n, candidate), then to the lower index.
template <class Gap, class Span>
qint64 nearest(const Instrument& ins, qint64 n, Gap gap, Span span)
{
    const std::vector<mp_Zones>& zones = ins.ZoneSamples;
    if (!isZone(zones, n))
        return -1;
    const mp_Zones& given = zones[static_cast<size_t>(n)];
    qint64 bestGap = 128;
    qint64 best = -1;
    for (qint64 i = 0; i < static_cast<qint64>(zones.size()); ++i) {
        if (i == n)
            continue;
        const mp_Zones& z = zones[static_cast<size_t>(i)];
        if (z.GroupNumber != given.GroupNumber || ins.playsOnNoNote(z))
            continue;
        const qint64 g = gap(given, z);
        if (g <= 0)
            continue;
        if (g < bestGap) {
            bestGap = g;
            best = i;
        } else if (g == bestGap && span(n, best) < span(n, i)) {
            best = i;
        }
    }
    return best;
}

// The edge of zone z whose drawn line lies nearest the pointer, within
// reach, along the zone and off the keyboard strip, how far and where its
// line lies; edge 0 for none.
struct NearEdge {
    qint64 edge = 0;
    qint64 distance = kReach + 1;
    qint64 line = 0; // where it is drawn, across its direction
};

NearEdge nearestEdge(const mp_Zones& z, int x, int y, const ZoneMapGeometry::Geometry& geo)
{
    if (y < ZoneMapGeometry::kStrip)
        return {};
    // Values outside 0..127 are measured where drawn.
    const ZoneMapGeometry::EdgeLines lines = ZoneMapGeometry::edgeLines(
        clamp0to127(z.KeyLow), clamp0to127(z.KeyHigh), clamp0to127(z.VeloLow), clamp0to127(z.VeloHigh), geo);
    // An edge reaches only along its own zone: a key line from the top to
    // the bottom line, a velocity line from the left to the right one, each
    // with the 4 pixels of reach at its ends.
    const bool alongKeyLines = lines.veloHigh - kReach <= y && y <= lines.veloLow + kReach;
    const bool alongVeloLines = lines.keyLow - kReach <= x && x <= lines.keyHigh + kReach;
    const struct {
        qint64 line, pointer;
        bool along;
    } edges[] = {
        {lines.keyHigh, x, alongKeyLines},
        {lines.keyLow, x, alongKeyLines},
        {lines.veloHigh, y, alongVeloLines},
        {lines.veloLow, y, alongVeloLines},
    };
    // The nearest line within reach, the same on either side of it: a
    // narrow zone's key lines lie within 4 pixels of every point of it. The
    // order only breaks ties.
    NearEdge best;
    for (qint64 e = 0; e < 4; ++e) {
        const qint64 d = std::llabs(edges[e].line - edges[e].pointer);
        if (edges[e].along && d < best.distance)
            best = {e + 1, d, edges[e].line};
    }
    return best;
}

} // namespace

qint64 Window1::zoneAtMapPoint(int x, int y, int width, int height) const
{
    const qint64 key = truncated(x / (width * 0.0078125));
    qint64 velocity = truncated((y - 50) / ((height - 50) * -0.0078125) + 128);
    if (velocity >= 128)
        velocity = 127;
    qint64 hit = -1;
    const auto& zones = instrument.ZoneSamples;
    for (qint64 i = 0; i < static_cast<qint64>(zones.size()); ++i) {
        const mp_Zones& z = zones[static_cast<size_t>(i)];
        if (z.KeyLow <= key && key <= z.KeyHigh && z.VeloLow <= velocity && velocity <= z.VeloHigh
            && z.GroupNumber == instrument.SelectedGroup && !instrument.playsOnNoNote(z))
            hit = i;
    }
    return hit;
}

qint64 Window1::GetGemeinsamKeyzoneBereich(qint64 a, qint64 b) const
{
    const auto& zones = instrument.ZoneSamples;
    if (!isZone(zones, a) || !isZone(zones, b))
        return -1;
    const mp_Zones& za = zones[static_cast<size_t>(a)];
    const mp_Zones& zb = zones[static_cast<size_t>(b)];
    return sharedSpan(za.KeyLow, za.KeyHigh, zb.KeyLow, zb.KeyHigh);
}

qint64 Window1::GetGemeinsamenVeloBereich(qint64 a, qint64 b) const
{
    const auto& zones = instrument.ZoneSamples;
    if (!isZone(zones, a) || !isZone(zones, b))
        return -1;
    const mp_Zones& za = zones[static_cast<size_t>(a)];
    const mp_Zones& zb = zones[static_cast<size_t>(b)];
    return sharedSpan(za.VeloLow, za.VeloHigh, zb.VeloLow, zb.VeloHigh);
}

qint64 Window1::SampleLinks(qint64 n) const
{
    return nearest(
        instrument, n, [](const mp_Zones& g, const mp_Zones& z) { return g.KeyLow - z.KeyHigh; },
        [this](qint64 a, qint64 b) { return GetGemeinsamenVeloBereich(a, b); });
}

qint64 Window1::SampleRechts(qint64 n) const
{
    return nearest(
        instrument, n, [](const mp_Zones& g, const mp_Zones& z) { return z.KeyLow - g.KeyHigh; },
        [this](qint64 a, qint64 b) { return GetGemeinsamenVeloBereich(a, b); });
}

qint64 Window1::SampleOben(qint64 n) const
{
    return nearest(
        instrument, n, [](const mp_Zones& g, const mp_Zones& z) { return z.VeloLow - g.VeloHigh; },
        [this](qint64 a, qint64 b) { return GetGemeinsamKeyzoneBereich(a, b); });
}

qint64 Window1::SampleUnten(qint64 n) const
{
    return nearest(
        instrument, n, [](const mp_Zones& g, const mp_Zones& z) { return g.VeloLow - z.VeloHigh; },
        [this](qint64 a, qint64 b) { return GetGemeinsamKeyzoneBereich(a, b); });
}

bool Window1::isintherange(qint64 a, qint64 b, qint64 c)
{
    // Coordinates are pixels, far from the ends of the type.
    const qint64 pa = std::llabs(std::clamp<qint64>(a, -(qint64(1) << 40), qint64(1) << 40));
    const qint64 pb = std::llabs(std::clamp<qint64>(b, -(qint64(1) << 40), qint64(1) << 40));
    return std::max(pa, pb) - std::min(pa, pb) <= c;
}

qint64 Window1::edgeNearPointer(const mp_Zones& z, int x, int y, int width, int height)
{
    return nearestEdge(z, x, y, ZoneMapGeometry::Geometry(QSize(width, height))).edge;
}

Window1::MapEdge Window1::edgeUnderPointer(int x, int y, int width, int height)
{
    const ZoneMapGeometry::Geometry geo(QSize(width, height));
    const qint64 shown = instrument.SelectedGroup;
    // The zone under edge editing counts where it is drawn as selected; one
    // of another group is not drawn at all.
    const mp_Zones* edited = zoneUnderEdit();
    const bool editedShown =
        edited && edited->Selected && edited->GroupNumber == shown && !instrument.playsOnNoNote(*edited);
    const qint64 editedIndex = editedShown ? instrument.SampleNrWirdPerMausEditiert : -1;
    // The nearest drawn line of the shown group's other zones; of two as
    // near, the zone drawn later, which a click there selects too.
    MapEdge other;
    NearEdge otherNear;
    const auto& zones = instrument.ZoneSamples;
    for (qint64 i = 0; i < static_cast<qint64>(zones.size()); ++i) {
        const mp_Zones& z = zones[static_cast<size_t>(i)];
        if (i == editedIndex || z.GroupNumber != shown || clamp0to127(z.KeyLow) > clamp0to127(z.KeyHigh)
            || clamp0to127(z.VeloLow) > clamp0to127(z.VeloHigh) || instrument.playsOnNoNote(z))
            continue; // not drawn
        const NearEdge e = nearestEdge(z, x, y, geo);
        if (e.edge != 0 && e.distance <= otherNear.distance) {
            other = {i, e.edge};
            otherNear = e;
        }
    }
    if (!editedShown)
        return other;
    const NearEdge own = nearestEdge(*edited, x, y, geo);
    if (own.edge == 0)
        return other;
    // The selected zone is drawn on top: where its line and a neighbour's
    // form one border (side by side or on one another), its own edge is
    // caught, so no key or velocity is left empty between the two; across a
    // gap the nearer line wins.
    const bool sameDirection = (own.edge <= 2) == (otherNear.edge <= 2);
    const bool oneBorder = sameDirection && std::llabs(own.line - otherNear.line) <= 1;
    if (other.edge != 0 && otherNear.distance < own.distance && !oneBorder)
        return other;
    return {editedIndex, own.edge};
}

mp_Zones* Window1::zoneUnderEdit()
{
    qint64& n = instrument.SampleNrWirdPerMausEditiert;
    if (n < 0)
        return nullptr;
    if (n >= static_cast<qint64>(instrument.ZoneSamples.size())) {
        n = -1;
        MoveSampleDimension = 0;
        return nullptr;
    }
    return &instrument.ZoneSamples[static_cast<size_t>(n)];
}

bool Window1::zoneMapHasKeyFocus() const
{
    const QWidget* f = focusWidget();
    return f != nullptr && (f == blankEditField || f == Canvas1);
}

void Window1::setChangeSampleEnabled(bool enabled)
{
    if (bvlbtn_ChangeSample)
        bvlbtn_ChangeSample->setEnabled(enabled);
}
