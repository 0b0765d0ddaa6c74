// The group trigger settings: the mode the three radio buttons choose and
// the fields it enables. The extended-parameter editor comes with the
// extended parameters; the trigger controls are filled in Window1GroupTrigger.cpp.
#include "ui/main/Window1.h"

void Window1::SelectByDeaktieren()
{
    bool note = false;
    bool controller = false;
    if (TrggerByNone->isChecked()) {
        triggerbycontroller->setChecked(false);
        triggbymidinotenr->setChecked(false);
    } else if (triggbymidinotenr->isChecked()) {
        triggerbycontroller->setChecked(false);
        TrggerByNone->setChecked(false);
        note = true;
    } else if (triggerbycontroller->isChecked()) {
        triggbymidinotenr->setChecked(false);
        TrggerByNone->setChecked(false);
        controller = true;
    } else {
        return; // no mode chosen: the fields stay as they are
    }
    edtTriggerByNoteNr->setEnabled(note);
    LittleArrows15->setEnabled(note);
    edtTriggerByControllerNr->setEnabled(controller);
    LittleArrows16->setEnabled(controller);
    edtLoRangeSelectBy->setEnabled(controller);
    LittleArrows17->setEnabled(controller);
    edtHiRangeSelectBy->setEnabled(controller);
    LittleArrows18->setEnabled(controller);
}

void Window1::ActionExtendedParams() {}
