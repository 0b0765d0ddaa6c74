// The zone map's events and the selection they drive: a click selects the
// zone under it, or with mouse editing on the zone whose edge it caught,
// which the drag then moves; the keys step to neighbours or delete the
// active zone.
#include "ui/main/Window1.h"

#include "app/App.h"
#include "model/UpdateGuards.h"
#include "ui/main/SamplePreview.h"
#include "ui/main/ZoneMapGeometry.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

bool mouseEditing()
{
    const App* a = App::instance();
    return a && a->prefs.prefs_mouseediting;
}

void showCursor(ZoneMapCanvas* canvas, Qt::CursorShape shape)
{
    if (canvas->cursor().shape() != shape)
        canvas->setCursor(shape);
}

// The value 0..127 whose line (lineOf) lies nearest the pointer coordinate;
// of two as near, the lower. A dragged edge goes to the line nearest the
// pointer: it neither jumps on the first pixel past its line nor waits a
// whole key or velocity.
template <class Line>
qint64 nearestValue(int pointer, Line lineOf)
{
    qint64 best = 0;
    long long bestDistance = -1;
    for (qint64 v = 0; v < 128; ++v) {
        const long long d = std::llabs(static_cast<long long>(lineOf(v)) - pointer);
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = v;
        }
    }
    return best;
}

} // namespace

void Window1::Canvas1_MouseExit(ZoneMapCanvas* canvas)
{
    canvas->setCursor(Qt::ArrowCursor);
}

void Window1::Canvas1_MouseUp(ZoneMapCanvas* canvas, int, int)
{
    canvas->setCursor(Qt::ArrowCursor);
    MoveSampleDimension = 0;
    mapButtonHeld = false;
}

void Window1::Canvas1_MouseMove(ZoneMapCanvas* canvas, int x, int y)
{
    App::runGuarded([&] {
        if (!mouseEditing()) {
            showCursor(canvas, Qt::ArrowCursor);
            return;
        }
        const bool onEdge = edgeUnderPointer(x, y, canvas->width(), canvas->height()).edge != 0;
        showCursor(canvas, onEdge ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
}

void Window1::Canvas1_DropObject(ZoneMapCanvas*, const QStringList& paths, int)
{
    App::runGuarded([&] { FolderItemDropOnWindow(paths); });
}

bool Window1::Canvas1_KeyDown(ZoneMapCanvas*, const QString&)
{
    return false;
}

void Window1::Canvas1_LostFocus(ZoneMapCanvas*) {}

void Window1::Canvas1_MouseDrag(ZoneMapCanvas* canvas, int x, int y)
{
    App::runGuarded([&] {
        if (!mouseEditing())
            return;
        if (!mapButtonHeld) {
            MoveSampleDimension = 0;
            instrument.SampleNrWirdPerMausEditiert = -1;
            return;
        }
        // Only the edge that the press caught moves: a drag that sweeps over
        // other edges catches none of them.
        mp_Zones* z = zoneUnderEdit();
        if (!z || MoveSampleDimension == 0)
            return;
        const int W = canvas->width(), H = canvas->height();
        // The held edge follows the pointer and stops at the opposite one, so
        // a fast drag ends where a slow one does.
        const ZoneMapGeometry::Geometry geo(QSize(W, H));
        const auto nearest = [&geo](int pointer, int ZoneMapGeometry::EdgeLines::*line) {
            return nearestValue(pointer, [&](qint64 v) { return ZoneMapGeometry::edgeLines(v, v, v, v, geo).*line; });
        };
        switch (MoveSampleDimension) {
        case 1: z->KeyHigh = std::max(nearest(x, &ZoneMapGeometry::EdgeLines::keyHigh), z->KeyLow); break;
        case 2: z->KeyLow = std::min(nearest(x, &ZoneMapGeometry::EdgeLines::keyLow), z->KeyHigh); break;
        case 3: z->VeloHigh = std::max(nearest(y, &ZoneMapGeometry::EdgeLines::veloHigh), z->VeloLow); break;
        case 4: z->VeloLow = std::min(nearest(y, &ZoneMapGeometry::EdgeLines::veloLow), z->VeloHigh); break;
        default: break;
        }
        z->checkValuesFrom0to127();
        RefreshZoneImage();
    });
}

bool Window1::Canvas1_MouseDown(ZoneMapCanvas* canvas, int x, int y)
{
    App::runGuarded([&] {
        MoveSampleDimension = 0;
        mapButtonHeld = true;
        const int W = canvas->width(), H = canvas->height();
        DeaktiviereAlleTextFelder();
        // A press on an edge selects its zone, also where a neighbour lies
        // under the pointer (a line is drawn on the zone's outermost pixels,
        // which the key and velocity under the pointer may place outside
        // it), and holds the edge from the press on, however far the first
        // step of the drag goes.
        const MapEdge caught = mouseEditing() ? edgeUnderPointer(x, y, W, H) : MapEdge{};
        const qint64 hit = caught.edge != 0 ? caught.zone : zoneAtMapPoint(x, y, W, H);
        SelectSingleSampleByNumber(hit);
        if (caught.edge != 0 && instrument.SampleNrWirdPerMausEditiert == caught.zone)
            MoveSampleDimension = caught.edge;
        if (chkBoxAutoPlay->isChecked() && m_preview)
            m_preview->Audio_PlayAutoPlay(instrument.GetCompleteSamplePath(hit));
    });
    return true;
}

void Window1::Canvas1_Paint(ZoneMapCanvas* canvas, QPainter& g)
{
    if (m_pictures.redrawing()) {
        // A field repaint in the middle of a redraw: the screen keeps the
        // last whole picture until the redraw asks for its own paint.
        if (m_pictures.lastDrawn().isNull())
            g.fillRect(canvas->rect(), Qt::white);
        else
            g.drawImage(0, 0, m_pictures.lastDrawn());
        m_pictures.putOffPaint();
        return;
    }
    try {
        // The hold gives the update flag back as it was: a paint that comes
        // while an operation holds it must not clear it under its feet.
        UpdateFlagGuard hold(instrument);
        ZeichneNeu();
    } catch (...) {
        // Whatever was drawn before the failure is shown.
    }
    if (picOfflineBuffer.isNull())
        g.fillRect(canvas->rect(), Qt::white);
    else
        g.drawImage(0, 0, picOfflineBuffer);
}

void Window1::SelectSingleSampleByNumber(qint64 zoneIndex)
{
    auto& zones = instrument.ZoneSamples;
    bool found = false;
    // The size is read afresh at every step: the group switch redraws.
    for (qint64 i = 0; i < static_cast<qint64>(zones.size()); ++i) {
        if (i != zoneIndex) {
            zones[static_cast<size_t>(i)].Selected = false;
            continue;
        }
        const qint64 group = zones[static_cast<size_t>(i)].GroupNumber;
        if (group != instrument.SelectedGroup && group >= 0
            && group < static_cast<qint64>(instrument.mapGroups.size())) {
            mnuGroup->setListIndex(static_cast<int>(group));
            // A popup not yet filled with the groups cannot switch them.
            instrument.SelectedGroup = group;
        }
        if (i < static_cast<qint64>(zones.size())) {
            zones[static_cast<size_t>(i)].Selected = true;
            found = true;
        }
    }
    setChangeSampleEnabled(found);
    // Edge dragging uses the number as an index: one that names no zone is none.
    instrument.SampleNrWirdPerMausEditiert = found ? zoneIndex : -1;
    RefreshZoneImage();
}

void Window1::KeyPressedMethod(const QString& key)
{
    if (key.isEmpty())
        return;
    const int code = key.at(0).unicode();
    if (code == 8 || code == 127) {
        // The active zone goes; the selection and the edge editing end.
        instrument.ActionDeleteZone();
        return;
    }
    if (code < 28 || code > 31)
        return;
    const qint64 active = instrument.GetActiveSamplezoneNumber();
    if (active < 0)
        return;
    qint64 next = -1;
    switch (code) {
    case 28: next = SampleLinks(active); break;
    case 29: next = SampleRechts(active); break;
    case 30: next = SampleOben(active); break;
    default: next = SampleUnten(active); break;
    }
    if (next < 0 || next == active)
        return;
    SelectSingleSampleByNumber(next);
    if (chkBoxAutoPlay->isChecked() && m_preview)
        m_preview->Audio_PlayAutoPlay(instrument.GetCompleteSamplePath(next));
}
