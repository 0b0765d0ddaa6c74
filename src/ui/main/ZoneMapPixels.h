#pragma once

// Pixel-exact drawing on the 32-bit pictures of the zone map and the overview:
// rectangles, one-pixel outlines on the rectangle's own border pixels, axis
// lines with both end points, and the hatch pictures copied unscaled. Every
// operation clips to the picture; a width or height of zero or less draws
// nothing.

#include <QImage>
#include <QRgb>

#include <algorithm>
#include <cmath>

namespace ZoneMapPixels {

// Truncation toward zero, held inside a range that every coordinate sum stays
// well within, so no double-to-int conversion can overflow.
inline int truncToInt(double v)
{
    if (!(v == v))
        return 0;
    constexpr double limit = 1.0e9;
    return static_cast<int>(std::clamp(v, -limit, limit));
}

inline int clampCoord(long long v)
{
    constexpr long long limit = 1000000000LL;
    return static_cast<int>(std::clamp(v, -limit, limit));
}

// The pixel columns and rows of a w x h rectangle's one-pixel outline at
// (x, y): on the rectangle's own border pixels.
struct OutlineLines {
    int left, top, right, bottom;
};
inline OutlineLines outlineLines(int x, int y, int w, int h)
{
    return {x, y, clampCoord(static_cast<long long>(x) + w - 1), clampCoord(static_cast<long long>(y) + h - 1)};
}

// Direct access to a picture that is painted on by no QPainter at the time.
class Surface {
public:
    explicit Surface(QImage& image)
        : m_bits(reinterpret_cast<QRgb*>(image.bits())), m_w(image.width()), m_h(image.height()),
          m_stride(image.bytesPerLine() / 4)
    {
    }

    int width() const { return m_w; }
    int height() const { return m_h; }

    QRgb pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_w || y >= m_h)
            return 0;
        return m_bits[static_cast<qsizetype>(y) * m_stride + x];
    }
    bool isBlack(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_w && y < m_h &&
               (m_bits[static_cast<qsizetype>(y) * m_stride + x] & 0x00FFFFFFu) == 0;
    }

    void fillRect(int x, int y, int w, int h, QRgb colour)
    {
        if (w <= 0 || h <= 0)
            return;
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, m_w));
        const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + h, m_h));
        colour |= 0xFF000000u;
        for (int row = y0; row < y1; ++row) {
            QRgb* line = m_bits + static_cast<qsizetype>(row) * m_stride;
            std::fill(line + x0, line + std::max(x0, x1), colour);
        }
    }

    // Horizontal line from x1 to x2 at y, both ends included, in either order.
    void hLine(int x1, int x2, int y, QRgb colour)
    {
        if (x1 > x2)
            std::swap(x1, x2);
        fillRect(x1, y, static_cast<int>(std::min<long long>(static_cast<long long>(x2) - x1 + 1,
                                                             1000000000LL)),
                 1, colour);
    }
    void vLine(int x, int y1, int y2, QRgb colour)
    {
        if (y1 > y2)
            std::swap(y1, y2);
        fillRect(x, y1, 1,
                 static_cast<int>(std::min<long long>(static_cast<long long>(y2) - y1 + 1,
                                                      1000000000LL)),
                 colour);
    }

    void outlineRect(int x, int y, int w, int h, QRgb colour)
    {
        if (w <= 0 || h <= 0)
            return;
        const OutlineLines l = outlineLines(x, y, w, h);
        hLine(l.left, l.right, l.top, colour);
        hLine(l.left, l.right, l.bottom, colour);
        vLine(l.left, l.top, l.bottom, colour);
        vLine(l.right, l.top, l.bottom, colour);
    }

    // The top-left w x h pixels of the hatch at (x, y), unscaled; its
    // transparent pixels leave the picture as it was.
    void drawHatch(const QImage& hatch, int x, int y, int w, int h)
    {
        if (hatch.isNull() || w <= 0 || h <= 0)
            return;
        const int cw = std::min(w, hatch.width()), ch = std::min(h, hatch.height());
        const int u0 = std::max(0, -x), v0 = std::max(0, -y);
        const int u1 = static_cast<int>(std::min<long long>(cw, static_cast<long long>(m_w) - x));
        const int v1 = static_cast<int>(std::min<long long>(ch, static_cast<long long>(m_h) - y));
        const auto* srcBits = reinterpret_cast<const QRgb*>(hatch.constBits());
        const qsizetype srcStride = hatch.bytesPerLine() / 4;
        for (int v = v0; v < v1; ++v) {
            const QRgb* src = srcBits + v * srcStride;
            QRgb* dst = m_bits + static_cast<qsizetype>(y + v) * m_stride + x;
            for (int u = u0; u < u1; ++u) {
                const QRgb s = src[u];
                if (qAlpha(s) != 0)
                    dst[u] = qUnpremultiply(s) | 0xFF000000u;
            }
        }
    }

private:
    QRgb* m_bits;
    int m_w;
    int m_h;
    qsizetype m_stride;
};

} // namespace ZoneMapPixels
