// The redisplay after every change of the model.
#include "ui/main/Window1.h"

#include "ui/main/ZoneMapCanvas.h"
#include "ui/tools/wndwGlobalZones.h"

void Window1::RefreshZoneImage()
{
    // Zone map, field panel (unless the update flag is set), overview,
    // overlaps and status line.
    ZeichneNeu();
    FallsSichtbarAktualisiereSFZPreview();
    noteInstrumentEdited();
    Canvas1->update();
    // The overview follows also while hidden, so it is current when shown.
    globalZones()->Canvas2()->update();
}

void Window1::instrumentTextEdited()
{
    FallsSichtbarAktualisiereSFZPreview();
    noteInstrumentEdited();
    statusCountFollowsPaths();
}
