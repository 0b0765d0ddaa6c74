// The model shown in the field panel and the group popups.
#include "ui/main/Window1.h"

#include <algorithm>

void Window1::CheckGroupsUndPasseFelderAn()
{
    const qint64 last = static_cast<qint64>(instrument.mapGroups.size()) - 1;
    instrument.SelectedGroup = std::min(instrument.SelectedGroup, last);
    RefreshZoneImage();
}

void Window1::FillWerteinZoneTab() {}
