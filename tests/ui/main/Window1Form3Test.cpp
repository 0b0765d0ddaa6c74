// The form's fourth batch and its handlers: the controls read back from the
// widgets, the commit timer and its counted holds, the group popup's change,
// the status line's click and the loop-tune sign.
#include "model/UpdateGuards.h"
#include "ui/main/AppPictures.h"
#include "ui/main/Window1.h"

#include "FormProbes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The window with its redisplay, commit and dialogs recorded.
class ProbeWindow : public Window1 {
public:
    int refreshes = 0;
    int commits = 0;
    bool failRefresh = false;
    QStringList messages;
    QList<QStringList> missingShown;

    // The count goes up first, so a redraw that throws is counted as well. When it does not throw,
    // the real redraw still runs, and the tests exercise it along the way.
    void RefreshZoneImage() override
    {
        ++refreshes;
        if (failRefresh)
            throw std::runtime_error("redraw failed");
        Window1::RefreshZoneImage();
    }
    // The base version is not called, so a commit in these tests is a count and nothing else.
    void UpdateAllFelder() override { ++commits; }
    void showMessage(const QString& text, const QString& = {}) override { messages << text; }
    // One entry per call: the outer size tells how often the list was shown, each inner list what
    // it held that time.
    void showMissingFiles(const QStringList& paths) override { missingShown << paths; }
};

// One expected control. The name is the object name it is looked up by, and the kind must match
// the class name in the meta object exactly; a base class does not pass.
struct ControlRow {
    const char* name;
    const char* kind;
    QRect rect; // window coordinates at the design size
    int page;   // -1: on no page
    // Compared with the widget's "TabIndex" property. A missing property reads as 0, and since the
    // lowest index in the table is 3, a control without one fails its row.
    int tabIndex;
    const char* caption;
};

const ControlRow kBatch3[] = {
    {"statTxt_RootKey", "Label", {152, 392, 33, 22}, 0, 41, ""},
    {"edtKeyRangeLow", "Label", {289, 423, 33, 22}, 0, 42, ""},
    {"edtKeyRangeHi", "Label", {385, 423, 33, 22}, 0, 43, ""},
    {"Canvas2", "Canvas", {489, 459, 12, 12}, 0, 44, ""},
    {"Canvas3", "Canvas", {489, 489, 12, 12}, 0, 45, ""},
    {"Canvas4", "Canvas", {600, 489, 12, 12}, 0, 46, ""},
    {"Canvas5", "Canvas", {600, 459, 12, 12}, 0, 47, ""},
    {"imgLooptune", "Canvas", {8, 309, 30, 28}, 0, 48, ""},
    {"DeleteBtn", "BevelButton", {713, 454, 35, 22}, 0, 49, "Clear"},
    {"edtGroupLoRand", "TextField", {94, 443, 52, 22}, 1, 33, ""},
    {"edtGroupHiRand", "TextField", {94, 477, 52, 22}, 1, 34, ""},
    {"Label01", "Label", {20, 443, 62, 22}, 1, 35, "lorand"},
    {"Label02", "Label", {20, 477, 62, 22}, 1, 36, "hirand"},
    {"Label03", "Label", {158, 443, 62, 22}, 1, 37, "0....1"},
    {"Label04", "Label", {158, 477, 62, 22}, 1, 38, "0....1"},
    {"btnNewZone", "BevelButton", {0, 0, 123, 22}, -1, 3, "New zone / sample"},
    {"btnNewGroup", "BevelButton", {123, 0, 123, 22}, -1, 4, "New group"},
    {"btnDeleteZone", "BevelButton", {246, 0, 123, 22}, -1, 5, "Delete zone"},
    {"bnDeleteGroup", "BevelButton", {369, 0, 123, 22}, -1, 6, "Delete group"},
    {"mnuGroup", "PopupMenu", {493, 0, 275, 22}, -1, 7, ""},
    {"Separator2", "Separator", {1, 516, 768, 4}, -1, 8, ""},
    {"txtStatusZeile", "Label", {40, 521, 720, 19}, -1, 9, ""},
    {"Separator3", "Separator", {20, 520, 6, 22}, -1, 10, ""},
    {"DisclosureTriangle1", "DisclosureTriangle", {3, 520, 18, 18}, -1, 11, ""},
    {"Separator4", "Separator", {0, 289, 768, 2}, -1, 12, ""},
};

// The framework builds a new fixture, and with it a new window, for each test, so counts, groups
// and timer holds never carry over.
class Window1Form3 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Visibility and places can be read only once the window is shown and its pending layout
        // events have run: isVisible is false while any ancestor is hidden.
        win.show();
        QApplication::processEvents();
    }

    QRect formRect(const QWidget* w) const { return FormProbes::formRect(win, w); }
    int pageOf(const QWidget* w) const { return FormProbes::pageOf(win, w); }
    static QString captionOf(const QWidget* w) { return FormProbes::captionOf(w); }

    // Replaces the groups, starting each from the default group so that only the name differs. The
    // popup and the shown group are left alone; a test that needs rows calls fillPopup afterwards.
    void addGroups(const QStringList& names)
    {
        win.instrument.mapGroups.clear();
        for (const QString& name : names) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = name;
            win.instrument.mapGroups.push_back(g);
        }
    }

    // The popup filled as the rebuild of the group lists fills it: rows added
    // without raising a change.
    void fillPopup()
    {
        // Clearing a filled popup, or adding the first row to an empty one, moves the current row.
        // Unblocked, that would run the change handler and upset the redraw counts.
        const QSignalBlocker quiet(win.mnuGroup);
        win.mnuGroup->clear();
        for (const mp_Groups& g : win.instrument.mapGroups)
            win.mnuGroup->addItem(g.Name);
    }

    ProbeWindow win;
};

TEST_F(Window1Form3, FourthBatchStandsAtItsPlaces)
{
    for (const ControlRow& r : kBatch3) {
        QWidget* w = win.findChild<QWidget*>(QString::fromLatin1(r.name));
        // A missing control ends the test here, because the checks below would use the null
        // pointer.
        ASSERT_NE(w, nullptr) << r.name;
        EXPECT_STREQ(w->metaObject()->className(), r.kind) << r.name;
        EXPECT_EQ(formRect(w), r.rect) << r.name;
        EXPECT_EQ(pageOf(w), r.page) << r.name;
        EXPECT_EQ(w->property("TabIndex").toInt(), r.tabIndex) << r.name;
        EXPECT_EQ(captionOf(w), QString::fromUtf8(r.caption)) << r.name;
        EXPECT_TRUE(w->isEnabled()) << r.name;
        // The zone page is shown at start; the sign waits for a loop tune.
        const bool shown = r.page <= 0 && QLatin1String(r.name) != QLatin1String("imgLooptune");
        // Page -1 and page 0 both count as shown: mnuGroup (-1) is expected visible,
        // edtGroupLoRand (page 1) is not.
        EXPECT_EQ(w->isVisible(), shown) << r.name;
    }
    // A widget is also invisible when only its parent is hidden. This asks whether the sign itself
    // was hidden, which the loop above cannot tell.
    EXPECT_TRUE(win.imgLooptune->isHidden());

    // The accessors are the controls found by name.
    EXPECT_EQ(win.findChild<QWidget*>("mnuGroup"), win.mnuGroup);
    EXPECT_EQ(win.findChild<QWidget*>("Separator4"), win.Separator4);
}

TEST_F(Window1Form3, FourthBatchLooks)
{
    for (Label* l : {win.statTxt_RootKey, win.edtKeyRangeLow, win.edtKeyRangeHi}) {
        EXPECT_EQ(l->textColor(), QColor(128, 128, 128)) << qPrintable(l->objectName());
        EXPECT_TRUE(l->font().bold());
        // Alignment carries vertical flags too, so the one flag is masked out instead of comparing
        // the whole value.
        EXPECT_TRUE(l->alignment() & Qt::AlignLeft);
    }
    EXPECT_TRUE(win.Label01->alignment() & Qt::AlignRight);
    EXPECT_TRUE(win.Label02->alignment() & Qt::AlignRight);
    EXPECT_TRUE(win.Label03->alignment() & Qt::AlignLeft);
    EXPECT_EQ(win.txtStatusZeile->font().pixelSize(), 10);
    EXPECT_EQ(win.txtStatusZeile->textColor(), QColor(Qt::black));
    EXPECT_EQ(win.mnuGroup->font().pixelSize(), 12);
    EXPECT_EQ(win.DeleteBtn->font().pixelSize(), 12);
    EXPECT_EQ(win.btnNewZone->font().pixelSize(), 12);
    EXPECT_EQ(win.mnuGroup->count(), 0);

    // The marks share one picture per kind; the sign shows "attention".
    EXPECT_EQ(win.Canvas2->backdrop().cacheKey(), loops().cacheKey());
    // Cache keys are equal only when two pixmaps share the same data. A picture loaded a second
    // time would look alike and still fail here.
    EXPECT_EQ(win.Canvas3->backdrop().cacheKey(), loops().cacheKey());
    EXPECT_EQ(win.Canvas4->backdrop().cacheKey(), loope().cacheKey());
    EXPECT_EQ(win.Canvas5->backdrop().cacheKey(), loope().cacheKey());
    EXPECT_EQ(win.imgLooptune->backdrop().cacheKey(), attention().cacheKey());
    // Null pixmaps have equal keys as well, so without this check the comparisons above could pass
    // with no picture at all.
    EXPECT_FALSE(loops().isNull());

    EXPECT_EQ(win.Separator2->frameShape(), QFrame::HLine);
    EXPECT_EQ(win.Separator4->frameShape(), QFrame::HLine);
    EXPECT_EQ(win.Separator3->frameShape(), QFrame::VLine);
    EXPECT_FALSE(win.DisclosureTriangle1->value());

    // Neither marks, sign, buttons nor the triangle take the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{win.Canvas2, win.Canvas5, win.imgLooptune, win.DeleteBtn,
                                                     win.btnNewZone, win.bnDeleteGroup, win.DisclosureTriangle1})
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << qPrintable(w->objectName());
}

TEST_F(Window1Form3, ResizingMovesAndStretchesTheBottomStripAndThePopup)
{
    // The form has to become 640 high, not the window. If the menu bar took 22 rows, the window
    // would be made 662 high.
    win.resize(900, 640 + win.height() - win.form()->height()); // the menu bar above the form
    QApplication::processEvents();
    ASSERT_EQ(win.form()->size(), QSize(900, 640));
    // Against the design size of 768 by 540 the form is 132 wider and 100 taller: the line moves
    // from y 516 to 616 and widens from 768 to 900.
    EXPECT_EQ(formRect(win.Separator2), QRect(1, 616, 900, 4));
    EXPECT_EQ(formRect(win.Separator4), QRect(0, 389, 900, 2));
    // The width grows from 720 to 852, which keeps the gap of 8 to the right edge: 40 + 852 = 892
    // of 900.
    EXPECT_EQ(formRect(win.txtStatusZeile), QRect(40, 621, 852, 19));
    EXPECT_EQ(formRect(win.Separator3), QRect(20, 620, 6, 22));
    EXPECT_EQ(formRect(win.DisclosureTriangle1), QRect(3, 620, 18, 18));
    // Only the popup takes up the extra width, 275 + 132 = 407; the buttons to its left keep their
    // size.
    EXPECT_EQ(formRect(win.mnuGroup), QRect(493, 0, 407, 22));
    EXPECT_EQ(formRect(win.bnDeleteGroup), QRect(369, 0, 123, 22));
    // Marks, sign and button keep their places beside the zone page's fields.
    EXPECT_EQ(formRect(win.Canvas2).right() + 3, formRect(win.edtSampleStart).left());
    // The mark is 12 high and the field 22, so their tops differ, 589 against 584. The centres
    // meet at y 594.
    EXPECT_EQ(formRect(win.Canvas4).center().y(), formRect(win.edtLoopEnd).center().y());
    EXPECT_EQ(formRect(win.DeleteBtn), QRect(713, 554, 35, 22));
    // QRect::right() is left + width - 1. The field ends at 614 + 94 - 1 = 707, and the button
    // starts 6 further on, at 713.
    EXPECT_EQ(formRect(win.DeleteBtn).left(), formRect(win.edtSampleEnd).right() + 6);
    EXPECT_EQ(formRect(win.imgLooptune).top(), formRect(win.StaticText1).top());
    EXPECT_EQ(formRect(win.edtGroupHiRand), QRect(94, 577, 52, 22));
}

TEST_F(Window1Form3, TimerCommitsEveryTenthOfASecond)
{
    ASSERT_NE(win.Timer1, nullptr);
    EXPECT_EQ(win.Timer1->objectName(), "Timer1");
    EXPECT_EQ(win.Timer1->interval(), 100);
    EXPECT_FALSE(win.Timer1->isSingleShot());
    EXPECT_TRUE(win.Timer1->isActive());
    // Ticks may already have come in since the window was built, so the test counts from here and
    // not from zero.
    const int before = win.commits;
    // The wait runs the event loop and leaves room for four ticks. Only two are asked for, since
    // timer events come late on a busy machine.
    QTest::qWait(450);
    EXPECT_GE(win.commits - before, 2);
}

TEST_F(Window1Form3, TickIsSkippedWhileTheUpdateFlagIsSet)
{
    win.instrument.GeraedeLaeuftUpdate = true;
    // The handler is called directly and no event loop runs in this test, so the real timer adds
    // no commits of its own.
    win.Timer1_Action(win.Timer1);
    EXPECT_EQ(win.commits, 0);
    win.instrument.GeraedeLaeuftUpdate = false;
    win.Timer1_Action(win.Timer1);
    EXPECT_EQ(win.commits, 1) << "a later tick commits";
}

TEST_F(Window1Form3, NestedSuspensionsEndOnlyWithTheOutermost)
{
    addGroups({"A", "B", "C"});
    // The two zones use groups 0 and 2. Group 1, "B", is used by none, which gives the removal
    // below something to remove.
    win.instrument.ZoneSamples.resize(2);
    win.instrument.ZoneSamples[0].GroupNumber = 0;
    win.instrument.ZoneSamples[1].GroupNumber = 2;
    {
        LongOperationGuard outer(win.instrument);
        EXPECT_FALSE(win.Timer1->isActive());
        {
            UpdateFlagGuard inner(win.instrument);
            // Both holds are in force here, so this tick must not commit. The zero count further
            // down covers it too.
            win.Timer1_Action(win.Timer1);
        }
        EXPECT_TRUE(win.instrument.GeraedeLaeuftUpdate) << "the inner hold ended, the outer one stands";

        // The removal of unused groups switches the timer and clears the flag
        // on its own; within the outer hold neither comes back early.
        win.instrument.BereinigeUngenutzteGruppen();
        // "A" and "C" remain. Without this check, a removal that did nothing would pass the timer
        // checks below.
        ASSERT_EQ(win.instrument.mapGroups.size(), 2u);
        EXPECT_FALSE(win.Timer1->isActive());
        // The removal took a hold of its own and gave it back, so the count is at 1 again, the
        // outer guard's share.
        EXPECT_EQ(win.timerHolds, 1);
        // The stopped timer would not call this. Called by hand, it shows that the flag alone is
        // enough to keep the commit back.
        win.Timer1_Action(win.Timer1);
        EXPECT_EQ(win.commits, 0);
    }
    EXPECT_TRUE(win.Timer1->isActive());
    EXPECT_EQ(win.timerHolds, 0);
    EXPECT_FALSE(win.instrument.GeraedeLaeuftUpdate);
    win.Timer1_Action(win.Timer1);
    EXPECT_EQ(win.commits, 1);
}

TEST_F(Window1Form3, TimerSwitchIsCounted)
{
    win.setTimerEnabled(false);
    win.setTimerEnabled(false);
    win.setTimerEnabled(true);
    // Two "off" calls need two "on" calls. The holds went 1, 2, 1, so one is still open.
    EXPECT_FALSE(win.Timer1->isActive());
    win.setTimerEnabled(true);
    EXPECT_TRUE(win.Timer1->isActive());
    // A stray "on" neither stops it nor banks a hold.
    win.setTimerEnabled(true);
    // Had the stray "on" taken the count to -1, the next "off" would only bring it back to 0 and
    // the timer would run on.
    EXPECT_EQ(win.timerHolds, 0);
    win.setTimerEnabled(false);
    EXPECT_FALSE(win.Timer1->isActive());
    win.setTimerEnabled(true);
    EXPECT_TRUE(win.Timer1->isActive());
}

TEST_F(Window1Form3, GroupPopupMakesItsRowTheShownGroup)
{
    addGroups({"Group 01", "Group 02", "Group 03"});
    fillPopup();
    EXPECT_EQ(win.refreshes, 0) << "filling raises no change";

    win.mnuGroup->setListIndex(1);
    EXPECT_EQ(win.instrument.SelectedGroup, 1);
    EXPECT_EQ(win.refreshes, 1);

    // The same row set again by the program redraws again.
    win.mnuGroup->setListIndex(1);
    // A plain combo box stays silent when its current row is set again. The redraw count of 2
    // shows that setListIndex raises the change regardless.
    EXPECT_EQ(win.instrument.SelectedGroup, 1);
    EXPECT_EQ(win.refreshes, 2);

    // A user's pick: the next row by the keyboard.
    win.mnuGroup->setFocus();
    QTest::keyClick(win.mnuGroup, Qt::Key_Down);
    EXPECT_EQ(win.mnuGroup->currentIndex(), 2);
    EXPECT_EQ(win.instrument.SelectedGroup, 2);
    EXPECT_EQ(win.refreshes, 3);

    // Emptied without its signals blocked, the popup reports row -1: the
    // shown group stays and nothing is redrawn.
    win.mnuGroup->clear();
    EXPECT_EQ(win.instrument.SelectedGroup, 2);
    EXPECT_EQ(win.refreshes, 3);
    win.mnuGroup->setListIndex(-1);
    EXPECT_EQ(win.instrument.SelectedGroup, 2);
    EXPECT_EQ(win.refreshes, 3);

    // A rebuild: filled quietly, then the shown group selected once more.
    fillPopup();
    // The quiet filling left another row current. Selecting the shown group brings the popup back
    // in step and costs one redraw, the fourth.
    win.mnuGroup->setListIndex(static_cast<int>(win.instrument.SelectedGroup));
    EXPECT_EQ(win.mnuGroup->count(), 3);
    EXPECT_EQ(win.mnuGroup->currentText(), "Group 03");
    EXPECT_EQ(win.instrument.SelectedGroup, 2);
    EXPECT_EQ(win.refreshes, 4);

    // A row left over from before groups were removed names no group.
    win.instrument.mapGroups.pop_back();
    // The popup still holds three rows while two groups are left, so row 2 lies past the end. The
    // shown group is set back to 1 because its old value, 2, went with the removed group.
    win.instrument.SelectedGroup = 1;
    win.mnuGroup->setListIndex(2);
    EXPECT_EQ(win.instrument.SelectedGroup, 1);
    EXPECT_EQ(win.refreshes, 4);
}

TEST_F(Window1Form3, GroupPopupLeavesTheZonesSelectionAlone)
{
    addGroups({"A", "B"});
    win.instrument.ZoneSamples.resize(1);
    win.instrument.ZoneSamples[0].Selected = true;
    fillPopup();
    win.mnuGroup->setListIndex(1);
    EXPECT_TRUE(win.instrument.ZoneSamples[0].Selected);
    // The zone keeps its Selected mark, yet none is active while row 1 is shown. Going back to row
    // 0 makes it active again without a new selection.
    EXPECT_EQ(win.instrument.GetActiveSamplezoneNumber(), -1);
    win.mnuGroup->setListIndex(0);
    EXPECT_EQ(win.instrument.GetActiveSamplezoneNumber(), 0);
}

TEST_F(Window1Form3, AFailingHandlerShowsAMessageInsteadOfLeavingTheEventLoop)
{
    addGroups({"A", "B"});
    fillPopup();
    win.failRefresh = true;
    win.mnuGroup->setListIndex(1);
    ASSERT_EQ(win.messages.size(), 1);
    // The shown group is written before the redraw, so it keeps its new value although the redraw
    // threw.
    EXPECT_EQ(win.instrument.SelectedGroup, 1);
}

TEST_F(Window1Form3, StatusLineClickListsEachMissingFileOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile present(dir.filePath("c4.wav"));
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    // An empty file is enough for c4.wav to count as present.
    present.close();

    const auto zone = [&](const char* name) {
        mp_Zones z;
        z.pathtosample = dir.path();
        z.Samplename = QString::fromLatin1(name);
        win.instrument.ZoneSamples.push_back(z);
    };
    zone("c4.wav");
    const QPoint inside(5, win.txtStatusZeile->height() / 2);
    QTest::mouseClick(win.txtStatusZeile, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(win.missingShown.isEmpty()) << "nothing missing: nothing shown";

    for (const char* name : {"d4.wav", "c4.wav", "d4.wav", "e4.wav", "d4.wav"})
        zone(name);
    QTest::mouseClick(win.txtStatusZeile, Qt::LeftButton, {}, inside);
    ASSERT_EQ(win.missingShown.size(), 1);
    // The zones now name c4, d4, c4, d4, e4, d4. The list drops what exists and keeps the first
    // mention of the rest, in zone order: d4, e4.
    EXPECT_EQ(win.missingShown[0], (QStringList{dir.filePath("d4.wav"), dir.filePath("e4.wav")}));

    // A second click shows the list anew, not added to the first.
    QTest::mouseClick(win.txtStatusZeile, Qt::LeftButton, {}, inside);
    ASSERT_EQ(win.missingShown.size(), 2);
    EXPECT_EQ(win.missingShown[1], win.missingShown[0]);
    EXPECT_FALSE(win.txtStatusZeile_MouseDown(win.txtStatusZeile, 0, 0)) << "the click is not claimed";
}

TEST_F(Window1Form3, LoopTuneSignExplainsItselfOnlyWhenShown)
{
    // While the sign is hidden the handler does nothing, even when called directly.
    EXPECT_FALSE(win.imgLooptune_MouseDown(win.imgLooptune, 0, 0));
    EXPECT_TRUE(win.messages.isEmpty());

    mp_Zones z;
    z.looptune = 12;
    z.Selected = true;
    win.instrument.ZoneSamples.push_back(z);
    // Shown by hand, because the overridden commit in this window only counts.
    win.imgLooptune->show();
    QTest::mouseClick(win.imgLooptune, Qt::LeftButton, {}, QPoint(15, 14));
    ASSERT_EQ(win.messages.size(), 1);
    EXPECT_EQ(win.messages[0],
              "Your original EXS-Instrument uses the parameter loop_tune. This parameter is unsupported "
              "in sfz-format! You should open every soundfile in a loop-editor and define correct "
              "sustain-loops without using different tunings in the sustain loop.");
    // The handler leaves the click unclaimed when it has shown its message, too.
    EXPECT_FALSE(win.imgLooptune_MouseDown(win.imgLooptune, 3, 4));
    EXPECT_EQ(win.instrument.ZoneSamples[0].looptune, 12);
    EXPECT_FALSE(win.imgLooptune->isHidden()) << "only the commit hides the sign";
}

} // namespace
