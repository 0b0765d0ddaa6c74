#pragma once

// The hatch over the zone map's overlapping zones. Every pair of zones that
// share a key and a velocity used to be hatched on its own: n stacked zones
// meant n * n / 2 hatches over the same pixels. The hatch is a checkerboard of
// one colour anchored at each shared rectangle's corner, so a pixel ends up
// hatched exactly when some pair's rectangle covers it with the pattern's
// phase matching there. The union is drawn once from those phases, without
// visiting the pairs.

#include <QImage>
#include <QRect>

#include <vector>

namespace ZoneMapOverlaps {

// A zone's keys and velocities as the map draws them: inside 0..127, low
// not above high.
struct Area {
    int keyLow, keyHigh, veloLow, veloHigh;
};

// The map's pixel grid: key k covers the columns column[k] up to column[k + 1]
// (exclusive), velocity v the rows rowTop[v] up to rowBottom[v]; a cell may be
// empty when the map is small.
struct Grid {
    int column[129];
    int rowTop[128];
    int rowBottom[128];
    // The pixel rectangle of keys kl..kh and velocities vl..vh.
    QRect rect(int kl, int kh, int vl, int vh) const
    {
        return QRect(column[kl], rowTop[vh], column[kh + 1] - column[kl], rowBottom[vl] - rowTop[vh]);
    }
};

// Hatches on the picture (when it is not null) every pixel that a pair of the
// areas shares, as hatching each pair's shared rectangle with the unscaled
// hatch at the rectangle's top-left corner would. Returns for each area
// whether it shares a cell with another one.
std::vector<char> hatchShared(QImage& picture, const QImage& hatch, const Grid& grid,
                              const std::vector<Area>& areas);

} // namespace ZoneMapOverlaps
