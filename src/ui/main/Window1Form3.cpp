// The form's fourth batch: the zone page's note-name labels, loop marks,
// loop-tune sign and "Clear" button, the group page's random range, the tool
// bar's zone and group buttons and group popup, the status line with the
// dividers, the overview triangle and the commit timer; with their handlers,
// and the leaving of the committed fields.
#include "app/App.h"
#include "ui/main/AppPictures.h"
#include "ui/main/Window1.h"
#include "ui/main/Window1Hooks.h"
#include "ui/tools/wndwGlobalZones.h"

namespace {

using L = FormAnchors;
constexpr FormAnchors::Locks kLB = L::Left | L::Bottom;
constexpr FormAnchors::Locks kLRB = L::Left | L::Right | L::Bottom;

constexpr int kCommitPeriodMs = 100;

const char kLoopTuneWarning[] =
    "Your original EXS-Instrument uses the parameter loop_tune. This parameter is unsupported in "
    "sfz-format! You should open every soundfile in a loop-editor and define correct sustain-loops "
    "without using different tunings in the sustain loop.";

// The grey bold label beside a key field that spells its number as a note.
Label* noteName(Label* label)
{
    Form::setFont(label, 0, true);
    label->setTextColor(QColor(128, 128, 128));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

Label* text(Label* label, const char* caption, Qt::Alignment horizontal)
{
    label->setText(QString::fromUtf8(caption));
    label->setAlignment(horizontal | Qt::AlignVCenter);
    return label;
}

BevelButton* captioned(BevelButton* button, const char* caption)
{
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText(QString::fromUtf8(caption));
    return button;
}

} // namespace

void Window1::_CreateControls3()
{
    QWidget* w = m_form;
    QWidget* zone = PagePanel1->page(0);
    QWidget* group = PagePanel1->page(1);

    // ---- zone page: note names, loop marks, loop-tune sign, "Clear" ----
    statTxt_RootKey = noteName(make<Label>(zone, "statTxt_RootKey", {152, 392, 33, 22}, kLB, 41));
    edtKeyRangeLow = noteName(make<Label>(zone, "edtKeyRangeLow", {289, 423, 33, 22}, kLB, 42));
    edtKeyRangeHi = noteName(make<Label>(zone, "edtKeyRangeHi", {385, 423, 33, 22}, kLB, 43));

    Canvas2 = make<Canvas>(zone, "Canvas2", {489, 459, 12, 12}, kLB, 44);
    Canvas2->setBackdrop(::loops());
    Canvas2->setToolTip(QStringLiteral("Sample start"));
    Canvas3 = make<Canvas>(zone, "Canvas3", {489, 489, 12, 12}, kLB, 45);
    Canvas3->setBackdrop(::loops());
    Canvas3->setToolTip(QStringLiteral("Loop start"));
    Canvas4 = make<Canvas>(zone, "Canvas4", {600, 489, 12, 12}, kLB, 46);
    Canvas4->setBackdrop(::loope());
    Canvas4->setToolTip(QStringLiteral("Loop end"));
    Canvas5 = make<Canvas>(zone, "Canvas5", {600, 459, 12, 12}, kLB, 47);
    Canvas5->setBackdrop(::loope());
    Canvas5->setToolTip(QStringLiteral("Sample end"));

    imgLooptune = make<Canvas>(zone, "imgLooptune", {8, 309, 30, 28}, kLB, 48);
    imgLooptune->setBackdrop(::attention());
    imgLooptune->setToolTip(QStringLiteral("This zone has a loop tune: click for more"));
    // Shown by the commit while the active zone carries a loop tune.
    imgLooptune->hide();
    Hooks::mouseDown(this, imgLooptune, &Window1::imgLooptune_MouseDown);
    Hooks::paint(this, imgLooptune, &Window1::imgLooptune_Paint);

    DeleteBtn = captioned(make<BevelButton>(zone, "DeleteBtn", {713, 454, 35, 22}, kLB, 49), "Clear");
    Hooks::action(this, DeleteBtn, &Window1::DeleteBtn_Action);

    // ---- group page: random-trigger range ----
    edtGroupLoRand = make<TextField>(group, "edtGroupLoRand", {94, 443, 52, 22}, L::None, 33);
    edtGroupHiRand = make<TextField>(group, "edtGroupHiRand", {94, 477, 52, 22}, L::None, 34);
    Label01 = text(make<Label>(group, "Label01", {20, 443, 62, 22}, L::None, 35), "lorand", Qt::AlignRight);
    Label02 = text(make<Label>(group, "Label02", {20, 477, 62, 22}, L::None, 36), "hirand", Qt::AlignRight);
    Label03 = text(make<Label>(group, "Label03", {158, 443, 62, 22}, L::None, 37), "0....1", Qt::AlignLeft);
    Label04 = text(make<Label>(group, "Label04", {158, 477, 62, 22}, L::None, 38), "0....1", Qt::AlignLeft);

    // ---- tool bar: zone and group buttons, group popup ----
    const FormAnchors::Locks topLeft = L::Left | L::Top;
    btnNewZone = captioned(make<BevelButton>(w, "btnNewZone", {0, 0, 123, 22}, topLeft, 3),
                           "New zone / sample");
    Hooks::action(this, btnNewZone, &Window1::btnNewZone_Action);
    btnNewGroup = captioned(make<BevelButton>(w, "btnNewGroup", {123, 0, 123, 22}, topLeft, 4), "New group");
    Hooks::action(this, btnNewGroup, &Window1::btnNewGroup_Action);
    btnDeleteZone =
        captioned(make<BevelButton>(w, "btnDeleteZone", {246, 0, 123, 22}, topLeft, 5), "Delete zone");
    Hooks::action(this, btnDeleteZone, &Window1::btnDeleteZone_Action);
    bnDeleteGroup =
        captioned(make<BevelButton>(w, "bnDeleteGroup", {369, 0, 123, 22}, topLeft, 6), "Delete group");
    Hooks::action(this, bnDeleteGroup, &Window1::bnDeleteGroup_Action);

    mnuGroup = make<PopupMenu>(w, "mnuGroup", {493, 0, 275, 22}, L::Left | L::Top | L::Right, 7);
    Hooks::gotFocus(this, mnuGroup, &Window1::mnuGroup_GotFocus);
    Hooks::change(this, mnuGroup, &Window1::mnuGroup_Change);

    // ---- status strip, dividers, overview triangle, commit timer ----
    Separator2 = make<Separator>(w, "Separator2", {1, 516, 768, 4}, kLRB, 8);
    txtStatusZeile = make<Label>(w, "txtStatusZeile", {40, 521, 720, 19}, kLRB, 9);
    Form::setFont(txtStatusZeile, 10);
    txtStatusZeile->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Hooks::mouseDown(this, txtStatusZeile, &Window1::txtStatusZeile_MouseDown);
    Separator3 = make<Separator>(w, "Separator3", {20, 520, 6, 22}, kLB, 10);

    DisclosureTriangle1 = make<DisclosureTriangle>(w, "DisclosureTriangle1", {3, 520, 18, 18}, kLB, 11);
    DisclosureTriangle1->setToolTip(QStringLiteral("Show or hide the overview of all zones"));
    Hooks::action(this, DisclosureTriangle1, &Window1::DisclosureTriangle1_Action);

    // A child of the form like the controls, so it goes and falls silent with them.
    Timer1 = new QTimer(m_form);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::CoarseTimer);
    Timer1->setSingleShot(false);
    Timer1->setInterval(kCommitPeriodMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Hooks::safely(this, [this] { Timer1_Action(Timer1); }); });
    if (timerHolds == 0)
        Timer1->start();

    Separator4 = make<Separator>(w, "Separator4", {0, 289, 768, 2}, kLRB, 12);

    // Every page is built: their committed fields report their leaving.
    watchPanelFieldsLeft();
}

// ---- zone page ----

bool Window1::imgLooptune_MouseDown(Canvas*, int, int)
{
    if (!imgLooptune->isHidden())
        showMessage(QString::fromLatin1(kLoopTuneWarning));
    return false;
}

void Window1::imgLooptune_Paint(Canvas*, QPainter&) {}

void Window1::DeleteBtn_Action(BevelButton*)
{
    showRemoveLoopInfo();
}

// ---- tool bar ----

void Window1::btnNewZone_Action(BevelButton*)
{
    instrument.ActionNewZoneSample();
}

void Window1::btnNewGroup_Action(BevelButton*)
{
    instrument.ActionNewGroup();
}

void Window1::btnDeleteZone_Action(BevelButton*)
{
    instrument.ActionDeleteZone();
}

void Window1::bnDeleteGroup_Action(BevelButton*)
{
    instrument.ActionDeleteGroup();
}

void Window1::mnuGroup_GotFocus(PopupMenu*) {}

void Window1::mnuGroup_Change(PopupMenu* menu)
{
    // No row (the popup was emptied) or a row beyond the groups (a popup not
    // yet rebuilt) names no group: the shown group stays as it is.
    const qint64 row = menu->currentIndex();
    if (row < 0 || row >= static_cast<qint64>(instrument.mapGroups.size()))
        return;
    instrument.SelectedGroup = row;
    RefreshZoneImage();
}

// ---- status strip ----

bool Window1::txtStatusZeile_MouseDown(Label*, int, int)
{
    instrument.CheckIfFilesExist(true);
    return false;
}

void Window1::DisclosureTriangle1_Action(DisclosureTriangle* triangle)
{
    App* app = App::instance();
    if (triangle->value()) {
        PlatziereGlobalZones();
        if (app)
            app->prefs.prefs_GlobalZonesOverview = true;
        globalZones()->show();
    } else {
        if (app)
            app->prefs.prefs_GlobalZonesOverview = false;
        globalZones()->hide();
    }
}

// ---- commit timer ----

void Window1::Timer1_Action(QTimer*)
{
    // A dropped tick is not kept: the next one comes 100 ms on.
    if (instrument.updateInProgress())
        return;
    UpdateAllFelder();
}

void Window1::watchPanelFieldsLeft()
{
    // The instrument page's fields go straight into the instrument.
    for (QWidget* page : {PagePanel1->page(0), PagePanel1->page(1)}) {
        for (TextField* f : page->findChildren<TextField*>())
            connect(f, &TextField::editingDone, this,
                    [this, f] { Hooks::safely(this, [this, f] { panelFieldLeft(f); }); });
    }
}

void Window1::setTimerEnabled(bool enabled)
{
    if (!enabled)
        ++timerHolds;
    else if (timerHolds > 0)
        --timerHolds;
    if (!Timer1)
        return;
    if (timerHolds == 0) {
        if (!Timer1->isActive())
            Timer1->start();
    } else {
        Timer1->stop();
    }
}
