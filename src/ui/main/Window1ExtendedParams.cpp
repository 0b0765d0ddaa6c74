// The group trigger settings (the mode the three radio buttons choose and
// the fields it enables) and the launch of the extended-parameter editor.
// The trigger controls are filled in Window1GroupTrigger.cpp.
#include "ui/main/Window1.h"

#include "settings/Preferences.h"
#include "ui/tools/wndwExtraParameter.h"

#include <QPlainTextEdit>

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

void Window1::ActionExtendedParams()
{
    // The Unify output leaves the extra text out: nothing to edit there.
    if (settings().prefs_unifyplugingurumode)
        return;
    wndwExtraParameter* editor =
        extraParameterWindow.get([this] { return new wndwExtraParameter(instrument, this); });
    // Modal within the main window; set while hidden, so the showing takes it.
    editor->setWindowModality(Qt::WindowModal);
    editor->show();
    const qint64 active = instrument.GetActiveSamplezoneNumber();
    wndwExtraParameter::setAreaText(
        editor->EditField1,
        active < 0 ? QString() : instrument.ZoneSamples[static_cast<size_t>(active)].ExtendedParameters);
    const qint64 group = instrument.SelectedGroup;
    if (group >= 0 && group < static_cast<qint64>(instrument.mapGroups.size()))
        wndwExtraParameter::setAreaText(editor->EditField2,
                                        instrument.mapGroups[static_cast<size_t>(group)].ExtendedParameters);
    wndwExtraParameter::setAreaText(editor->EditField3, instrument.GlobalAdditionals);
    editor->rememberTarget();
    editor->exec();
    // What "OK!" stored (the texts, and the flags they override) came with no
    // redraw of its own: the map, the panel and the preview show it now.
    RefreshZoneImage();
}
