// The zone map picture: keyboard strip, the zones of the shown group with the
// selected ones on top, octave lines, velocity scale, the group's velocity
// limits and the hatch over overlapping zones.
#include "ui/main/Window1.h"

#include "app/App.h"
#include "ui/main/ZoneMapCanvas.h"
#include "ui/main/ZoneMapGeometry.h"
#include "ui/main/ZoneMapLabels.h"
#include "ui/main/ZoneMapOverlaps.h"
#include "ui/main/ZoneMapPixels.h"

#include <QPainter>

#include <algorithm>
#include <vector>

using ZoneMapPixels::Surface;
using ZoneMapPixels::truncToInt;
using ZoneMapGeometry::Geometry;
using ZoneMapGeometry::kStrip;
using ZoneMapGeometry::zoneRect;

namespace {

// The application's hatch pictures; none without the application object.
const QImage& hatch(bool keyboard)
{
    static const QImage none;
    const App* app = App::instance();
    if (!app)
        return none;
    return keyboard ? app->gitterdisplaytastatur : app->gitterdisplay;
}

// A zone's ranges and root key as the map draws them: inside 0..127.
struct Drawn {
    qint64 KeyLow, KeyHigh, VeloLow, VeloHigh, RootKey;
};
Drawn clamped(const mp_Zones& zone)
{
    const auto c = [](qint64 v) { return std::clamp<qint64>(v, 0, 127); };
    return {c(zone.KeyLow), c(zone.KeyHigh), c(zone.VeloLow), c(zone.VeloHigh), c(zone.RootKey)};
}

// The root-key dot, a filled circle in a 6 x 6 square.
void fillDot(Surface& s, int left, int top, QRgb colour)
{
    for (int v = 0; v < 6; ++v)
        for (int u = 0; u < 6; ++u) {
            const double dx = u + 0.5 - 3.0, dy = v + 0.5 - 3.0;
            if (dx * dx + dy * dy <= 9.0)
                s.fillRect(left + u, top + v, 1, 1, colour);
        }
}

void drawKeyboardStrip(QPainter& g, double c)
{
    const QColor white(255, 255, 255), black(0, 0, 0);
    for (int k = 0; k < 128; ++k) {
        const int p = k % 12;
        const double x = k * c;
        if ((2708 >> p) & 1) { // D, E, G, A, B
            g.fillRect(QRectF(x - c / 2, 0, 2 * c, kStrip), white);
            g.setPen(black);
            g.setBrush(Qt::NoBrush);
            g.drawRoundedRect(QRectF(x - c / 2, 0, 2 * c + 1, kStrip), 1, 1);
        } else if ((33 >> p) & 1) { // C, F
            g.fillRect(QRectF(x, 0, 1.5 * c, kStrip), white);
            g.setPen(black);
            g.setBrush(Qt::NoBrush);
            g.drawRoundedRect(QRectF(x, 0, 1.5 * c + 1, kStrip), 1, 1);
        }
    }
    g.setPen(Qt::NoPen);
    g.setBrush(black);
    for (int k = 0; k < 128; ++k)
        if ((1354 >> (k % 12)) & 1)
            g.drawRoundedRect(QRectF(k * c, 0, c + 1, 33.33333333333333), 1, 1);
    g.setBrush(Qt::NoBrush);
}

void drawOctavesAndVelocityScale(QPainter& g, const Geometry& geo)
{
    g.setPen(QColor(100, 100, 100));
    for (int k = 0; k < 128; k += 12)
        g.drawLine(QPointF(k * geo.c, 0), QPointF(k * geo.c, geo.H));
    for (int v : {112, 96, 64, 32}) {
        const double y = (127 - v) * geo.b + kStrip;
        g.drawLine(QPointF(0, y), QPointF(geo.W, y));
    }
}

void drawGroupVelocityLimits(QPainter& g, const Geometry& geo, const mp_Groups& group)
{
    g.setPen(QColor(100, 200, 100));
    const double lo = static_cast<double>(group.VeloLow), hi = static_cast<double>(group.VeloHigh);
    if (group.VeloLow > 0)
        g.drawLine(QPointF(0, (127.0 - lo) * geo.b + kStrip), QPointF(geo.W, (127.0 - lo) * geo.b + kStrip));
    if (group.VeloHigh < 127)
        g.drawLine(QPointF(0, (127.0 - hi) * geo.b + kStrip), QPointF(geo.W, (127.0 - hi) * geo.b + kStrip));
}

} // namespace

ZoneMapPictureCache::Inputs Window1::zoneMapInputs()
{
    ZoneMapPictureCache::Inputs in;
    auto& v = in.values;
    const auto& zones = instrument.ZoneSamples;
    const qint64 shown = instrument.SelectedGroup;
    v.reserve(zones.size() + 16);
    v.push_back(quint64(offscreenCanvas1.width()));
    v.push_back(quint64(offscreenCanvas1.height()));
    v.push_back(quint64(hatch(true).cacheKey()));
    v.push_back(quint64(hatch(false).cacheKey()));
    v.push_back(quint64(shown));
    v.push_back(quint64(instrument.mapGroups.size()));
    if (shown >= 0 && shown < static_cast<qint64>(instrument.mapGroups.size())) {
        const mp_Groups& group = instrument.mapGroups[static_cast<size_t>(shown)];
        v.push_back(quint64(group.VeloLow));
        v.push_back(quint64(group.VeloHigh));
        v.push_back(quint64(group.Name.size()));
        for (const QChar ch : group.Name)
            v.push_back(ch.unicode());
    }
    v.push_back(quint64(zones.size()));
    // Zones of other groups are not drawn; only the shown group's ranges as
    // drawn, their selection and loop-tune colour are.
    for (const mp_Zones& stored : zones) {
        if (stored.GroupNumber != shown) {
            v.push_back(0);
            continue;
        }
        if (instrument.playsOnNoNote(stored)) {
            v.push_back(quint64(1) << 62 | quint64(stored.Selected ? 1 : 0));
            continue; // not drawn
        }
        const Drawn z = clamped(stored);
        v.push_back(quint64(1) << 63 | quint64(z.KeyLow) | quint64(z.KeyHigh) << 7 |
                    quint64(z.VeloLow) << 14 | quint64(z.VeloHigh) << 21 | quint64(z.RootKey) << 28 |
                    quint64(stored.Selected ? 1 : 0) << 35 | quint64(stored.looptune != 0 ? 1 : 0) << 36);
    }
    return in;
}

void Window1::forgetDrawnPictures()
{
    m_pictures.forget();
}

void Window1::ZeichneNeu()
{
    if (offscreenCanvas1.isNull())
        return;
    ZoneMapPictureCache::Inputs in = zoneMapInputs();
    in.picture = picOfflineBuffer.cacheKey();
    if (instrument.updateInProgress() && m_pictures.mapKeptFor(in)) {
        // The map would come out pixel for pixel as it is; what drawing it
        // sets besides the picture is set as it would be.
        if (m_pictures.mapShowsSelection() && bvlbtn_ChangeSample)
            bvlbtn_ChangeSample->setEnabled(true);
        ZeichneZonesWieEXS();
        for (mp_Zones& z : instrument.ZoneSamples)
            z.HasCollision = false;
        for (size_t i : m_pictures.mapOverlaps())
            instrument.ZoneSamples[i].HasCollision = true;
        Statuszeile(QString());
        return;
    }
    ZoneMapPictureCache::Redraw redraw = m_pictures.beginRedraw();
    startStatusCount();

    picOfflineBuffer = QImage(offscreenCanvas1.width(), offscreenCanvas1.height(),
                              QImage::Format_RGB32);
    const Geometry geo(picOfflineBuffer.size());
    {
        QPainter g(&picOfflineBuffer);
        g.fillRect(0, 0, picOfflineBuffer.width(), picOfflineBuffer.height(), QColor(200, 200, 200));
        drawKeyboardStrip(g, geo.c);
    }
    ZeichneSamples();
    if (!instrument.updateInProgress())
        FillWerteinZoneTab();
    {
        QPainter g(&picOfflineBuffer);
        drawOctavesAndVelocityScale(g, geo);
        const qint64 shown = instrument.SelectedGroup;
        if (shown >= 0 && shown < static_cast<qint64>(instrument.mapGroups.size()))
            drawGroupVelocityLimits(g, geo, instrument.mapGroups[static_cast<size_t>(shown)]);
    }
    ZeichneZonesWieEXS();
    ShowOverlapsSpeed();
    // The captions last: nothing drawn later covers them.
    ZoneMapLabels::draw(picOfflineBuffer, ZoneMapLabels::layOut(picOfflineBuffer.size(), kStrip, shownGroup()));

    // Kept only when nothing the picture was drawn from moved while drawing,
    // and no redraw ran inside this one (a paint that the panel's field
    // repaints set off).
    ZoneMapPictureCache::Inputs after = zoneMapInputs();
    if (redraw.alone() && after.values == in.values) {
        after.picture = picOfflineBuffer.cacheKey();
        std::vector<size_t> overlaps;
        bool showsSelection = false;
        const qint64 shown = instrument.SelectedGroup;
        for (size_t i = 0; i < instrument.ZoneSamples.size(); ++i) {
            const mp_Zones& z = instrument.ZoneSamples[i];
            if (z.HasCollision)
                overlaps.push_back(i);
            if (z.GroupNumber == shown && z.Selected)
                showsSelection = true;
        }
        redraw.keep(std::move(after), std::move(overlaps), showsSelection);
    }
    if (redraw.finish(picOfflineBuffer) && Canvas1)
        Canvas1->update();
    Statuszeile(QString());
}

void Window1::ZeichneSamples()
{
    if (picOfflineBuffer.isNull())
        return;
    const Geometry geo(picOfflineBuffer.size());
    const qint64 shown = instrument.SelectedGroup;
    const QRgb black = qRgb(0, 0, 0);
    Surface s(picOfflineBuffer);

    // Drawing changes no model value: the zones are drawn with their keys,
    // velocities and root key held inside 0..127, the model keeps them as
    // they are.
    //
    // A zone drawn again later with the same range and colour (layers and
    // round robins stacked on one another) paints over every pixel of the
    // earlier one, so only the last of each is drawn.
    // A zone no note plays lies on no key: it is not drawn (the zone list
    // names it so).
    std::vector<quint32> looks;
    for (const mp_Zones& stored : instrument.ZoneSamples) {
        if (stored.GroupNumber != shown || stored.Selected || instrument.playsOnNoNote(stored))
            continue;
        const Drawn z = clamped(stored);
        if (z.KeyLow > z.KeyHigh || z.VeloLow > z.VeloHigh)
            continue; // nothing to draw
        looks.push_back(quint32(z.KeyLow) | quint32(z.KeyHigh) << 7 | quint32(z.VeloLow) << 14 |
                        quint32(z.VeloHigh) << 21 | quint32(stored.looptune != 0 ? 1 : 0) << 28);
    }
    std::vector<char> last(looks.size(), 0);
    {
        // Open addressing over the looks, stored plus one so that 0 is free.
        size_t capacity = 16;
        while (capacity < 2 * looks.size())
            capacity <<= 1;
        std::vector<quint32> seen(capacity, 0);
        for (size_t i = looks.size(); i-- > 0;) {
            const quint32 key = looks[i] + 1;
            size_t h = (key * 2654435761u) & (capacity - 1);
            while (seen[h] != 0 && seen[h] != key)
                h = (h + 1) & (capacity - 1);
            last[i] = seen[h] == 0 ? 1 : 0;
            seen[h] = key;
        }
    }
    for (size_t i = 0; i < looks.size(); ++i) {
        if (!last[i])
            continue;
        const quint32 k = looks[i];
        const QRect r = zoneRect(k & 127, (k >> 7) & 127, (k >> 14) & 127, (k >> 21) & 127, geo);
        s.fillRect(r.x(), r.y(), r.width(), r.height(), (k >> 28) ? qRgb(150, 0, 0) : qRgb(150, 150, 150));
        s.outlineRect(r.x(), r.y(), r.width(), r.height(), black);
    }

    const QRgb light = qRgb(220, 220, 220), grey = qRgb(150, 150, 150);
    const QImage& keyHatch = hatch(true);
    const int P = picOfflineBuffer.width();
    for (const mp_Zones& stored : instrument.ZoneSamples) {
        if (stored.GroupNumber != shown || !stored.Selected)
            continue;
        if (bvlbtn_ChangeSample)
            bvlbtn_ChangeSample->setEnabled(true);
        if (instrument.playsOnNoNote(stored))
            continue;
        const Drawn z = clamped(stored);
        const QRect r = zoneRect(z.KeyLow, z.KeyHigh, z.VeloLow, z.VeloHigh, geo);
        const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
        s.fillRect(x, y, w, h, stored.looptune != 0 ? qRgb(250, 0, 0) : qRgb(100, 200, 100));
        s.hLine(x + 1, x + w - 1, y + 1, light);
        s.vLine(x + 1, y + 1, y + h - 1, light);
        s.hLine(x + 1, x + w - 1, y + h - 2, grey);
        s.vLine(x + w - 2, y + 1, y + h - 1, grey);
        s.outlineRect(x, y, w, h, black);

        // Keyboard-strip marks: the key range framed, the keys outside it
        // hatched, the root key dotted.
        s.outlineRect(x, 0, w, kStrip, black);
        s.drawHatch(keyHatch, 0, 0, x, 49);
        s.drawHatch(keyHatch, x + w, 0, P, 49);
        const double root = static_cast<double>(z.RootKey);
        const int d = truncToInt(((root + 1.0) * geo.c + root * geo.c) * 0.5) - 3;
        fillDot(s, d, 40, qRgb(200, 0, 0));
    }
}

void Window1::ShowOverlapsSpeed()
{
    for (mp_Zones& z : instrument.ZoneSamples)
        z.HasCollision = false;

    // The zones of the shown group as the map draws them; a reversed range
    // overlaps nothing.
    std::vector<ZoneMapOverlaps::Area> areas;
    std::vector<size_t> zoneOf;
    const qint64 group = instrument.SelectedGroup;
    for (size_t i = 0; i < instrument.ZoneSamples.size(); ++i) {
        if (instrument.ZoneSamples[i].GroupNumber != group || instrument.playsOnNoNote(instrument.ZoneSamples[i]))
            continue;
        const Drawn z = clamped(instrument.ZoneSamples[i]);
        if (z.KeyLow <= z.KeyHigh && z.VeloLow <= z.VeloHigh) {
            areas.push_back({int(z.KeyLow), int(z.KeyHigh), int(z.VeloLow), int(z.VeloHigh)});
            zoneOf.push_back(i);
        }
    }
    ZoneMapOverlaps::Grid grid{};
    if (!picOfflineBuffer.isNull()) {
        const Geometry geo(picOfflineBuffer.size());
        for (int k = 0; k < 128; ++k)
            grid.column[k] = zoneRect(k, k, 0, 0, geo).x();
        grid.column[128] = zoneRect(127, 127, 0, 0, geo).right() + 1;
        for (int v = 0; v < 128; ++v) {
            const QRect r = zoneRect(0, 0, v, v, geo);
            grid.rowTop[v] = r.y();
            grid.rowBottom[v] = r.y() + r.height();
        }
    }
    const std::vector<char> shares =
        ZoneMapOverlaps::hatchShared(picOfflineBuffer, hatch(false), grid, areas);
    for (size_t n = 0; n < shares.size(); ++n)
        if (shares[n])
            instrument.ZoneSamples[zoneOf[n]].HasCollision = true;
}

void Window1::ZeichneOverlaps(qint64 keyLow1, qint64 keyHigh1, qint64 veloLow1, qint64 veloHigh1,
                              qint64 keyLow2, qint64 keyHigh2, qint64 veloLow2, qint64 veloHigh2)
{
    if (picOfflineBuffer.isNull())
        return;
    const Geometry geo(picOfflineBuffer.size());
    const QRect r = zoneRect(std::max(keyLow1, keyLow2), std::min(keyHigh1, keyHigh2),
                             std::max(veloLow1, veloLow2), std::min(veloHigh1, veloHigh2), geo);
    Surface s(picOfflineBuffer);
    s.drawHatch(hatch(false), r.x(), r.y(), r.width(), r.height());
}
