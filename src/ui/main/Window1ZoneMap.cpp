// The zone map's events and the selection they drive. The map picture and
// the selection logic come with the zone map; until then the map is blank.
#include "ui/main/Window1.h"

#include "model/UpdateGuards.h"

#include <QPainter>

void Window1::Canvas1_MouseExit(ZoneMapCanvas* canvas)
{
    canvas->unsetCursor();
}

void Window1::Canvas1_MouseUp(ZoneMapCanvas* canvas, int, int)
{
    canvas->unsetCursor();
    MoveSampleDimension = 0;
}

void Window1::Canvas1_MouseMove(ZoneMapCanvas*, int, int) {}

void Window1::Canvas1_DropObject(ZoneMapCanvas*, const QStringList& paths, int)
{
    FolderItemDropOnWindow(paths);
}

bool Window1::Canvas1_KeyDown(ZoneMapCanvas*, const QString&)
{
    return false;
}

void Window1::Canvas1_LostFocus(ZoneMapCanvas*) {}

void Window1::Canvas1_MouseDrag(ZoneMapCanvas*, int, int) {}

bool Window1::Canvas1_MouseDown(ZoneMapCanvas*, int, int)
{
    MoveSampleDimension = 0;
    DeaktiviereAlleTextFelder();
    return true;
}

void Window1::Canvas1_Paint(ZoneMapCanvas* canvas, QPainter& g)
{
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

void Window1::SelectSingleSampleByNumber(qint64) {}

void Window1::KeyPressedMethod(const QString&) {}

