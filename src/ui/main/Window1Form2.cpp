// The form's third batch: the group page's velocity, voices, release and
// trigger controls, the instrument page, and the zone page's sample-path
// label; with their handlers.
#include "ui/main/Window1.h"
#include "ui/main/Window1Hooks.h"

#include <QDir>
#include <QFileInfo>

namespace {

using L = FormAnchors;
// The edges used for the sample-path label and the group's note-name label. The other controls in
// this batch pass None.
constexpr FormAnchors::Locks kLB = L::Left | L::Bottom;

// Both the starting colour of the path label and the colour showSamplePath uses once the sample
// file has been found on disk.
const QColor kPathFound(200, 200, 200);
// showSamplePath starts from this colour and gives it up only for a file that exists, so no
// failing branch has to set it.
const QColor kPathMissing(255, 50, 50);

// Returns the label it was given, so creating, captioning and storing a control fit in one
// assignment. Pass only a horizontal flag, because the vertical centring is added here.
Label* caption(Label* label, const char* text, Qt::Alignment horizontal)
{
    label->setText(QString::fromUtf8(text));
    label->setAlignment(horizontal | Qt::AlignVCenter);
    return label;
}

// The variant for the small headings above the trigger fields: left-aligned, so heading and field
// start at the same x, with the font set to 10.
Label* smallCaption(Label* label, const char* text)
{
    caption(label, text, Qt::AlignLeft);
    Form::setFont(label, 10);
    return label;
}

} // namespace

// PagePanel1 and its three pages must exist before this runs. Each rectangle is x, y, width,
// height within its page. The last number passed to make runs on per page across the batches: the
// group page goes from 8 to 32 here and _CreateControls3 continues at 33, while the zone page has
// 40 here and 41 there. A new control has to fit into that sequence.
void Window1::_CreateControls2()
{
    QWidget* zone = PagePanel1->page(0);
    QWidget* group = PagePanel1->page(1);
    QWidget* inst = PagePanel1->page(2);

    // ---- group page: velocity range, voices, release ----
    StaticText14 = caption(make<Label>(group, "StaticText14", {179, 341, 85, 22}, L::None, 8),
                           "Velo Range", Qt::AlignRight);
    edtGroupVeloLo = make<TextField>(group, "edtGroupVeloLo", {273, 341, 39, 22}, L::None, 9);
    // The hooks call the handler through Hooks::safely, so an exception becomes a message instead
    // of leaving Qt's event dispatch. The handler's return value goes into the signal's consumed
    // flag.
    Hooks::mouseDown(this, edtGroupVeloLo, &Window1::edtGroupVeloLo_MouseDown);
    Hooks::keyDown(this, edtGroupVeloLo, &Window1::edtGroupVeloLo_KeyDown);
    LittleArrows12 = make<UpDownArrows>(group, "LittleArrows12", {315, 341, 13, 22}, L::None, 10);
    // The arrows are a separate control with no link to the text field. Only the two handlers tie
    // them to edtGroupVeloLo, so renaming or replacing the field means changing those as well.
    Hooks::upDown(this, LittleArrows12, &Window1::LittleArrows12_Up, &Window1::LittleArrows12_Down);
    edtGroupVeloHi = make<TextField>(group, "edtGroupVeloHi", {345, 341, 39, 22}, L::None, 11);
    Hooks::mouseDown(this, edtGroupVeloHi, &Window1::edtGroupVeloHi_MouseDown);
    Hooks::keyDown(this, edtGroupVeloHi, &Window1::edtGroupVeloHi_KeyDown);
    LittleArrows13 = make<UpDownArrows>(group, "LittleArrows13", {387, 341, 13, 22}, L::None, 12);
    Hooks::upDown(this, LittleArrows13, &Window1::LittleArrows13_Up, &Window1::LittleArrows13_Down);
    StaticText15 = caption(make<Label>(group, "StaticText15", {20, 409, 62, 22}, L::None, 13),
                           "Voices", Qt::AlignRight);
    edtGroupVoices = make<TextField>(group, "edtGroupVoices", {94, 409, 39, 22}, L::None, 14);
    Hooks::mouseDown(this, edtGroupVoices, &Window1::edtGroupVoices_MouseDown);
    Hooks::keyDown(this, edtGroupVoices, &Window1::edtGroupVoices_KeyDown);
    LittleArrows14 = make<UpDownArrows>(group, "LittleArrows14", {136, 409, 13, 22}, L::None, 15);
    Hooks::upDown(this, LittleArrows14, &Window1::LittleArrows14_Up, &Window1::LittleArrows14_Down);
    chkGroupReleaseGroup =
        make<CheckBox>(group, "chkGroupReleaseGroup", {209, 377, 191, 20}, L::None, 16);
    chkGroupReleaseGroup->setText(QStringLiteral("Trigger group on key release"));

    // ---- instrument page, and the zone page's sample-path label ----
    StaticText16 = caption(make<Label>(inst, "StaticText16", {12, 341, 73, 20}, L::None, 0),
                           "Path offset", Qt::AlignRight);
    edtInstrumentOffsetPath =
        make<TextField>(inst, "edtInstrumentOffsetPath", {94, 341, 305, 22}, L::None, 1);
    Hooks::textChange(this, edtInstrumentOffsetPath, &Window1::edtInstrumentOffsetPath_TextChange);
    // The field shows the instrument's offset path; an edit goes straight into it.
    connect(edtInstrumentOffsetPath, &QLineEdit::textEdited, this,
            [this](const QString& text) {
                // This is the path by which typed text reaches the instrument:
                // watchPanelFieldsLeft covers only pages 0 and 1, not this one. QLineEdit emits
                // textEdited for user input but not for setText, so displaying a loaded instrument
                // does not write back to it. The value is stored before instrumentTextEdited runs,
                // so that call already finds the new path.
                instrument.setOffsetPath(text);
                instrumentTextEdited();
            });

    // A label, not an input field. It shows the placeholder below until showSamplePath first
    // replaces it, and a click on it starts the file check.
    edtFieldFullPath = make<Label>(zone, "edtFieldFullPath", {94, 334, 305, 15}, kLB, 40);
    edtFieldFullPath->setText(QStringLiteral("Untitled"));
    edtFieldFullPath->setTextColor(kPathFound);
    Form::setFont(edtFieldFullPath, 10);
    Hooks::mouseDown(this, edtFieldFullPath, &Window1::edtFieldFullPath_MouseDown);

    edtFieldInstrumentName =
        make<TextField>(inst, "edtFieldInstrumentName", {94, 309, 305, 22}, L::None, 2);
    Form::setFont(edtFieldInstrumentName, 0, true);
    connect(edtFieldInstrumentName, &QLineEdit::textEdited, this,
            [this](const QString& text) {
                // Works like the offset path above: typing alone triggers it, and the new name is
                // in the instrument before instrumentTextEdited is called.
                instrument.setInstrumentName(text);
                instrumentTextEdited();
            });
    StaticText17 = caption(make<Label>(inst, "StaticText17", {31, 311, 54, 20}, L::None, 3), "Name",
                           Qt::AlignRight);

    // ---- group page: trigger controls ----
    edtTriggerByNoteNr = make<TextField>(group, "edtTriggerByNoteNr", {439, 409, 39, 22}, L::None, 17);
    // The handler passes on stTxt_GroupNoteNr, which is created only at the end of this method.
    // Nothing may change this field's text before then, or the handler would run with a label that
    // has not been made.
    Hooks::textChange(this, edtTriggerByNoteNr, &Window1::edtTriggerByNoteNr_TextChange);
    Hooks::mouseDown(this, edtTriggerByNoteNr, &Window1::edtTriggerByNoteNr_MouseDown);
    Hooks::keyDown(this, edtTriggerByNoteNr, &Window1::edtTriggerByNoteNr_KeyDown);
    StaticText19 = smallCaption(make<Label>(group, "StaticText19", {439, 392, 51, 15}, L::None, 18), "note nr");
    LittleArrows15 = make<UpDownArrows>(group, "LittleArrows15", {481, 409, 13, 22}, L::None, 19);
    Hooks::upDown(this, LittleArrows15, &Window1::LittleArrows15_Up, &Window1::LittleArrows15_Down);

    edtTriggerByControllerNr =
        make<TextField>(group, "edtTriggerByControllerNr", {439, 453, 39, 22}, L::None, 20);
    Hooks::textChange(this, edtTriggerByControllerNr, &Window1::edtTriggerByControllerNr_TextChange);
    Hooks::mouseDown(this, edtTriggerByControllerNr, &Window1::edtTriggerByControllerNr_MouseDown);
    Hooks::keyDown(this, edtTriggerByControllerNr, &Window1::edtTriggerByControllerNr_KeyDown);
    StaticText20 = smallCaption(make<Label>(group, "StaticText20", {439, 436, 51, 15}, L::None, 21), "ctrl nr");
    LittleArrows16 = make<UpDownArrows>(group, "LittleArrows16", {481, 453, 13, 22}, L::None, 22);
    Hooks::upDown(this, LittleArrows16, &Window1::LittleArrows16_Up, &Window1::LittleArrows16_Down);

    // The trigger columns are 67 apart: fields at x 439, 506 and 573, arrows at 481, 548 and 615.
    // Each field is 39 wide, which leaves a gap of 3 before its arrows, as 506 + 39 + 3 = 548. The
    // small headings sit 17 above their fields, as 453 - 17 = 436.
    edtLoRangeSelectBy = make<TextField>(group, "edtLoRangeSelectBy", {506, 453, 39, 22}, L::None, 23);
    Hooks::textChange(this, edtLoRangeSelectBy, &Window1::edtLoRangeSelectBy_TextChange);
    Hooks::mouseDown(this, edtLoRangeSelectBy, &Window1::edtLoRangeSelectBy_MouseDown);
    Hooks::keyDown(this, edtLoRangeSelectBy, &Window1::edtLoRangeSelectBy_KeyDown);
    StaticText21 = smallCaption(make<Label>(group, "StaticText21", {506, 436, 51, 15}, L::None, 24), "lo range");
    LittleArrows17 = make<UpDownArrows>(group, "LittleArrows17", {548, 453, 13, 22}, L::None, 25);
    Hooks::upDown(this, LittleArrows17, &Window1::LittleArrows17_Up, &Window1::LittleArrows17_Down);

    edtHiRangeSelectBy = make<TextField>(group, "edtHiRangeSelectBy", {573, 453, 39, 22}, L::None, 26);
    Hooks::textChange(this, edtHiRangeSelectBy, &Window1::edtHiRangeSelectBy_TextChange);
    Hooks::mouseDown(this, edtHiRangeSelectBy, &Window1::edtHiRangeSelectBy_MouseDown);
    Hooks::keyDown(this, edtHiRangeSelectBy, &Window1::edtHiRangeSelectBy_KeyDown);
    StaticText22 = smallCaption(make<Label>(group, "StaticText22", {573, 436, 51, 15}, L::None, 27), "hi range");
    LittleArrows18 = make<UpDownArrows>(group, "LittleArrows18", {615, 453, 13, 22}, L::None, 28);
    Hooks::upDown(this, LittleArrows18, &Window1::LittleArrows18_Up, &Window1::LittleArrows18_Down);

    // The three share their parent and so form one exclusive group.
    TrggerByNone = make<RadioButton>(group, "TrggerByNone", {209, 409, 85, 22}, L::None, 29);
    TrggerByNone->setText(QStringLiteral("no select"));
    // Checking a button from code does not emit clicked, the signal the action hooks listen to. So
    // neither this line nor LeseTriggerParamAusUndSetzeUm writes preset texts; only a user's click
    // does.
    TrggerByNone->setChecked(true);
    Hooks::action(this, TrggerByNone, &Window1::TrggerByNone_Action);
    triggbymidinotenr = make<RadioButton>(group, "triggbymidinotenr", {306, 409, 118, 22}, L::None, 30);
    triggbymidinotenr->setText(QStringLiteral("MIDI note"));
    Hooks::action(this, triggbymidinotenr, &Window1::triggbymidinotenr_Action);
    triggerbycontroller =
        make<RadioButton>(group, "triggerbycontroller", {306, 452, 118, 22}, L::None, 31);
    triggerbycontroller->setText(QStringLiteral("MIDI controller"));
    Hooks::action(this, triggerbycontroller, &Window1::triggerbycontroller_Action);

    // Gets no text here. It is filled by the text-change handler of edtTriggerByNoteNr.
    stTxt_GroupNoteNr = make<Label>(group, "stTxt_GroupNoteNr", {498, 410, 72, 20}, kLB, 32);
    Form::setFont(stTxt_GroupNoteNr, 0, true);
    stTxt_GroupNoteNr->setTextColor(QColor(128, 128, 128));
}

// ---- group page: velocity range and voices ----

bool Window1::edtGroupVeloLo_MouseDown(TextField* field, int, int)
{
    // The same limits are given to the drag and key helpers, so both ways of editing agree on 0 to
    // 127. Returning false leaves the click unconsumed.
    UpdateControlDuringMouseMove(field, 0, 127);
    return false;
}

bool Window1::edtGroupVeloLo_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, 0, 127);
    return false;
}

// The flag carries the direction: true from the upper arrow, false from the lower. Unlike the drag
// and key helpers, this one is given no limits.
void Window1::LittleArrows12_Up(UpDownArrows*) { EinenHochOderRunter(edtGroupVeloLo, true); }
void Window1::LittleArrows12_Down(UpDownArrows*) { EinenHochOderRunter(edtGroupVeloLo, false); }

bool Window1::edtGroupVeloHi_MouseDown(TextField* field, int, int)
{
    UpdateControlDuringMouseMove(field, 0, 127);
    return false;
}

bool Window1::edtGroupVeloHi_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, 0, 127);
    return false;
}

void Window1::LittleArrows13_Up(UpDownArrows*) { EinenHochOderRunter(edtGroupVeloHi, true); }
void Window1::LittleArrows13_Down(UpDownArrows*) { EinenHochOderRunter(edtGroupVeloHi, false); }

// The commit keeps voices within 0..100; keys and drags may go to 127.
bool Window1::edtGroupVoices_MouseDown(TextField* field, int, int)
{
    UpdateControlDuringMouseMove(field, 0, 127);
    return false;
}

bool Window1::edtGroupVoices_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, 0, 127);
    return false;
}

void Window1::LittleArrows14_Up(UpDownArrows*) { EinenHochOderRunter(edtGroupVoices, true); }
void Window1::LittleArrows14_Down(UpDownArrows*) { EinenHochOderRunter(edtGroupVoices, false); }

// ---- instrument page and sample-path label ----

void Window1::edtInstrumentOffsetPath_TextChange(TextField*) {}

void Window1::edtFieldFullPath_Open(Label*) {}

bool Window1::edtFieldFullPath_MouseDown(Label*, int, int)
{
    // The same check, with the same argument, that a click on the status line starts.
    instrument.CheckIfFilesExist(true);
    return false;
}

// Shows the sample path of one zone, given as an index into ZoneSamples. Any index outside the
// list, such as -1 for no zone, empties both the label and its tool tip.
void Window1::showSamplePath(qint64 zoneIndex)
{
    QString text;
    QColor colour = kPathMissing;
    // The bounds are tested before the index is used to fetch a path. The cast keeps the
    // comparison signed, so a negative index cannot turn into a huge unsigned one.
    if (zoneIndex >= 0 && zoneIndex < static_cast<qint64>(instrument.ZoneSamples.size())) {
        const QString path = instrument.GetCompleteSamplePath(zoneIndex);
        // A path relative to nothing known names no file.
        const bool found = !path.isEmpty() && !QDir::isRelativePath(path) && QFileInfo(path).isFile();
        // Only an absolute path to an existing file counts as found; a folder of that name does
        // not, since isFile is false for it.
        if (found) {
            text = path;
            colour = kPathFound;
        } else {
            // The path is kept after the notice so the user can see where the file was expected.
            // With an empty path the notice stands alone.
            text = QStringLiteral("- sample not found! - ") + path;
        }
    }
    // The label keeps its width: a long path loses its middle, so the start
    // and the file name stay; the tool tip holds it whole.
    const int room = edtFieldFullPath->contentsRect().width() - 2 * edtFieldFullPath->margin();
    // The shortening is worked out from the label's width and font at the moment of the call. With
    // no margin or frame and a width of 305, a text up to 305 pixels wide stays whole.
    edtFieldFullPath->setText(edtFieldFullPath->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    edtFieldFullPath->setToolTip(text);
    edtFieldFullPath->setTextColor(colour);
    // Paints at once instead of waiting for the event loop, so the new path is visible even if the
    // caller goes on working.
    edtFieldFullPath->repaint();
}

// ---- group page: trigger fields ----

void Window1::edtTriggerByNoteNr_TextChange(TextField* field)
{
    // textChanged also fires for setText, so the note name follows the mode buttons and the
    // display of another group as well as typing. Setting the text the field already holds emits
    // nothing.
    ZeigeNotenBezeichnung(field, stTxt_GroupNoteNr);
}

bool Window1::edtTriggerByNoteNr_MouseDown(TextField* field, int, int)
{
    UpdateControlDuringMouseMove(field, 0, 127);
    return false;
}

bool Window1::edtTriggerByNoteNr_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, 0, 127);
    return false;
}

void Window1::LittleArrows15_Up(UpDownArrows*) { EinenHochOderRunter(edtTriggerByNoteNr, true); }
void Window1::LittleArrows15_Down(UpDownArrows*) { EinenHochOderRunter(edtTriggerByNoteNr, false); }

// Unlike the note field, this one has no name label to refresh, so a change of its text needs no
// reaction here.
void Window1::edtTriggerByControllerNr_TextChange(TextField*) {}

bool Window1::edtTriggerByControllerNr_MouseDown(TextField* field, int, int)
{
    UpdateControlDuringMouseMove(field, 0, 127);
    return false;
}

bool Window1::edtTriggerByControllerNr_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, 0, 127);
    return false;
}

void Window1::LittleArrows16_Up(UpDownArrows*) { EinenHochOderRunter(edtTriggerByControllerNr, true); }
void Window1::LittleArrows16_Down(UpDownArrows*) { EinenHochOderRunter(edtTriggerByControllerNr, false); }

void Window1::edtLoRangeSelectBy_TextChange(TextField*) {}

bool Window1::edtLoRangeSelectBy_MouseDown(TextField* field, int, int)
{
    UpdateControlDuringMouseMove(field, 0, 127);
    return false;
}

bool Window1::edtLoRangeSelectBy_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, 0, 127);
    return false;
}

void Window1::LittleArrows17_Up(UpDownArrows*) { EinenHochOderRunter(edtLoRangeSelectBy, true); }
void Window1::LittleArrows17_Down(UpDownArrows*) { EinenHochOderRunter(edtLoRangeSelectBy, false); }

void Window1::edtHiRangeSelectBy_TextChange(TextField*) {}

bool Window1::edtHiRangeSelectBy_MouseDown(TextField* field, int, int)
{
    UpdateControlDuringMouseMove(field, 0, 127);
    return false;
}

bool Window1::edtHiRangeSelectBy_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, 0, 127);
    return false;
}

void Window1::LittleArrows18_Up(UpDownArrows*) { EinenHochOderRunter(edtHiRangeSelectBy, true); }
void Window1::LittleArrows18_Down(UpDownArrows*) { EinenHochOderRunter(edtHiRangeSelectBy, false); }

// ---- group page: trigger mode ----
// Each button writes its mode's preset texts; the next commit stores them.

void Window1::TrggerByNone_Action(RadioButton*)
{
    // An empty text means "not set", the counterpart of the -1 that restingText shows as "". Plain
    // setText is used rather than setTextUnlessTyped, so the mode's preset also replaces text in a
    // field being typed in.
    edtTriggerByControllerNr->setText(QString());
    edtLoRangeSelectBy->setText(QString());
    edtHiRangeSelectBy->setText(QString());
    edtTriggerByNoteNr->setText(QString());
    // Comes last, when the clicked button is already checked and all four texts are in place.
    // LeseTriggerParamAusUndSetzeUm keeps the same order.
    SelectByDeaktieren();
}

void Window1::triggbymidinotenr_Action(RadioButton*)
{
    edtTriggerByControllerNr->setText(QString());
    edtLoRangeSelectBy->setText(QString());
    edtHiRangeSelectBy->setText(QString());
    // Zero is a real note, not a blank: LeseTriggerParamAusUndSetzeUm takes a group as
    // note-triggered when sw_last_notenr >= 0, so 0 selects this mode and -1 does not.
    edtTriggerByNoteNr->setText(QStringLiteral("0"));
    SelectByDeaktieren();
}

void Window1::triggerbycontroller_Action(RadioButton*)
{
    edtTriggerByControllerNr->setText(QStringLiteral("0"));
    // The presets 0 and 127 span the whole range the drag and key handlers allow, so the
    // controller range starts fully open and the user narrows it.
    edtLoRangeSelectBy->setText(QStringLiteral("0"));
    edtHiRangeSelectBy->setText(QStringLiteral("127"));
    // The note has to be cleared for this mode to last. LeseTriggerParamAusUndSetzeUm tests the
    // note first, so a group with note 0 and controller 0 would be shown as "MIDI note".
    edtTriggerByNoteNr->setText(QString());
    SelectByDeaktieren();
}
