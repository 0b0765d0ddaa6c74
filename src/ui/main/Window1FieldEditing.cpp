// Editing the field panel's texts: arrow keys, mouse drags and the step
// arrows change only a field's text; the note-name labels follow the fields.
// The editing itself comes with the field panel commit; until then the
// fields are edited by typing alone.
#include "ui/main/Window1.h"

void Window1::UpdateControlDuringMouseMove(TextField*, qint64, qint64) {}

void Window1::UpdateDoubleControlDuringMouseMove(TextField*, qint64, qint64) {}

void Window1::UpdateControlDuringKeyPress(TextField*, const QString&, qint64, qint64) {}

void Window1::UpdateDoubleControlDuringKeyPress(TextField*, const QString&, qint64, qint64) {}

void Window1::EinenHochOderRunter(TextField*, bool) {}

void Window1::EinenDoubleHochOderRunter(TextField*, bool) {}

void Window1::ZeigeNotenBezeichnung(TextField*, Label*) {}

void Window1::DeaktiviereAlleTextFelder()
{
    // No field of the panel keeps the focus: the zone map's key input takes it.
    PagePanel1->setFocus();
    blankEditField->setFocus();
}
