#include "ui/main/ZoneMapLabels.h"

#include "model/Records.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ZoneMapLabels {

namespace {

const QColor kBackdrop(200, 200, 200);
const QColor kKeyColour(0, 0, 0);
const QColor kScaleColour(100, 100, 100);

// A label whose box has its top-left corner at (left, top): one pixel of
// backdrop around the text's line.
Label at(const QFontMetrics& fm, const QString& caption, const QString& text, int left, int top, QColor colour)
{
    Label l;
    l.caption = caption;
    l.text = text;
    l.box = QRect(left, top, fm.horizontalAdvance(text) + 2, fm.height() + 2);
    l.baseline = QPointF(left + 1, top + 1 + fm.ascent());
    l.colour = colour;
    return l;
}

// The same label moved so that its box starts at top.
Label movedTo(Label l, int top)
{
    const int dy = top - l.box.top();
    l.box.translate(0, dy);
    l.baseline.ry() += dy;
    return l;
}

// Kept inside the rows top..bottom where it fits there.
Label within(const Label& l, int top, int bottom)
{
    if (l.box.bottom() > bottom)
        return movedTo(l, bottom - l.box.height() + 1);
    if (l.box.top() < top)
        return movedTo(l, top);
    return l;
}

} // namespace

QFont font()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(9);
    return f;
}

std::vector<Label> layOut(QSize picture, int strip, const mp_Groups* group)
{
    const QFontMetrics fm(font());
    const int W = picture.width(), H = picture.height();
    const double c = W / 128.0, b = (H - strip) / 128.0;
    std::vector<Label> out;
    out.reserve(17);

    // Key numbers in a row just below the keyboard strip, each right of its
    // octave line (which falls on either pixel of a fractional position): in
    // the strip they would cross the keys' outlines.
    const int keyRowTop = strip + 1;
    for (int k = 0; k < 128; k += 12) {
        const QString n = QString::number(k);
        out.push_back(at(fm, n, n, int(std::floor(k * c)) + 2, keyRowTop, kKeyColour));
    }
    const int belowKeys = keyRowTop + fm.height() + 2;

    // The velocity scale at the left, each number just below its line.
    for (int v : {112, 96, 64, 32}) {
        const QString n = QString::number(v);
        const int line = int(std::floor((127 - v) * b + strip));
        out.push_back(at(fm, n, n, 1, line + 2, kScaleColour));
    }
    if (!group)
        return out;

    // The group's limits at the right, inside its range where there is room:
    // the high limit under its line, the low one above it. A range too narrow
    // for both puts them outside it. A name wider than the map is cut.
    const int room = std::max(0, W - 40);
    const auto limit = [&](const char* what, qint64 value) {
        const QString caption = QLatin1String(what) + QString::number(value) + QStringLiteral(" - ") + group->Name;
        const QString text = fm.elidedText(caption, Qt::ElideRight, room);
        return at(fm, caption, text, W - 3 - fm.horizontalAdvance(text), 0, kScaleColour);
    };
    const Label high = limit("High: ", group->VeloHigh);
    const Label low = limit("Low: ", group->VeloLow);
    const auto lineOf = [&](qint64 v) { return int(std::floor((127.0 - double(v)) * b + strip)); };
    const int hiLine = group->VeloHigh < 127 ? lineOf(group->VeloHigh) : belowKeys - 2;
    const int loLine = group->VeloLow > 0 ? lineOf(group->VeloLow) : H;
    const int h = high.box.height();
    const Label highBelow = within(movedTo(high, hiLine + 2), belowKeys, H - 1);
    const Label lowAbove = within(movedTo(low, loLine - h), belowKeys, H - 1);
    const Label highAbove = within(movedTo(high, hiLine - h), belowKeys, H - 1);
    const Label lowBelow = within(movedTo(low, loLine + 2), belowKeys, H - 1);
    if (!highBelow.box.intersects(lowAbove.box)) {
        out.push_back(lowAbove);
        out.push_back(highBelow);
    } else if (!highAbove.box.intersects(lowBelow.box)) {
        out.push_back(lowBelow);
        out.push_back(highAbove);
    } else {
        // Near an end of the scale: one above the other where they fit.
        const int top = std::clamp(highBelow.box.top(), belowKeys, std::max(belowKeys, H - 2 * h));
        out.push_back(movedTo(low, top + h));
        out.push_back(movedTo(high, top));
    }
    return out;
}

void draw(QImage& picture, const std::vector<Label>& labels)
{
    QPainter g(&picture);
    g.setFont(font());
    for (const Label& l : labels) {
        g.fillRect(l.box, kBackdrop);
        g.setPen(l.colour);
        g.drawText(l.baseline, l.text);
    }
}

} // namespace ZoneMapLabels
