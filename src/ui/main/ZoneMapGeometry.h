#pragma once

// Where the zone map draws keys and velocities: 128 key columns across the
// width, 128 velocity rows (127 at the top) below the keyboard strip. The
// picture and the edge dragging take their pixels from here, so an edge is
// caught where it is drawn.

#include "ui/main/ZoneMapPixels.h"

#include <QRect>
#include <QSize>
#include <QtGlobal>

namespace ZoneMapGeometry {

constexpr int kStrip = 50; // the keyboard strip's height

// Key column width and velocity row height, never rounded.
struct Geometry {
    double W, H, c, b;
    explicit Geometry(QSize size)
        : W(size.width()), H(size.height()), c(W / 128.0), b((H - kStrip) / 128.0)
    {
    }
};

// The rectangle of keys lo..hi and velocities vlo..vhi; right and bottom edges
// come from the truncated left and top, so neighbours meet without a gap.
inline QRect zoneRect(qint64 lo, qint64 hi, qint64 vlo, qint64 vhi, const Geometry& g)
{
    using ZoneMapPixels::truncToInt;
    const int x = truncToInt(static_cast<double>(lo) * g.c);
    const int y = truncToInt((127.0 - static_cast<double>(vhi)) * g.b + kStrip);
    const int w = truncToInt((static_cast<double>(hi) + 1.0) * g.c - x);
    const int h = truncToInt((128.0 - static_cast<double>(vlo)) * g.b + kStrip - y);
    return QRect(x, y, w, h); // width and height may be zero or less
}

// The lines of a zone's four edges as the picture draws them, in map
// pixels: the outline of its rectangle, the right side of key column hi, the
// left side of column lo, the top of velocity row vhi and the bottom of row
// vlo.
struct EdgeLines {
    int keyHigh, keyLow, veloHigh, veloLow;
};

inline EdgeLines edgeLines(qint64 lo, qint64 hi, qint64 vlo, qint64 vhi, const Geometry& g)
{
    const QRect r = zoneRect(lo, hi, vlo, vhi, g);
    const ZoneMapPixels::OutlineLines l = ZoneMapPixels::outlineLines(r.x(), r.y(), r.width(), r.height());
    return {l.right, l.left, l.top, l.bottom};
}

} // namespace ZoneMapGeometry
