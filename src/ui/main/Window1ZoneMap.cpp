// The zone map's events and the selection they drive. The map picture and
// the selection logic come with the zone map; until then the map is blank.
#include "ui/main/Window1.h"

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
    instrument.GeraedeLaeuftUpdate = true;
    ZeichneNeu();
    if (picOfflineBuffer.isNull())
        g.fillRect(canvas->rect(), Qt::white);
    else
        g.drawImage(0, 0, picOfflineBuffer);
    instrument.GeraedeLaeuftUpdate = false;
}

void Window1::ZeichneNeu() {}

void Window1::SelectSingleSampleByNumber(qint64) {}

void Window1::KeyPressedMethod(const QString&) {}

