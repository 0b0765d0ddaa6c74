// The form's second batch: the zone page's captions and step arrows, its zone
// list with the "..." and "Load" buttons, and the group page's name, volume
// and pan fields; with their handlers.
#include "ui/main/SamplePreview.h"
#include "ui/main/Window1.h"
#include "ui/main/Window1Hooks.h"
#include "ui/tools/wndwChangeSample.h"
#include "ui/tools/wndwReadFileHeader.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>

#include <cmath>

namespace {

using L = FormAnchors;
constexpr FormAnchors::Locks kLB = L::Left | L::Bottom;

// Returns the label it was given, so a control can be made, set up and stored in one expression.
// Right alignment puts the text against the field that follows it.
Label* caption(Label* label, const char* text)
{
    label->setText(QString::fromUtf8(text));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

BevelButton* captioned(BevelButton* button, const char* text)
{
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText(QString::fromUtf8(text));
    return button;
}

} // namespace

// Must run after _CreateControls0: it puts controls on pages of PagePanel1, which that method
// makes. On the zone page the last number in a make call goes on from 17; on the group page, a new
// parent, it starts at 0.
void Window1::_CreateControls1()
{
    QWidget* zone = PagePanel1->page(0);

    bvlbtn_ChangeSample = captioned(
        make<BevelButton>(zone, "bvlbtn_ChangeSample", {369, 309, 30, 22}, kLB, 18), "...");
    // Enabled while a zone is selected (setChangeSampleEnabled).
    bvlbtn_ChangeSample->setEnabled(false);
    Hooks::action(this, bvlbtn_ChangeSample, &Window1::bvlbtn_ChangeSample_Action);

    StaticText2 = caption(make<Label>(zone, "StaticText2", {31, 356, 54, 20}, kLB, 19), "Group");
    StaticText3 = caption(make<Label>(zone, "StaticText3", {23, 392, 62, 22}, kLB, 20), "Root Key");
    // The arrows' numbers do not tell which field they step; position and handler do. This pair
    // sits 2 pixels right of the root key field, which ends at 94 + 39 = 133, while the arrows
    // start at 135.
    LittleArrows1 = make<UpDownArrows>(zone, "LittleArrows1", {135, 392, 13, 22}, kLB, 21);
    Hooks::upDown(this, LittleArrows1, &Window1::LittleArrows1_Up, &Window1::LittleArrows1_Down);
    StaticText4 = caption(make<Label>(zone, "StaticText4", {152, 423, 70, 22}, kLB, 22), "Key Range");
    LittleArrows2 = make<UpDownArrows>(zone, "LittleArrows2", {272, 423, 13, 22}, kLB, 23);
    Hooks::upDown(this, LittleArrows2, &Window1::LittleArrows2_Up, &Window1::LittleArrows2_Down);
    LittleArrows3 = make<UpDownArrows>(zone, "LittleArrows3", {368, 423, 13, 22}, kLB, 24);
    Hooks::upDown(this, LittleArrows3, &Window1::LittleArrows3_Up, &Window1::LittleArrows3_Down);
    StaticText5 = caption(make<Label>(zone, "StaticText5", {152, 454, 70, 22}, kLB, 25), "Velo Range");
    LittleArrows4 = make<UpDownArrows>(zone, "LittleArrows4", {272, 454, 13, 22}, kLB, 26);
    Hooks::upDown(this, LittleArrows4, &Window1::LittleArrows4_Up, &Window1::LittleArrows4_Down);
    LittleArrows5 = make<UpDownArrows>(zone, "LittleArrows5", {368, 454, 13, 22}, kLB, 27);
    Hooks::upDown(this, LittleArrows5, &Window1::LittleArrows5_Up, &Window1::LittleArrows5_Down);
    StaticText6 = caption(make<Label>(zone, "StaticText6", {184, 392, 34, 22}, kLB, 28), "Tune");
    LittleArrows6 = make<UpDownArrows>(zone, "LittleArrows6", {271, 392, 13, 22}, kLB, 29);
    Hooks::upDown(this, LittleArrows6, &Window1::LittleArrows6_Up, &Window1::LittleArrows6_Down);
    LittleArrows7 = make<UpDownArrows>(zone, "LittleArrows7", {368, 392, 13, 22}, kLB, 30);
    Hooks::upDown(this, LittleArrows7, &Window1::LittleArrows7_Up, &Window1::LittleArrows7_Down);
    StaticText7 = caption(make<Label>(zone, "StaticText7", {23, 423, 62, 22}, kLB, 31), "Volume");
    LittleArrows8 = make<UpDownArrows>(zone, "LittleArrows8", {135, 423, 13, 22}, kLB, 32);
    Hooks::upDown(this, LittleArrows8, &Window1::LittleArrows8_Up, &Window1::LittleArrows8_Down);
    StaticText8 = caption(make<Label>(zone, "StaticText8", {23, 454, 62, 22}, kLB, 33), "Pan");
    Hooks::mouseDown(this, StaticText8, &Window1::StaticText8_MouseDown);
    LittleArrows9 = make<UpDownArrows>(zone, "LittleArrows9", {135, 454, 13, 22}, kLB, 34);
    Hooks::upDown(this, LittleArrows9, &Window1::LittleArrows9_Up, &Window1::LittleArrows9_Down);
    StaticText9 = caption(make<Label>(zone, "StaticText9", {397, 455, 85, 22}, kLB, 35), "Start / End");
    StaticText10 =
        caption(make<Label>(zone, "StaticText10", {381, 485, 101, 22}, kLB, 36), "Loop Start / End");

    listBoxSampleNames = make<ListBox>(zone, "listBoxSampleNames", {420, 309, 327, 133}, kLB, 37);
    // One line per zone in one font size: without this, every change of a
    // row's text or boldness measures the text of every row again.
    listBoxSampleNames->setUniformItemSizes(true);
    connect(listBoxSampleNames, &ListBox::doubleClick, this,
            [this] { listBoxSampleNames_DoubleClick(listBoxSampleNames); });
    connect(listBoxSampleNames, &ListBox::cellClick, this,
            [this](int row, int column, int x, int y, bool& consumed) {
                consumed = listBoxSampleNames_CellClick(listBoxSampleNames, row, column, x, y);
            });

    BevelButton2 =
        captioned(make<BevelButton>(zone, "BevelButton2", {713, 484, 35, 22}, kLB, 38), "Load");
    Hooks::action(this, BevelButton2, &Window1::BevelButton2_Action);

    StaticText11 = caption(make<Label>(zone, "StaticText11", {286, 392, 34, 22}, kLB, 39), "Semi");

    // ---- group page: name, volume, pan ----
    QWidget* group = PagePanel1->page(1);

    StaticText12 = caption(make<Label>(group, "StaticText12", {0, 309, 85, 20}, L::None, 0), "Group name");
    edtGroupName = make<TextField>(group, "edtGroupName", {94, 309, 305, 22}, L::None, 1);
    edtGroupName->takeLineBreaksAsBlanks();
    StaticText13 = caption(make<Label>(group, "StaticText13", {20, 341, 62, 22}, L::None, 2), "Volume");
    edtGroupVolume = make<TextField>(group, "edtGroupVolume", {94, 341, 39, 22}, L::None, 3);
    Hooks::mouseDown(this, edtGroupVolume, &Window1::edtGroupVolume_MouseDown);
    Hooks::keyDown(this, edtGroupVolume, &Window1::edtGroupVolume_KeyDown);
    LittleArrows10 = make<UpDownArrows>(group, "LittleArrows10", {136, 341, 13, 22}, L::None, 4);
    Hooks::upDown(this, LittleArrows10, &Window1::LittleArrows10_Up, &Window1::LittleArrows10_Down);
    statictextPan = caption(make<Label>(group, "statictextPan", {20, 375, 62, 22}, L::None, 5), "Pan");
    edtGroupPan = make<TextField>(group, "edtGroupPan", {94, 375, 39, 22}, L::None, 6);
    Hooks::mouseDown(this, edtGroupPan, &Window1::edtGroupPan_MouseDown);
    Hooks::keyDown(this, edtGroupPan, &Window1::edtGroupPan_KeyDown);
    LittleArrows11 = make<UpDownArrows>(group, "LittleArrows11", {136, 375, 13, 22}, L::None, 7);
    Hooks::upDown(this, LittleArrows11, &Window1::LittleArrows11_Up, &Window1::LittleArrows11_Down);
}

// ---- zone page: step arrows ----

void Window1::LittleArrows1_Up(UpDownArrows*) { EinenHochOderRunter(editFieldRootkey, true); }
// The arrows step without bounds, unlike the arrow keys: "0" becomes "-1" here, which the commit
// brings back into range, while the down key is held to 0 to 127.
void Window1::LittleArrows1_Down(UpDownArrows*) { EinenHochOderRunter(editFieldRootkey, false); }
void Window1::LittleArrows2_Up(UpDownArrows*) { EinenHochOderRunter(editFieldKeyLow, true); }
void Window1::LittleArrows2_Down(UpDownArrows*) { EinenHochOderRunter(editFieldKeyLow, false); }
void Window1::LittleArrows3_Up(UpDownArrows*) { EinenHochOderRunter(editFieldKeyHigh, true); }
void Window1::LittleArrows3_Down(UpDownArrows*) { EinenHochOderRunter(editFieldKeyHigh, false); }
void Window1::LittleArrows4_Up(UpDownArrows*) { EinenHochOderRunter(editFieldVeloLow, true); }
void Window1::LittleArrows4_Down(UpDownArrows*) { EinenHochOderRunter(editFieldVeloLow, false); }
void Window1::LittleArrows5_Up(UpDownArrows*) { EinenHochOderRunter(editFieldVeloHigh, true); }
void Window1::LittleArrows5_Down(UpDownArrows*) { EinenHochOderRunter(editFieldVeloHigh, false); }
void Window1::LittleArrows6_Up(UpDownArrows*) { EinenHochOderRunter(editFieldTune, true); }
void Window1::LittleArrows6_Down(UpDownArrows*) { EinenHochOderRunter(editFieldTune, false); }
void Window1::LittleArrows7_Up(UpDownArrows*) { EinenHochOderRunter(editFieldSemi, true); }
void Window1::LittleArrows7_Down(UpDownArrows*) { EinenHochOderRunter(editFieldSemi, false); }
// Volume and pan take the decimal variant because their fields may hold fractions; the seven
// fields above are stepped as whole numbers.
void Window1::LittleArrows8_Up(UpDownArrows*) { EinenDoubleHochOderRunter(editFieldVolume, true); }
void Window1::LittleArrows8_Down(UpDownArrows*) { EinenDoubleHochOderRunter(editFieldVolume, false); }
void Window1::LittleArrows9_Up(UpDownArrows*) { EinenDoubleHochOderRunter(editFieldPan, true); }
void Window1::LittleArrows9_Down(UpDownArrows*) { EinenDoubleHochOderRunter(editFieldPan, false); }

bool Window1::StaticText8_MouseDown(Label*, int, int)
{
    return false;
}

// ---- zone page: sample buttons and zone list ----

void Window1::bvlbtn_ChangeSample_Action(BevelButton*)
{
    const qint64 zone = instrument.GetActiveSamplezoneNumber();
    if (zone < 0)
        return;
    const QString folder = wndwChangeSample::folderForSample(instrument.GetCompleteSamplePath(zone));
    // The lambda makes the window when changeSampleWindow asks for one. The callbacks hold this,
    // so they must not be called once the main window is gone.
    wndwChangeSample* window = changeSampleWindow.get([this] {
        wndwChangeSample::Owner owner;
        owner.play = [this](const QString& path) {
            // Tested at the time of playing, not when the window is made, so a preview set or
            // taken away later is respected.
            if (m_preview)
                m_preview->Audio_Play(path);
        };
        owner.stop = [this] { stopSamplePreview(); };
        // The written return type matters: a deduced one would drop the reference and hand back a
        // copy of the preferences instead of the live object.
        owner.settings = [this]() -> const Preferences& { return settings(); };
        return new wndwChangeSample(instrument, std::move(owner), this);
    });
    // Showing, raising and activating also serves a window that is already open behind others: it
    // is brought to the front and asks for the keyboard focus.
    window->show();
    window->raise();
    window->activateWindow();
    // Zone and folder are set on each call, since the window may still hold those of an earlier
    // one. The list is filled last, with both in place.
    window->setZone(zone);
    window->folderFolderitem = folder;
    window->staticTextFolder->setText(QDir::toNativeSeparators(window->folderFolderitem));
    window->FuelleListe(true);
}

void Window1::BevelButton2_Action(BevelButton*)
{
    // Modal within the main window, without waiting for it.
    wndwReadFileHeader* window = readFileHeaderWindow();
    window->open();
    window->raise();
}

// Takes the zone number from a row's text: the part before the first colon, read as a leading
// number and cut to a whole one. "12: kick" gives 12, "3.9: x" gives 3, "7 b: x" gives 7. Text
// without a leading number gives 0, which is also the first zone's number. Callers must still
// check the result against the zone count.
qint64 Window1::zoneNumberOfListRow(const QString& rowText)
{
    const QString head = rowText.section(u':', 0, 0).trimmed();
    // Anchored at the start but not at the end, so text after the number is ignored. It takes
    // signs, fractions and exponents: "1e2" reads as 100. Static, so the pattern is built once.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(head);
    if (!m.hasMatch())
        return 0;
    // Cut towards zero, so "-0.5" becomes 0, not -1. A number too large for a double comes out
    // infinite and is caught by the limits below.
    const double value = std::trunc(m.captured(0).toDouble());
    // Far beyond any zone number; clamped so the conversion stays defined.
    if (!(value > -1e15))
        return -1;
    // "1e20" becomes 10^15, which the caller's size test rejects just like the -1 from the other
    // side.
    if (value > 1e15)
        return static_cast<qint64>(1e15);
    return static_cast<qint64>(value);
}

// Selects the zone named by the clicked row and, with Autoplay checked, plays its sample. Every
// path returns false, so the list goes on to handle the click itself. The column and the
// coordinates are unused, which lets listBoxSampleNames_DoubleClick pass zeros.
bool Window1::listBoxSampleNames_CellClick(ListBox* list, int row, int, int, int)
{
    if (list->count() == 0 || row < 0 || row >= list->count())
        return false;
    // The number comes from the text, not from the row index, so the two need not agree.
    const qint64 zone = zoneNumberOfListRow(list->item(row)->text());
    // A lambda rather than a stored result, because the size of ZoneSamples has to be read afresh
    // before and after the selection.
    const auto isZone = [this, zone] {
        return zone >= 0 && zone < static_cast<qint64>(instrument.ZoneSamples.size());
    };
    // A row left from an earlier fill may name a zone that is gone.
    if (!isZone())
        return false;
    SelectSingleSampleByNumber(zone);
    // Asked again in case the selecting call changes the zone list; the path is taken just for a
    // zone that still exists.
    if (isZone() && chkBoxAutoPlay->isChecked() && m_preview)
        m_preview->Audio_PlayAutoPlay(instrument.GetCompleteSamplePath(zone));
    return false;
}

void Window1::listBoxSampleNames_DoubleClick(ListBox* list)
{
    // With no row selected there is nothing to act on.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (list->count() == 0 || selected.isEmpty())
        return;
    // Treated as a click on the first selected row, since the signal brings no row. With Autoplay
    // checked the sample is played here too.
    listBoxSampleNames_CellClick(list, list->row(selected.first()), 0, 0, 0);
}

// ---- group page: volume and pan ----

bool Window1::edtGroupVolume_MouseDown(TextField* field, int, int)
{
    // The same limits as the zone's volume, -127 to 127, given here separately: a change to one
    // must be repeated in the other to keep them equal.
    UpdateDoubleControlDuringMouseMove(field, -127, 127);
    return false;
}

bool Window1::edtGroupVolume_KeyDown(TextField* field, const QString& key)
{
    UpdateDoubleControlDuringKeyPress(field, key, -127, 127);
    return false;
}

void Window1::LittleArrows10_Up(UpDownArrows*) { EinenDoubleHochOderRunter(edtGroupVolume, true); }
void Window1::LittleArrows10_Down(UpDownArrows*) { EinenDoubleHochOderRunter(edtGroupVolume, false); }

bool Window1::edtGroupPan_MouseDown(TextField* field, int, int)
{
    // Drag and arrow keys need the same limits, so this pair and the one in edtGroupPan_KeyDown
    // change together.
    UpdateDoubleControlDuringMouseMove(field, -100, 100);
    return false;
}

bool Window1::edtGroupPan_KeyDown(TextField* field, const QString& key)
{
    UpdateDoubleControlDuringKeyPress(field, key, -100, 100);
    return false;
}

// The text may pass the drag's limit until the commit: a step up from "100" goes on to 101.
void Window1::LittleArrows11_Up(UpDownArrows*) { EinenDoubleHochOderRunter(edtGroupPan, true); }
void Window1::LittleArrows11_Down(UpDownArrows*) { EinenDoubleHochOderRunter(edtGroupPan, false); }
