// The shown group's trigger in the group page's radio buttons and fields.
#include "ui/main/Window1.h"

namespace {

// A value of the trigger not in force stays in its (disabled) field, "" when
// not set, so the commit finds the field equal to the group and keeps it.
QString restingText(qint64 value)
{
    return value == -1 ? QString() : QString::number(value);
}

} // namespace

void Window1::LeseTriggerParamAusUndSetzeUm()
{
    // Showing never writes the group: a group with both a note and a
    // controller trigger keeps both. Only choosing a mode with a radio button
    // presets the fields that the commit then stores. The field being typed
    // in keeps its text until it is left.
    TriggerParamWerdenAktualisiert = true;
    if (const mp_Groups* g = shownGroup()) {
        if (g->sw_last_notenr >= 0) {
            triggbymidinotenr->setChecked(true);
            edtTriggerByNoteNr->setTextUnlessTyped(QString::number(g->sw_last_notenr));
            edtTriggerByControllerNr->setTextUnlessTyped(restingText(g->sw_controllernr));
            edtLoRangeSelectBy->setTextUnlessTyped(restingText(g->sw_controllerlow));
            edtHiRangeSelectBy->setTextUnlessTyped(restingText(g->sw_controllerhigh));
        } else if (g->sw_controllernr >= 0) {
            triggerbycontroller->setChecked(true);
            edtTriggerByNoteNr->setTextUnlessTyped(restingText(g->sw_last_notenr));
            edtTriggerByControllerNr->setTextUnlessTyped(QString::number(g->sw_controllernr));
            edtLoRangeSelectBy->setTextUnlessTyped(QString::number(g->sw_controllerlow));
            edtHiRangeSelectBy->setTextUnlessTyped(QString::number(g->sw_controllerhigh));
        } else {
            TrggerByNone->setChecked(true);
            edtTriggerByControllerNr->setTextUnlessTyped(restingText(g->sw_controllernr));
            edtLoRangeSelectBy->setTextUnlessTyped(restingText(g->sw_controllerlow));
            edtHiRangeSelectBy->setTextUnlessTyped(restingText(g->sw_controllerhigh));
            edtTriggerByNoteNr->setTextUnlessTyped(restingText(g->sw_last_notenr));
        }
    }
    TriggerParamWerdenAktualisiert = false;
    SelectByDeaktieren();
}
