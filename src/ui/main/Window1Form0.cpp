// The form's first batch: the top strip below the zone map (page buttons,
// play, stop, extended parameters, "Autoplay"), the zone map itself, the
// page panel, and the first fields of the zone page; with their handlers.
#include "ui/main/AppPictures.h"
#include "ui/main/SamplePreview.h"
#include "ui/main/Window1.h"
#include "ui/main/Window1Hooks.h"

namespace {

using L = FormAnchors;
// Left and bottom for the page buttons and the zone page's fields, right and bottom for play,
// stop, extended parameters and Autoplay: the strip's two groups keep to opposite sides.
constexpr FormAnchors::Locks kLB = L::Left | L::Bottom;
constexpr FormAnchors::Locks kRB = L::Right | L::Bottom;

// A bevel button of the strip: no caption, its picture fills it.
void setStripIcon(BevelButton* button, const QPixmap& picture)
{
    button->setIcon(QIcon(picture));
    // The size is read once, here, so the button must already have its geometry. Without this call
    // Qt would draw the picture at the style's default icon size. Later handlers change just the
    // icon and rely on this size staying set.
    button->setIconSize(button->size());
}

} // namespace

// Parents are made before the controls placed on them. Rectangles are in the form's coordinates
// even for nested controls: the strip begins at y 268 and btnZone on it also gives 268, which is
// the strip's top edge, not 268 pixels further down. The last number in a make call counts up
// within one parent; on the zone page it runs from 0 to 17 here and _CreateControls1 goes on with
// 18.
void Window1::_CreateControls0()
{
    QWidget* w = m_form;

    Rectangle1 = make<Rectangle>(w, "Rectangle1", {0, 268, 768, 21}, L::All, 0);
    Rectangle1->setFillColor(QColor(150, 150, 150));

    blankEditField = make<TextField>(Rectangle1, "blankEditField", {327, 270, 20, 17}, L::None, 0);
    // Reached only by the zone map handing it the focus, never by Tab, so a
    // key meant for a field never lands here.
    blankEditField->setFocusPolicy(Qt::ClickFocus);
    Hooks::keyDown(this, blankEditField, &Window1::blankEditField_KeyDown);

    btnZone = make<BevelButton>(Rectangle1, "btnZone", {1, 268, 57, 21}, kLB, 1);
    btnZone->setCheckable(true);
    // Pressed before its action is hooked up, so btnZone_Action can't run while PagePanel1 is
    // still to be made. Button, picture and page must agree from the start: pressed, active
    // picture, and page 0 set below.
    btnZone->setValue(true);
    setStripIcon(btnZone, ::btnZoneActive());
    btnZone->setToolTip(QStringLiteral("Show the zone's fields"));
    Hooks::action(this, btnZone, &Window1::btnZone_Action);

    btnGroup = make<BevelButton>(Rectangle1, "btnGroup", {58, 268, 67, 21}, kLB, 2);
    btnGroup->setCheckable(true);
    setStripIcon(btnGroup, ::btnGroupDeactive());
    btnGroup->setToolTip(QStringLiteral("Show the group's fields"));
    Hooks::action(this, btnGroup, &Window1::btnGroup_Action);

    btnInstrument = make<BevelButton>(Rectangle1, "btnInstrument", {125, 268, 100, 21}, kLB, 3);
    btnInstrument->setCheckable(true);
    setStripIcon(btnInstrument, ::btnInstrumentDeactive());
    btnInstrument->setToolTip(QStringLiteral("Show the instrument's fields"));
    Hooks::action(this, btnInstrument, &Window1::btnInstrument_Action);

    BevelButton3 = make<BevelButton>(Rectangle1, "BevelButton3", {686, 268, 82, 21}, kRB, 4);
    setStripIcon(BevelButton3, ::btnExtendedDeactive());
    BevelButton3->setToolTip(QStringLiteral("Edit extended parameters"));
    Hooks::action(this, BevelButton3, &Window1::BevelButton3_Action);

    Button_btnPlay = make<BevelButton>(Rectangle1, "Button_btnPlay", {600, 268, 43, 21}, kRB, 5);
    setStripIcon(Button_btnPlay, ::btnplaynoloop());
    Button_btnPlay->setToolTip(QStringLiteral("Play the selected zone's sample"));
    Hooks::action(this, Button_btnPlay, &Window1::Button_btnPlay_Action);

    Button_btnStop = make<BevelButton>(Rectangle1, "Button_btnStop", {643, 268, 43, 21}, kRB, 6);
    setStripIcon(Button_btnStop, ::btnstop());
    Button_btnStop->setToolTip(QStringLiteral("Stop playing"));
    Hooks::action(this, Button_btnStop, &Window1::Button_btnStop_Action);

    // No handler: listBoxSampleNames_CellClick reads the box at the moment a zone row is clicked.
    chkBoxAutoPlay = make<CheckBox>(Rectangle1, "chkBoxAutoPlay", {526, 269, 69, 20}, kRB, 7);
    chkBoxAutoPlay->setText(QStringLiteral("Autoplay"));
    Form::setFont(chkBoxAutoPlay, 10);

    Canvas1 = make<ZoneMapCanvas>(w, "Canvas1", {1, 22, 768, 245}, L::All, 1);
    ZoneMapCanvas* c = Canvas1;
    connect(c, &ZoneMapCanvas::mouseExit, this, [this, c] { Canvas1_MouseExit(c); });
    connect(c, &ZoneMapCanvas::mouseUp, this, [this, c](int x, int y) { Canvas1_MouseUp(c, x, y); });
    connect(c, &ZoneMapCanvas::mouseMove, this,
            [this, c](int x, int y) { Canvas1_MouseMove(c, x, y); });
    connect(c, &ZoneMapCanvas::dropObject, this,
            [this, c](const QStringList& paths, int action) { Canvas1_DropObject(c, paths, action); });
    // The handler's answer goes back to the map through the reference, so it has to be written
    // while the signal is still being emitted. That holds for a direct connection, not for a
    // queued one; mouseDown below works the same way.
    connect(c, &ZoneMapCanvas::keyDown, this,
            [this, c](const QString& key, bool& consumed) { consumed = Canvas1_KeyDown(c, key); });
    connect(c, &ZoneMapCanvas::lostFocus, this, [this, c] { Canvas1_LostFocus(c); });
    connect(c, &ZoneMapCanvas::mouseDrag, this,
            [this, c](int x, int y) { Canvas1_MouseDrag(c, x, y); });
    connect(c, &ZoneMapCanvas::mouseDown, this,
            [this, c](int x, int y, bool& consumed) { consumed = Canvas1_MouseDown(c, x, y); });
    connect(c, &ZoneMapCanvas::paint, this, [this, c](QPainter& g) { Canvas1_Paint(c, g); });

    Rectangle2 = make<Rectangle>(w, "Rectangle2", {0, 290, 768, 228}, L::Left | L::Right | L::Bottom, 2);
    Rectangle2->setFillColor(Qt::white);

    const QRect panelRect(0, 299, 766, 216);
    PagePanel1 = make<PagePanel>(Rectangle2, "PagePanel1", panelRect, L::Left | L::Right | L::Bottom,
                                 0, 3);
    // All pages take the panel's own rectangle, so switching pages moves nothing, and lock to all
    // four sides so they follow the panel when it grows.
    for (int i = 0; i < PagePanel1->count(); ++i)
        m_anchors->place(PagePanel1->page(i), panelRect, L::All);
    // Set before the change handler is connected, so PagePanel1_Change is not run by this first
    // choice of page.
    PagePanel1->setValue(0);
    connect(PagePanel1, &PagePanel::change, this, [this] { PagePanel1_Change(PagePanel1); });

    // ---- the zone page's first fields ----
    QWidget* zone = PagePanel1->page(0);

    edtFieldSampleName = make<TextField>(zone, "edtFieldSampleName", {94, 309, 275, 22}, kLB, 0);
    Hooks::textChange(this, edtFieldSampleName, &Window1::edtFieldSampleName_TextChange);
    Hooks::keyDown(this, edtFieldSampleName, &Window1::edtFieldSampleName_KeyDown);

    ZoneGroupZuordnung = make<PopupMenu>(zone, "ZoneGroupZuordnung", {94, 356, 305, 20}, kLB, 1);
    connect(ZoneGroupZuordnung, &PopupMenu::change, this,
            [this] { ZoneGroupZuordnung_Change(ZoneGroupZuordnung); });

    // A change of this text makes the handler write to statTxt_RootKey, so that label must exist
    // before any text is put in here. The two key range fields depend on edtKeyRangeLow and
    // edtKeyRangeHi in the same way.
    editFieldRootkey = make<TextField>(zone, "editFieldRootkey", {94, 392, 39, 22}, kLB, 2);
    Hooks::mouseEnter(this, editFieldRootkey, &Window1::editFieldRootkey_MouseEnter);
    Hooks::textChange(this, editFieldRootkey, &Window1::editFieldRootkey_TextChange);
    Hooks::mouseDown(this, editFieldRootkey, &Window1::editFieldRootkey_MouseDown);
    Hooks::keyDown(this, editFieldRootkey, &Window1::editFieldRootkey_KeyDown);

    editFieldTune = make<TextField>(zone, "editFieldTune", {230, 392, 39, 22}, kLB, 3);
    Hooks::mouseDown(this, editFieldTune, &Window1::editFieldTune_MouseDown);
    Hooks::keyDown(this, editFieldTune, &Window1::editFieldTune_KeyDown);

    editFieldSemi = make<TextField>(zone, "editFieldSemi", {327, 392, 39, 22}, kLB, 4);
    Hooks::mouseDown(this, editFieldSemi, &Window1::editFieldSemi_MouseDown);
    Hooks::keyDown(this, editFieldSemi, &Window1::editFieldSemi_KeyDown);

    editFieldVolume = make<TextField>(zone, "editFieldVolume", {94, 423, 39, 22}, kLB, 5);
    Hooks::mouseDown(this, editFieldVolume, &Window1::editFieldVolume_MouseDown);
    Hooks::keyDown(this, editFieldVolume, &Window1::editFieldVolume_KeyDown);

    editFieldKeyLow = make<TextField>(zone, "editFieldKeyLow", {231, 423, 39, 22}, kLB, 6);
    Hooks::textChange(this, editFieldKeyLow, &Window1::editFieldKeyLow_TextChange);
    Hooks::mouseEnter(this, editFieldKeyLow, &Window1::editFieldKeyLow_MouseEnter);
    Hooks::mouseDown(this, editFieldKeyLow, &Window1::editFieldKeyLow_MouseDown);
    Hooks::keyDown(this, editFieldKeyLow, &Window1::editFieldKeyLow_KeyDown);

    editFieldKeyHigh = make<TextField>(zone, "editFieldKeyHigh", {327, 423, 39, 22}, kLB, 7);
    Hooks::textChange(this, editFieldKeyHigh, &Window1::editFieldKeyHigh_TextChange);
    Hooks::mouseDown(this, editFieldKeyHigh, &Window1::editFieldKeyHigh_MouseDown);
    Hooks::keyDown(this, editFieldKeyHigh, &Window1::editFieldKeyHigh_KeyDown);

    editFieldPan = make<TextField>(zone, "editFieldPan", {94, 454, 39, 22}, kLB, 8);
    Hooks::mouseDown(this, editFieldPan, &Window1::editFieldPan_MouseDown);
    Hooks::keyDown(this, editFieldPan, &Window1::editFieldPan_KeyDown);

    editFieldVeloLow = make<TextField>(zone, "editFieldVeloLow", {231, 454, 39, 22}, kLB, 9);
    Hooks::mouseDown(this, editFieldVeloLow, &Window1::editFieldVeloLow_MouseDown);
    Hooks::keyDown(this, editFieldVeloLow, &Window1::editFieldVeloLow_KeyDown);

    editFieldVeloHigh = make<TextField>(zone, "editFieldVeloHigh", {327, 454, 39, 22}, kLB, 10);
    Hooks::mouseDown(this, editFieldVeloHigh, &Window1::editFieldVeloHigh_MouseDown);
    Hooks::keyDown(this, editFieldVeloHigh, &Window1::editFieldVeloHigh_KeyDown);

    chkOneShot = make<CheckBox>(zone, "chkOneShot", {94, 486, 100, 22}, kLB, 11);
    chkOneShot->setText(QStringLiteral("One shot"));

    chkConstantPitch = make<CheckBox>(zone, "chkConstantPitch", {230, 486, 120, 22}, kLB, 12);
    chkConstantPitch->setText(QStringLiteral("Constant pitch"));

    edtSampleStart = make<TextField>(zone, "edtSampleStart", {503, 454, 94, 22}, kLB, 13);
    Hooks::keyDown(this, edtSampleStart, &Window1::edtSampleStart_KeyDown);
    edtSampleEnd = make<TextField>(zone, "edtSampleEnd", {614, 454, 94, 22}, kLB, 14);
    edtLoopStart = make<TextField>(zone, "edtLoopStart", {503, 484, 94, 22}, kLB, 15);
    edtLoopEnd = make<TextField>(zone, "edtLoopEnd", {614, 484, 94, 22}, kLB, 16);

    StaticText1 = make<Label>(zone, "StaticText1", {31, 309, 54, 20}, kLB, 17);
    StaticText1->setText(QStringLiteral("Sample"));
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// ---- top strip ----

bool Window1::blankEditField_KeyDown(TextField*, const QString& key)
{
    // DeaktiviereAlleTextFelder parks the focus here, so a key arriving here is meant as a command
    // for the window, not as text.
    KeyPressedMethod(key);
    return true; // the field stays empty
}

// value() is read as the state after the click. Pressing the button releases the other two. A
// click on the button already pressed releases it and leaves none pressed: it gets its inactive
// picture, DreiKnoepfeAuslesenUndAnpassen finds nothing to do and the visible page stays.
void Window1::btnZone_Action(BevelButton*)
{
    if (btnZone->value()) {
        btnGroup->setValue(false);
        btnInstrument->setValue(false);
    } else {
        btnZone->setIcon(QIcon(::btnZoneDeactive()));
    }
    DreiKnoepfeAuslesenUndAnpassen();
}

void Window1::btnGroup_Action(BevelButton*)
{
    if (btnGroup->value()) {
        // Needed before the shared method, which tests btnZone first. Going from zone to group,
        // both are pressed for a moment; with btnZone still set, that method would release
        // btnGroup and keep page 0.
        btnZone->setValue(false);
        btnInstrument->setValue(false);
    } else {
        btnGroup->setIcon(QIcon(::btnGroupDeactive()));
    }
    DreiKnoepfeAuslesenUndAnpassen();
}

void Window1::btnInstrument_Action(BevelButton*)
{
    if (btnInstrument->value()) {
        btnInstrument->setIcon(QIcon(::btnInstrumentActive()));
        // This button is tested last, so either of the others left pressed would win over it.
        btnGroup->setValue(false);
        btnZone->setValue(false);
    } else {
        btnInstrument->setIcon(QIcon(::btnInstrumentDeactive()));
    }
    DreiKnoepfeAuslesenUndAnpassen();
}

// Brings buttons, pictures and page into line with the pressed button. The order of the tests is a
// priority: zone, then group, then instrument, and the first one found pressed releases the rest.
// So at most one is pressed afterwards, whatever the state before. With none pressed nothing is
// touched.
void Window1::DreiKnoepfeAuslesenUndAnpassen()
{
    if (btnZone->value()) {
        btnZone->setIcon(QIcon(::btnZoneActive()));
        btnGroup->setValue(false);
        btnGroup->setIcon(QIcon(::btnGroupDeactive()));
        btnInstrument->setValue(false);
        btnInstrument->setIcon(QIcon(::btnInstrumentDeactive()));
        // Page numbers are fixed by how the batches fill the panel: 0 holds the zone fields, 1 the
        // group fields, and 2 goes with the instrument button.
        PagePanel1->setValue(0);
    } else if (btnGroup->value()) {
        btnGroup->setIcon(QIcon(::btnGroupActive()));
        btnZone->setValue(false);
        btnZone->setIcon(QIcon(::btnZoneDeactive()));
        btnInstrument->setValue(false);
        btnInstrument->setIcon(QIcon(::btnInstrumentDeactive()));
        PagePanel1->setValue(1);
    } else if (btnInstrument->value()) {
        btnInstrument->setIcon(QIcon(::btnInstrumentActive()));
        btnGroup->setValue(false);
        btnGroup->setIcon(QIcon(::btnGroupDeactive()));
        btnZone->setValue(false);
        btnZone->setIcon(QIcon(::btnZoneDeactive()));
        PagePanel1->setValue(2);
    }
}

void Window1::BevelButton3_Action(BevelButton*)
{
    ActionExtendedParams();
}

void Window1::Button_btnPlay_Action(BevelButton*)
{
    // A negative number means there is no zone to play. It is tested before the path is asked for,
    // so GetCompleteSamplePath gets no negative index here. Without a preview the click does
    // nothing.
    const qint64 zone = instrument.GetActiveSamplezoneNumber();
    if (zone >= 0 && m_preview)
        m_preview->Audio_Play(instrument.GetCompleteSamplePath(zone));
}

void Window1::Button_btnStop_Action(BevelButton*)
{
    if (m_preview)
        m_preview->Audio_Stop();
}

void Window1::PagePanel1_Change(PagePanel*)
{
    PagePanel1->repaint();
}

// ---- zone page fields: key and drag editing within each field's bounds ----

void Window1::edtFieldSampleName_TextChange(TextField*) {}

bool Window1::edtFieldSampleName_KeyDown(TextField*, const QString&)
{
    // False leaves the key to the field, so typing works; true, as in blankEditField_KeyDown,
    // would swallow it.
    return false;
}

void Window1::ZoneGroupZuordnung_Change(PopupMenu*)
{
    // The zone moves to the chosen group with the next commit.
}

void Window1::editFieldRootkey_MouseEnter(TextField*) {}

void Window1::editFieldRootkey_TextChange(TextField* field)
{
    // Runs when the text changes, so the label follows typing and stepping alike. "60" and "c4"
    // give the same name, since both read as 60; blank text clears the label.
    ZeigeNotenBezeichnung(field, statTxt_RootKey);
}

bool Window1::editFieldRootkey_MouseDown(TextField* field, int, int)
{
    // The press just starts the drag: FieldDrag follows the field's later mouse events, with 0 and
    // 127 as its limits. Returning false lets the field handle the click too, so the cursor can
    // still be placed.
    UpdateControlDuringMouseMove(field, 0, 127);
    return false;
}

bool Window1::editFieldRootkey_KeyDown(TextField* field, const QString& key)
{
    // Up on "60" shows "61", and keys other than up and down leave the text alone. These bounds
    // must match those in the MouseDown handler, or keys and drags would reach different limits.
    UpdateControlDuringKeyPress(field, key, 0, 127);
    return false;
}

bool Window1::editFieldTune_MouseDown(TextField* field, int, int)
{
    UpdateControlDuringMouseMove(field, -50, 50);
    return false;
}

bool Window1::editFieldTune_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, -50, 50);
    return false;
}

bool Window1::editFieldSemi_MouseDown(TextField* field, int, int)
{
    UpdateControlDuringMouseMove(field, -50, 50);
    return false;
}

bool Window1::editFieldSemi_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, -50, 50);
    return false;
}

bool Window1::editFieldVolume_MouseDown(TextField* field, int, int)
{
    // The decimal variant, as volume may hold a fraction. The bounds are passed as whole numbers
    // and apply to the decimal value.
    UpdateDoubleControlDuringMouseMove(field, -127, 127);
    return false;
}

bool Window1::editFieldVolume_KeyDown(TextField* field, const QString& key)
{
    UpdateDoubleControlDuringKeyPress(field, key, -127, 127);
    return false;
}

void Window1::editFieldKeyLow_TextChange(TextField* field)
{
    // Despite its name, edtKeyRangeLow is a label: it shows the note name for the number typed.
    ZeigeNotenBezeichnung(field, edtKeyRangeLow);
}

void Window1::editFieldKeyLow_MouseEnter(TextField*) {}

bool Window1::editFieldKeyLow_MouseDown(TextField* field, int, int)
{
    UpdateControlDuringMouseMove(field, 0, 127);
    return false;
}

bool Window1::editFieldKeyLow_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, 0, 127);
    return false;
}

void Window1::editFieldKeyHigh_TextChange(TextField* field)
{
    ZeigeNotenBezeichnung(field, edtKeyRangeHi);
}

bool Window1::editFieldKeyHigh_MouseDown(TextField* field, int, int)
{
    UpdateControlDuringMouseMove(field, 0, 127);
    return false;
}

bool Window1::editFieldKeyHigh_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, 0, 127);
    return false;
}

bool Window1::editFieldPan_MouseDown(TextField* field, int, int)
{
    // Pan runs to both sides of 0 and keeps fractions, hence the decimal variant with -100 to 100.
    UpdateDoubleControlDuringMouseMove(field, -100, 100);
    return false;
}

bool Window1::editFieldPan_KeyDown(TextField* field, const QString& key)
{
    UpdateDoubleControlDuringKeyPress(field, key, -100, 100);
    return false;
}

bool Window1::editFieldVeloLow_MouseDown(TextField* field, int, int)
{
    // Velocities use the same 0 to 127 as keys but have no note name, so these two fields need no
    // text handler.
    UpdateControlDuringMouseMove(field, 0, 127);
    return false;
}

bool Window1::editFieldVeloLow_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, 0, 127);
    return false;
}

bool Window1::editFieldVeloHigh_MouseDown(TextField* field, int, int)
{
    UpdateControlDuringMouseMove(field, 0, 127);
    return false;
}

bool Window1::editFieldVeloHigh_KeyDown(TextField* field, const QString& key)
{
    UpdateControlDuringKeyPress(field, key, 0, 127);
    return false;
}

bool Window1::edtSampleStart_KeyDown(TextField*, const QString&)
{
    return false;
}
