// The redisplay after every change of the model.
#include "ui/main/Window1.h"

#include "ui/main/ZoneMapCanvas.h"

void Window1::RefreshZoneImage()
{
    ZeichneNeu();
    if (!instrument.GeraedeLaeuftUpdate)
        FillWerteinZoneTab();
    FallsSichtbarAktualisiereSFZPreview();
    Canvas1->update();
}
