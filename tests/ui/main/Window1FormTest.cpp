/*
 * Checks the main window from the outside: where its controls stand, how they follow a resize, and
 * what the page, trigger, play and zone list controls do. The expected places sit in tables that
 * checkBatch walks, finding each control by its object name and measuring it through FormProbes.
 * The fixture gives the window a recording player, so a click that would play a sample ends as a
 * path in a list. Zones are put straight into the window's instrument, and handlers are reached by
 * simulated mouse and key events or called directly. The window must be shown and its events run
 * before places or visibility are read.
 */
#include "ui/main/AppPictures.h"
#include "ui/main/SamplePreview.h"
#include "ui/main/Window1.h"

#include "FormProbes.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// No override calls the base, so nothing is played and no sample has to exist: a made-up path such
// as /inst/c4.wav is simply recorded.
class RecordingPreview : public SamplePreview {
public:
    // Kept apart so that a test can tell the play button's path from the one the zone list takes.
    QStringList played, autoPlayed;
    // Counts requests to stop, including those made while nothing was played.
    int stops = 0;
    void Audio_Play(const QString& path) override { played << path; }
    void Audio_PlayAutoPlay(const QString& path) override { autoPlayed << path; }
    void Audio_Stop() override { ++stops; }
};

// One control as the form defines it: rectangle in window coordinates at the
// design size, page (-1: on no page), caption.
struct ControlRow {
    const char* name;
    // Compared with the class name in the meta object, so it has to be the control's own class and
    // not a base of it.
    const char* kind;
    QRect rect;
    int page;
    const char* caption;
};

// The first batch: the top strip and the zone page's first fields.
const ControlRow kBatch0[] = {
    {"Rectangle1", "Rectangle", {0, 268, 768, 21}, -1, ""},
    {"blankEditField", "TextField", {327, 270, 20, 17}, -1, ""},
    {"btnZone", "BevelButton", {1, 268, 57, 21}, -1, ""},
    {"btnGroup", "BevelButton", {58, 268, 67, 21}, -1, ""},
    {"btnInstrument", "BevelButton", {125, 268, 100, 21}, -1, ""},
    {"BevelButton3", "BevelButton", {686, 268, 82, 21}, -1, ""},
    {"Button_btnPlay", "BevelButton", {600, 268, 43, 21}, -1, ""},
    {"Button_btnStop", "BevelButton", {643, 268, 43, 21}, -1, ""},
    {"chkBoxAutoPlay", "CheckBox", {526, 269, 69, 20}, -1, "Autoplay"},
    {"Canvas1", "ZoneMapCanvas", {1, 22, 768, 245}, -1, ""},
    {"Rectangle2", "Rectangle", {0, 290, 768, 228}, -1, ""},
    {"PagePanel1", "PagePanel", {0, 299, 766, 216}, -1, ""},
    {"edtFieldSampleName", "TextField", {94, 309, 275, 22}, 0, ""},
    {"ZoneGroupZuordnung", "PopupMenu", {94, 356, 305, 20}, 0, ""},
    {"editFieldRootkey", "TextField", {94, 392, 39, 22}, 0, ""},
    {"editFieldTune", "TextField", {230, 392, 39, 22}, 0, ""},
    {"editFieldSemi", "TextField", {327, 392, 39, 22}, 0, ""},
    {"editFieldVolume", "TextField", {94, 423, 39, 22}, 0, ""},
    {"editFieldKeyLow", "TextField", {231, 423, 39, 22}, 0, ""},
    {"editFieldKeyHigh", "TextField", {327, 423, 39, 22}, 0, ""},
    {"editFieldPan", "TextField", {94, 454, 39, 22}, 0, ""},
    {"editFieldVeloLow", "TextField", {231, 454, 39, 22}, 0, ""},
    {"editFieldVeloHigh", "TextField", {327, 454, 39, 22}, 0, ""},
    {"chkOneShot", "CheckBox", {94, 486, 100, 22}, 0, "One shot"},
    {"chkConstantPitch", "CheckBox", {230, 486, 120, 22}, 0, "Constant pitch"},
    {"edtSampleStart", "TextField", {503, 454, 94, 22}, 0, ""},
    {"edtSampleEnd", "TextField", {614, 454, 94, 22}, 0, ""},
    {"edtLoopStart", "TextField", {503, 484, 94, 22}, 0, ""},
    {"edtLoopEnd", "TextField", {614, 484, 94, 22}, 0, ""},
    {"StaticText1", "Label", {31, 309, 54, 20}, 0, "Sample"},
};

// The second batch: zone page captions, arrows, list, buttons; group name,
// volume and pan.
const ControlRow kBatch1[] = {
    {"bvlbtn_ChangeSample", "BevelButton", {369, 309, 30, 22}, 0, "..."},
    {"StaticText2", "Label", {31, 356, 54, 20}, 0, "Group"},
    {"StaticText3", "Label", {23, 392, 62, 22}, 0, "Root Key"},
    {"LittleArrows1", "UpDownArrows", {135, 392, 13, 22}, 0, ""},
    {"StaticText4", "Label", {152, 423, 70, 22}, 0, "Key Range"},
    {"LittleArrows2", "UpDownArrows", {272, 423, 13, 22}, 0, ""},
    {"LittleArrows3", "UpDownArrows", {368, 423, 13, 22}, 0, ""},
    {"StaticText5", "Label", {152, 454, 70, 22}, 0, "Velo Range"},
    {"LittleArrows4", "UpDownArrows", {272, 454, 13, 22}, 0, ""},
    {"LittleArrows5", "UpDownArrows", {368, 454, 13, 22}, 0, ""},
    {"StaticText6", "Label", {184, 392, 34, 22}, 0, "Tune"},
    {"LittleArrows6", "UpDownArrows", {271, 392, 13, 22}, 0, ""},
    {"LittleArrows7", "UpDownArrows", {368, 392, 13, 22}, 0, ""},
    {"StaticText7", "Label", {23, 423, 62, 22}, 0, "Volume"},
    {"LittleArrows8", "UpDownArrows", {135, 423, 13, 22}, 0, ""},
    {"StaticText8", "Label", {23, 454, 62, 22}, 0, "Pan"},
    {"LittleArrows9", "UpDownArrows", {135, 454, 13, 22}, 0, ""},
    {"StaticText9", "Label", {397, 455, 85, 22}, 0, "Start / End"},
    {"StaticText10", "Label", {381, 485, 101, 22}, 0, "Loop Start / End"},
    {"listBoxSampleNames", "ListBox", {420, 309, 327, 133}, 0, ""},
    {"BevelButton2", "BevelButton", {713, 484, 35, 22}, 0, "Load"},
    {"StaticText11", "Label", {286, 392, 34, 22}, 0, "Semi"},
    {"StaticText12", "Label", {0, 309, 85, 20}, 1, "Group name"},
    {"edtGroupName", "TextField", {94, 309, 305, 22}, 1, ""},
    {"StaticText13", "Label", {20, 341, 62, 22}, 1, "Volume"},
    {"edtGroupVolume", "TextField", {94, 341, 39, 22}, 1, ""},
    {"LittleArrows10", "UpDownArrows", {136, 341, 13, 22}, 1, ""},
    {"statictextPan", "Label", {20, 375, 62, 22}, 1, "Pan"},
    {"edtGroupPan", "TextField", {94, 375, 39, 22}, 1, ""},
    {"LittleArrows11", "UpDownArrows", {136, 375, 13, 22}, 1, ""},
};

// The third batch: group velocity, voices, release and trigger controls; the
// instrument page; the sample-path label.
const ControlRow kBatch2[] = {
    {"StaticText14", "Label", {179, 341, 85, 22}, 1, "Velo Range"},
    {"edtGroupVeloLo", "TextField", {273, 341, 39, 22}, 1, ""},
    {"LittleArrows12", "UpDownArrows", {315, 341, 13, 22}, 1, ""},
    {"edtGroupVeloHi", "TextField", {345, 341, 39, 22}, 1, ""},
    {"LittleArrows13", "UpDownArrows", {387, 341, 13, 22}, 1, ""},
    {"StaticText15", "Label", {20, 409, 62, 22}, 1, "Voices"},
    {"edtGroupVoices", "TextField", {94, 409, 39, 22}, 1, ""},
    {"LittleArrows14", "UpDownArrows", {136, 409, 13, 22}, 1, ""},
    {"chkGroupReleaseGroup", "CheckBox", {209, 377, 191, 20}, 1, "Trigger group on key release"},
    {"StaticText16", "Label", {12, 341, 73, 20}, 2, "Path offset"},
    {"edtInstrumentOffsetPath", "TextField", {94, 341, 305, 22}, 2, ""},
    {"edtFieldFullPath", "Label", {94, 334, 305, 15}, 0, "Untitled"},
    {"edtFieldInstrumentName", "TextField", {94, 309, 305, 22}, 2, ""},
    {"StaticText17", "Label", {31, 311, 54, 20}, 2, "Name"},
    {"edtTriggerByNoteNr", "TextField", {439, 409, 39, 22}, 1, ""},
    {"StaticText19", "Label", {439, 392, 51, 15}, 1, "note nr"},
    {"LittleArrows15", "UpDownArrows", {481, 409, 13, 22}, 1, ""},
    {"edtTriggerByControllerNr", "TextField", {439, 453, 39, 22}, 1, ""},
    {"StaticText20", "Label", {439, 436, 51, 15}, 1, "ctrl nr"},
    {"LittleArrows16", "UpDownArrows", {481, 453, 13, 22}, 1, ""},
    {"edtLoRangeSelectBy", "TextField", {506, 453, 39, 22}, 1, ""},
    {"StaticText21", "Label", {506, 436, 51, 15}, 1, "lo range"},
    {"LittleArrows17", "UpDownArrows", {548, 453, 13, 22}, 1, ""},
    {"edtHiRangeSelectBy", "TextField", {573, 453, 39, 22}, 1, ""},
    {"StaticText22", "Label", {573, 436, 51, 15}, 1, "hi range"},
    {"LittleArrows18", "UpDownArrows", {615, 453, 13, 22}, 1, ""},
    {"TrggerByNone", "RadioButton", {209, 409, 85, 22}, 1, "no select"},
    {"triggbymidinotenr", "RadioButton", {306, 409, 118, 22}, 1, "MIDI note"},
    {"triggerbycontroller", "RadioButton", {306, 452, 118, 22}, 1, "MIDI controller"},
    {"stTxt_GroupNoteNr", "Label", {498, 410, 72, 20}, 1, ""},
};

// The change-sample button waits for a selected zone.
const QSet<QString> kDisabledForNow = {"bvlbtn_ChangeSample"};

// A new window and a new player are built for each test, so no test sees the recordings or the
// zones of another.
class Window1Form : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the window is shown, so that the recording player is in place before any
        // event can reach a handler.
        win.setSamplePreview(&preview);
        win.show();
        QApplication::processEvents();
    }

    // Gives null for an unknown name; checkBatch tests for that before it uses the control.
    QWidget* control(const char* name) { return win.findChild<QWidget*>(QString::fromLatin1(name)); }

    QRect formRect(const QWidget* w) const { return FormProbes::formRect(win, w); }
    int pageOf(const QWidget* w) const { return FormProbes::pageOf(win, w); }
    static QString captionOf(const QWidget* w) { return FormProbes::captionOf(w); }

    // Takes the size wanted for the form, not for the window. The extra height the window needs is
    // measured from the current difference between the two, so no menu bar height is written down
    // here.
    void resizeForm(int width, int height)
    {
        // The menu bar stands above the form.
        win.resize(width, height + win.height() - win.form()->height());
        QApplication::processEvents();
        // A fatal failure ends only this helper; the calling test goes on. The check tells a form
        // that did not reach its size apart from controls that moved wrongly.
        ASSERT_EQ(win.form()->size(), QSize(width, height));
    }

    // Checks the start state of one table: class, place, page, caption, enabled and visible. It
    // must run before a test changes the page or the size, as the rows hold design values.
    void checkBatch(const ControlRow* rows, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const ControlRow& r = rows[i];
            QWidget* w = control(r.name);
            // Ends the walk at the first missing control, since the checks below would use the
            // null pointer. The rows after it are then not checked.
            ASSERT_NE(w, nullptr) << r.name;
            EXPECT_STREQ(w->metaObject()->className(), r.kind) << r.name;
            EXPECT_EQ(formRect(w), r.rect) << r.name;
            EXPECT_EQ(pageOf(w), r.page) << r.name;
            EXPECT_EQ(captionOf(w), QString::fromUtf8(r.caption)) << r.name;
            // Enabled is the rule and the set names the exceptions: bvlbtn_ChangeSample has to be
            // disabled, and any other row has to be enabled.
            EXPECT_EQ(w->isEnabled(), !kDisabledForNow.contains(r.name)) << r.name;
            // The zone page is shown at start; the other two pages are hidden.
            EXPECT_EQ(w->isVisible(), r.page <= 0) << r.name;
        }
    }

    // Has to stay declared before the window. Members are destroyed in reverse order, so the
    // window goes first and never holds a pointer to a player that is gone.
    RecordingPreview preview;
    Window1 win;
};

// The row count comes from the array itself, so a row added to a table is checked without a number
// to keep in step.
TEST_F(Window1Form, FirstBatchStandsAtItsPlaces) { checkBatch(kBatch0, std::size(kBatch0)); }
TEST_F(Window1Form, SecondBatchStandsAtItsPlaces) { checkBatch(kBatch1, std::size(kBatch1)); }
TEST_F(Window1Form, ThirdBatchStandsAtItsPlaces) { checkBatch(kBatch2, std::size(kBatch2)); }

TEST_F(Window1Form, FrameAndDesignValues)
{
    // Qt shows an asterisk at "[*]" while the window is marked as modified and nothing otherwise.
    // windowTitle() returns the text with the mark still in it.
    EXPECT_EQ(win.windowTitle(), "Zonaris[*]");
    EXPECT_EQ(win.form()->size(), QSize(768, 540));
    // The design size is also the smallest one, so the layout only ever has to grow.
    EXPECT_EQ(win.form()->minimumSize(), QSize(768, 540));
    EXPECT_EQ(win.form()->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(win.Rectangle1->fillColor(), QColor(150, 150, 150));
    EXPECT_EQ(win.Rectangle2->fillColor(), QColor(Qt::white));

    // The accessors are the controls found by name.
    EXPECT_EQ(control("edtFieldSampleName"), win.edtFieldSampleName);
    EXPECT_EQ(control("DisclosureTriangle1"), win.DisclosureTriangle1);

    // Captions, fonts and colours that differ from the common ones.
    EXPECT_TRUE(win.StaticText1->alignment() & Qt::AlignRight);
    EXPECT_TRUE(win.StaticText19->alignment() & Qt::AlignLeft);
    EXPECT_EQ(win.StaticText19->font().pixelSize(), 10);
    EXPECT_EQ(win.chkBoxAutoPlay->font().pixelSize(), 10);
    EXPECT_EQ(win.chkOneShot->font().pixelSize(), 12);
    EXPECT_EQ(win.edtFieldFullPath->font().pixelSize(), 10);
    EXPECT_EQ(win.edtFieldFullPath->textColor(), QColor(200, 200, 200));
    EXPECT_TRUE(win.edtFieldInstrumentName->font().bold());
    EXPECT_TRUE(win.stTxt_GroupNoteNr->font().bold());
    EXPECT_EQ(win.stTxt_GroupNoteNr->textColor(), QColor(128, 128, 128));

    // Start state: zone page, "Autoplay" off, "no select", every trigger field enabled.
    EXPECT_EQ(win.PagePanel1->value(), 0);
    EXPECT_TRUE(win.btnZone->value());
    EXPECT_FALSE(win.btnGroup->value());
    EXPECT_FALSE(win.btnInstrument->value());
    // The page buttons stay down after a click and so can show which page is up. The play button
    // springs back.
    EXPECT_TRUE(win.btnZone->isCheckable());
    EXPECT_FALSE(win.Button_btnPlay->isCheckable());
    EXPECT_FALSE(win.chkBoxAutoPlay->isChecked());
    EXPECT_TRUE(win.TrggerByNone->isChecked());
    // The fields start enabled although "no select" is checked. A click on that button does
    // disable them, as the last case of the trigger test shows.
    EXPECT_TRUE(win.edtTriggerByNoteNr->isEnabled());
    EXPECT_TRUE(win.LittleArrows18->isEnabled());
    EXPECT_EQ(win.ZoneGroupZuordnung->count(), 0);
    // Without a focus policy, a click on the map or a page button leaves the keyboard focus where
    // it was.
    EXPECT_EQ(win.Canvas1->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(win.btnZone->focusPolicy(), Qt::NoFocus);
}

TEST_F(Window1Form, TopStripFollowsTheWindowAt900By640)
{
    resizeForm(900, 640);
    // The form grows by 132 in width and 100 in height, and the map takes up both: 768 + 132 = 900
    // and 245 + 100 = 345.
    EXPECT_EQ(formRect(win.Canvas1), QRect(1, 22, 900, 345));
    EXPECT_EQ(formRect(win.btnZone), QRect(1, 368, 57, 21));
    EXPECT_EQ(formRect(win.btnGroup), QRect(58, 368, 67, 21));
    EXPECT_EQ(formRect(win.btnInstrument), QRect(125, 368, 100, 21));
    // The left-hand buttons keep their x and move down by 100. From the check box onwards the
    // controls also move right by 132, here from 526 to 658.
    EXPECT_EQ(formRect(win.chkBoxAutoPlay).topLeft(), QPoint(658, 369));
    EXPECT_EQ(formRect(win.Button_btnPlay), QRect(732, 368, 43, 21));
    EXPECT_EQ(formRect(win.Button_btnStop), QRect(775, 368, 43, 21));
    EXPECT_EQ(formRect(win.BevelButton3), QRect(818, 368, 82, 21));
    EXPECT_EQ(formRect(win.Rectangle2), QRect(0, 390, 900, 228));
    // The panel widens by 132 but keeps its height of 216 and moves down instead, so the map gets
    // all of the new height.
    EXPECT_EQ(formRect(win.PagePanel1), QRect(0, 399, 898, 216));
    // The map lies above the grown strip, so the strip shows 21 rows below it.
    EXPECT_EQ(formRect(win.Rectangle1), QRect(0, 268, 900, 121));
    // The point at y 300 lies in both rectangles, the map reaching down to row 366 and the strip
    // starting at 268. childAt returns the topmost widget, which shows that the map covers the
    // strip.
    EXPECT_EQ(win.form()->childAt(450, 300), win.Canvas1);
    // Row 380 is below the map's last row, so here the strip itself is found.
    EXPECT_EQ(win.form()->childAt(450, 380), win.Rectangle1);
}

TEST_F(Window1Form, PageControlsMoveDownWithTheWindowAndKeepTheirSize)
{
    // Collects the direct children of the pages that carry a "TabIndex" property. That picks out
    // the form's own controls and passes over other children, such as layouts or helper widgets.
    QList<QWidget*> pageControls;
    for (int i = 0; i < win.PagePanel1->count(); ++i)
        for (QObject* o : win.PagePanel1->page(i)->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->property("TabIndex").isValid())
                pageControls << w;
    // The summands are the page rows of the four control tables: 18 from the first, 22 + 8 from
    // the second, 25 + 4 + 1 from the third and 9 + 6 from the fourth, 93 together. A control
    // added to a page has to be added here, or the test stops.
    ASSERT_EQ(pageControls.size(), 18 + 22 + 8 + 25 + 4 + 1 + 9 + 6);
    // Taken at the design size. Both resizes below are measured against these rectangles and not
    // against each other.
    QHash<QWidget*, QRect> before;
    for (QWidget* w : pageControls)
        before.insert(w, formRect(w));

    // First only the height grows, then the width as well. The expected shift is the same both
    // times, which shows that extra width moves nothing on a page: edtSampleEnd goes from (614,
    // 454) to (614, 554) and stays there.
    resizeForm(768, 640);
    for (QWidget* w : pageControls)
        EXPECT_EQ(formRect(w), before.value(w).translated(0, 100)) << qPrintable(w->objectName());

    resizeForm(900, 640);
    for (QWidget* w : pageControls)
        EXPECT_EQ(formRect(w), before.value(w).translated(0, 100)) << qPrintable(w->objectName());
}

TEST_F(Window1Form, PageButtonsChooseThePage)
{
    // Tells whether a button shows a given picture by comparing pixels, as the icon hands out a
    // pixmap of its own.
    const auto shows = [](BevelButton* b, const QPixmap& picture) {
        // Two images are equal only if their formats match too, so the picture is first converted
        // to the format the icon returned.
        return b->icon().pixmap(picture.size()).toImage() ==
               picture.toImage().convertToFormat(b->icon().pixmap(picture.size()).toImage().format());
    };

    QTest::mouseClick(win.btnGroup, Qt::LeftButton);
    EXPECT_EQ(win.PagePanel1->value(), 1);
    EXPECT_TRUE(win.btnGroup->value());
    // One click has to do three things: press its own button, release the other two and turn the
    // page. The pictures are checked for all three buttons, since each has an active and an
    // inactive one.
    EXPECT_FALSE(win.btnZone->value());
    EXPECT_FALSE(win.btnInstrument->value());
    EXPECT_TRUE(shows(win.btnGroup, btnGroupActive()));
    EXPECT_TRUE(shows(win.btnZone, btnZoneDeactive()));
    EXPECT_TRUE(shows(win.btnInstrument, btnInstrumentDeactive()));
    // The page number alone would not show that the page came up, so one field from the new page
    // and one from the old are looked at as well.
    EXPECT_TRUE(win.edtGroupName->isVisible());
    EXPECT_FALSE(win.edtFieldSampleName->isVisible());

    QTest::mouseClick(win.btnInstrument, Qt::LeftButton);
    EXPECT_EQ(win.PagePanel1->value(), 2);
    EXPECT_TRUE(win.btnInstrument->value());
    EXPECT_FALSE(win.btnGroup->value());
    EXPECT_TRUE(shows(win.btnInstrument, btnInstrumentActive()));
    EXPECT_TRUE(shows(win.btnGroup, btnGroupDeactive()));
    EXPECT_TRUE(win.edtFieldInstrumentName->isVisible());

    // Releasing the pressed button leaves no page button pressed and the page as it was.
    QTest::mouseClick(win.btnInstrument, Qt::LeftButton);
    EXPECT_FALSE(win.btnInstrument->value());
    EXPECT_FALSE(win.btnZone->value());
    EXPECT_FALSE(win.btnGroup->value());
    EXPECT_TRUE(shows(win.btnInstrument, btnInstrumentDeactive()));
    // The page stays at 2 with no button down. Pressed buttons are therefore no sure sign of the
    // page shown; the panel's value is.
    EXPECT_EQ(win.PagePanel1->value(), 2);

    // Starts from the state with no button down, so choosing a page does not depend on another
    // button being released.
    QTest::mouseClick(win.btnZone, Qt::LeftButton);
    EXPECT_EQ(win.PagePanel1->value(), 0);
    EXPECT_TRUE(win.btnZone->value());
    EXPECT_TRUE(shows(win.btnZone, btnZoneActive()));
}

// The focus chain as Tab walks it, restricted to one page.
QStringList focusOrderOn(QWidget* page, QWidget* first)
{
    // The chain is a ring, so the names come out in Tab order beginning with the given widget. A
    // control placed before it in the chain would turn up at the end of the list.
    QStringList names;
    QWidget* w = first;
    // The body must run once before the test, because the walk starts at the widget it also ends
    // at. That widget has to belong to the chain, which it does as long as it is in the window.
    do {
        // Strong and wheel focus include the Tab bit, so masking it finds those controls too.
        // Labels, arrows and buttons without it are passed over.
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            names << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first);
    return names;
}

TEST_F(Window1Form, KeyboardOrderFollowsEachPage)
{
    // The walk looks at the chain and the focus policy, not at visibility, so the hidden pages can
    // be checked without turning to them.
    EXPECT_EQ(focusOrderOn(win.PagePanel1->page(0), win.edtFieldSampleName),
              (QStringList{"edtFieldSampleName", "ZoneGroupZuordnung", "editFieldRootkey",
                           "editFieldTune", "editFieldSemi", "editFieldVolume", "editFieldKeyLow",
                           "editFieldKeyHigh", "editFieldPan", "editFieldVeloLow",
                           "editFieldVeloHigh", "chkOneShot", "chkConstantPitch", "edtSampleStart",
                           "edtSampleEnd", "edtLoopStart", "edtLoopEnd", "listBoxSampleNames"}));
    EXPECT_EQ(focusOrderOn(win.PagePanel1->page(1), win.edtGroupName),
              (QStringList{"edtGroupName", "edtGroupVolume", "edtGroupPan", "edtGroupVeloLo",
                           "edtGroupVeloHi", "edtGroupVoices", "chkGroupReleaseGroup",
                           "edtTriggerByNoteNr", "edtTriggerByControllerNr", "edtLoRangeSelectBy",
                           "edtHiRangeSelectBy", "TrggerByNone", "triggbymidinotenr",
                           "triggerbycontroller", "edtGroupLoRand", "edtGroupHiRand"}));
    // Path offset before the name, though the name stands above it.
    EXPECT_EQ(focusOrderOn(win.PagePanel1->page(2), win.edtInstrumentOffsetPath),
              (QStringList{"edtInstrumentOffsetPath", "edtFieldInstrumentName"}));
    // The strip's check box comes before the zone page.
    QWidget* next = win.chkBoxAutoPlay->nextInFocusChain();
    // Skips widgets that Tab does not stop at, so that the next real stop is compared.
    while (!(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, win.edtFieldSampleName);
}

TEST_F(Window1Form, ZoneMapKeyInputIsNotReachedByTabAndShowsNoText)
{
    EXPECT_FALSE(win.blankEditField->focusPolicy() & Qt::TabFocus);
    // The keys are sent to the field itself, so this checks what it does with input, whatever has
    // the focus. Neither the letters nor the delete key may leave text behind.
    QTest::keyClicks(win.blankEditField, "abc");
    QTest::keyClick(win.blankEditField, Qt::Key_Delete);
    EXPECT_TRUE(win.blankEditField->text().isEmpty());
}

TEST_F(Window1Form, InstrumentFieldsShowAndEditTheInstrument)
{
    // The instrument page is hidden at this point. The typing still arrives, because QTest hands
    // the keys to the widget it is given.
    QTest::keyClicks(win.edtFieldInstrumentName, "Piano");
    EXPECT_EQ(win.instrument.instrumentName(), "Piano");
    QTest::keyClicks(win.edtInstrumentOffsetPath, "Samples/");
    EXPECT_EQ(win.instrument.offsetPath(), "Samples/");

    // The other direction: a value set on the instrument replaces the text in its field, with no
    // call to refresh the window.
    win.instrument.setInstrumentName("Strings");
    win.instrument.setOffsetPath("Strings Samples/");
    EXPECT_EQ(win.edtFieldInstrumentName->text(), "Strings");
    EXPECT_EQ(win.edtInstrumentOffsetPath->text(), "Strings Samples/");

    // Clearing the instrument empties the fields as well, so no text of the old one is left to be
    // edited.
    win.instrument.InitClearMultisample();
    EXPECT_TRUE(win.edtFieldInstrumentName->text().isEmpty());
    EXPECT_TRUE(win.edtInstrumentOffsetPath->text().isEmpty());
}

// One click on a trigger button and the state expected after it.
struct TriggerCase {
    // A pointer to a member, so the table can name a button without a window; the test applies it
    // to its own with win.*c.button.
    RadioButton* Window1::*button;
    // The four texts are what the fields hold after the click; an empty string means the field was
    // cleared.
    const char* controller;
    const char* low;
    const char* high;
    const char* note;
    // Also goes for the arrows beside the field.
    bool noteEnabled;
    bool controllerEnabled;
};

TEST_F(Window1Form, TriggerButtonsWritePresetsAndEnableTheirFields)
{
    // The trigger controls are on page 1, which has to be up before mouse clicks can reach them.
    win.PagePanel1->setValue(1);
    // Values that differ from the presets. The first case expects 0 and 127, which shows that a
    // click writes over what was there.
    win.edtLoRangeSelectBy->setText("10");
    win.edtHiRangeSelectBy->setText("20");
    // The cases run in order on one window, each starting from what the last one left. Controller
    // mode comes twice, so the second time proves that its presets and enabled fields return after
    // note mode has cleared and disabled them.
    const TriggerCase cases[] = {
        {&Window1::triggerbycontroller, "0", "0", "127", "", false, true},
        {&Window1::triggbymidinotenr, "", "", "", "0", true, false},
        {&Window1::triggerbycontroller, "0", "0", "127", "", false, true},
        {&Window1::TrggerByNone, "", "", "", "", false, false},
    };
    for (const TriggerCase& c : cases) {
        RadioButton* b = win.*c.button;
        // A radio button answers to clicks on its indicator and text, and the middle of a wide one
        // may lie beyond its text. The click therefore goes close to the left edge.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
        const QString name = b->objectName();
        EXPECT_TRUE(b->isChecked()) << qPrintable(name);
        EXPECT_EQ(win.edtTriggerByControllerNr->text(), c.controller) << qPrintable(name);
        EXPECT_EQ(win.edtLoRangeSelectBy->text(), c.low) << qPrintable(name);
        EXPECT_EQ(win.edtHiRangeSelectBy->text(), c.high) << qPrintable(name);
        EXPECT_EQ(win.edtTriggerByNoteNr->text(), c.note) << qPrintable(name);
        EXPECT_EQ(win.edtTriggerByNoteNr->isEnabled(), c.noteEnabled) << qPrintable(name);
        EXPECT_EQ(win.LittleArrows15->isEnabled(), c.noteEnabled) << qPrintable(name);
        // The casts give the list a single element type, as the fields and the arrows are of
        // different classes.
        for (QWidget* w : {static_cast<QWidget*>(win.edtTriggerByControllerNr),
                           static_cast<QWidget*>(win.LittleArrows16),
                           static_cast<QWidget*>(win.edtLoRangeSelectBy),
                           static_cast<QWidget*>(win.LittleArrows17),
                           static_cast<QWidget*>(win.edtHiRangeSelectBy),
                           static_cast<QWidget*>(win.LittleArrows18)})
            EXPECT_EQ(w->isEnabled(), c.controllerEnabled)
                << qPrintable(name) << " " << qPrintable(w->objectName());
        // The captions and the note-name label stay enabled in every mode.
        EXPECT_TRUE(win.StaticText19->isEnabled());
        EXPECT_TRUE(win.stTxt_GroupNoteNr->isEnabled());
        // Counts the checked buttons, because the check on the clicked one would also pass if the
        // previous one had stayed down.
        int checked = 0;
        for (RadioButton* r : {win.TrggerByNone, win.triggbymidinotenr, win.triggerbycontroller})
            checked += r->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1);
    }
}

TEST_F(Window1Form, PlayAndStopPreviewTheActiveZone)
{
    QTest::mouseClick(win.Button_btnPlay, Qt::LeftButton);
    EXPECT_TRUE(preview.played.isEmpty()) << "no zone: nothing to play";
    // A stop is passed on to the player even though nothing was played before it.
    QTest::mouseClick(win.Button_btnStop, Qt::LeftButton);
    EXPECT_EQ(preview.stops, 1);

    win.instrument.FillTestSamples();
    mp_Zones zone;
    zone.Samplename = "c4.wav";
    zone.pathtosample = "/inst";
    // The play button goes by the selected zone, unlike the zone list, which goes by the number in
    // its row.
    zone.Selected = true;
    win.instrument.ZoneSamples.push_back(zone);
    QTest::mouseClick(win.Button_btnPlay, Qt::LeftButton);
    // The path is folder, slash and file name: "/inst" and "c4.wav" give /inst/c4.wav.
    EXPECT_EQ(preview.played, QStringList{"/inst/c4.wav"});
}

TEST(Window1ZoneList, RowNumberIsTheTextBeforeTheColon)
{
    // A fraction is cut off (12.7 gives 12), blanks around the number do not matter, and a number
    // that is too large is held at 1000000000000000. A row without a number gives 0, the same as
    // the row of zone 0, so callers cannot tell the two apart.
    const std::pair<const char*, qint64> cases[] = {
        {"12: c4.wav", 12}, {"0: a:b.wav", 0}, {"no number", 0}, {"", 0},
        {"12.7: x", 12},    {"-3: x", -3},     {" 7 : x", 7},   {"99999999999999999999: x", 1000000000000000},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(Window1::zoneNumberOfListRow(QString::fromUtf8(text)), number) << text;
}

TEST_F(Window1Form, ZoneListClicksWithoutARowDoNothing)
{
    // Autoplay is on, so the silence expected below comes from the missing row and not from the
    // box being off.
    win.chkBoxAutoPlay->setChecked(true);
    // An empty list, and a list with rows but none selected.
    EXPECT_FALSE(win.listBoxSampleNames_CellClick(win.listBoxSampleNames, 0, 0, 0, 0));
    win.listBoxSampleNames_DoubleClick(win.listBoxSampleNames);
    win.listBoxSampleNames->addItem("0: c4.wav");
    EXPECT_FALSE(win.listBoxSampleNames_CellClick(win.listBoxSampleNames, 5, 0, 0, 0));
    win.listBoxSampleNames->clearSelection();
    win.listBoxSampleNames_DoubleClick(win.listBoxSampleNames);
    EXPECT_TRUE(preview.autoPlayed.isEmpty());
}

TEST_F(Window1Form, ZoneListClickPreviewsTheZoneWhenAutoplayIsTicked)
{
    win.instrument.FillTestSamples();
    for (const char* name : {"a.wav", "b.wav"}) {
        mp_Zones zone;
        zone.Samplename = name;
        zone.pathtosample = "/inst";
        win.instrument.ZoneSamples.push_back(zone);
    }
    // The number before the colon links a row to its zone. The third row names zone 7, which the
    // instrument does not have.
    win.listBoxSampleNames->addItems({"0: a.wav", "1: b.wav", "7: gone.wav"});
    const auto clickRow = [this](int row) {
        QListWidgetItem* item = win.listBoxSampleNames->item(row);
        // An item view takes its mouse events in the viewport, and visualItemRect is given in
        // viewport coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(win.listBoxSampleNames->viewport(), Qt::LeftButton, {},
                          win.listBoxSampleNames->visualItemRect(item).center());
    };
    clickRow(1);
    EXPECT_TRUE(preview.autoPlayed.isEmpty()) << "Autoplay is off";

    win.chkBoxAutoPlay->setChecked(true);
    clickRow(1);
    clickRow(2); // no zone 7: nothing to play
    EXPECT_EQ(preview.autoPlayed, QStringList{"/inst/b.wav"});
    // The double click handler works from the selected row, which is still row 2 from the click
    // before.
    win.listBoxSampleNames_DoubleClick(win.listBoxSampleNames);
    EXPECT_EQ(preview.autoPlayed, QStringList{"/inst/b.wav"}) << "row 2 names no zone";
    clickRow(0);
    win.listBoxSampleNames_DoubleClick(win.listBoxSampleNames);
    // The click on row 0 plays a.wav once and the double click plays it again, hence the two
    // entries.
    EXPECT_EQ(preview.autoPlayed, (QStringList{"/inst/b.wav", "/inst/a.wav", "/inst/a.wav"}));
}

TEST_F(Window1Form, SamplePathLabelShowsOneOfThreeForms)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("Samples/c4.wav"));
    // Opening a file for writing does not create its folder, so the folder has to be made first.
    ASSERT_TRUE(QDir(dir.path()).mkpath("Samples"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    mp_Zones zone;
    zone.pathtosample = dir.path();
    zone.Samplename = "c4.wav";
    win.instrument.ZoneSamples.push_back(zone);
    // The list holds copies, so the same variable can be renamed and added again as zone 1.
    zone.Samplename = "missing.wav";
    win.instrument.ZoneSamples.push_back(zone);
    // The offset goes between folder and file name: dir, "/Samples/" and "c4.wav" make the path
    // looked for. The file therefore counts as found only with the offset taken into account.
    win.instrument.setOffsetPath("Samples");
    Label* label = win.edtFieldFullPath;

    win.showSamplePath(0);
    const QString found = dir.path() + "/Samples/c4.wav";
    EXPECT_EQ(label->text(), found);
    EXPECT_EQ(label->toolTip(), found);
    EXPECT_EQ(label->textColor(), QColor(200, 200, 200));

    win.showSamplePath(1);
    const QString missing = "- sample not found! - " + dir.path() + "/Samples/missing.wav";
    // Longer than the label: the tool tip holds it whole, the label keeps
    // its start and its file name.
    const auto showsMissing = [&](const QString& whole, const char* name) {
        EXPECT_EQ(label->toolTip(), whole);
        EXPECT_TRUE(label->text().startsWith("- sample not found! - /")) << label->text().toStdString();
        EXPECT_TRUE(label->text().endsWith(QLatin1String(name))) << label->text().toStdString();
    };
    showsMissing(missing, "missing.wav");
    // The colour marks the state: grey for a file that was found, red for one that is missing.
    EXPECT_EQ(label->textColor(), QColor(255, 50, 50));

    // Shown again, a zone's state is computed anew: its file went away.
    ASSERT_TRUE(QFile::remove(found));
    win.showSamplePath(0);
    showsMissing("- sample not found! - " + found, "c4.wav");

    win.showSamplePath(-1);
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_TRUE(label->toolTip().isEmpty());
    // With no zone to show, the text and the tool tip are emptied but the colour is not touched,
    // so it is still the red of the missing file.
    EXPECT_EQ(label->textColor(), QColor(255, 50, 50));
    // The instrument has zones 0 and 1, so 2 is the first index past the end. It is treated like
    // -1.
    win.showSamplePath(2);
    EXPECT_TRUE(label->text().isEmpty()) << "no such zone";
}

} // namespace
