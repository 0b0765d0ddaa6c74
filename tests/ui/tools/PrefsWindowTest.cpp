/*
 * Tests the preferences window from outside, by building it over settings held in memory, working
 * its controls and reading back both controls and settings. Most tests go through a fixture that
 * hands the window its settings and two callbacks, one that writes the settings to a memory store
 * and one that counts layout requests. Control states are compared as pairs of ticked and enabled,
 * because the rules between the boxes act on both at once. The tests move from the bare form
 * through the locking rules and opening from settings to what OK stores. The note name table is
 * shared by the whole program, so the middle C test sets it before relying on it.
 */
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"
#include "settings/PreferencesStore.h"
#include "ui/tools/ImplicitInstance.h"
#include "ui/tools/wndwPrefs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window over settings of its own, counting what OK asks of the program.
struct PrefsFixture {
    // The window gets a pointer to these settings, so a test prepares them before open() and reads
    // them again after OK.
    Preferences prefs;
    MemoryStore store;
    int writes = 0;
    int layouts = 0;
    // Declared last so that it is destroyed first, while the settings, store and counters its
    // callbacks refer to still exist.
    std::unique_ptr<wndwPrefs> window;

    // Builds a new window over the same settings, which stands for the user opening it again. The
    // previous window is deleted in the assignment, so references from an earlier call dangle
    // afterwards. The callbacks capture this, so the fixture must stay where it is while a window
    // lives.
    wndwPrefs& open()
    {
        window = std::make_unique<wndwPrefs>(wndwPrefs::Owner{
            &prefs,
            [this] {
                // Counting before the write lets a test tell that OK asked for one, apart from
                // what reached the store.
                ++writes;
                PreferencesStore::WriteRegistry(prefs, store);
            },
            [this] { ++layouts; }});
        return *window;
    }
};

// A click as the user makes it.
void click(QCheckBox* box)
{
    // Aims near the left edge, at the indicator. The boxes are wider than many of their captions,
    // and a check box reacts only over its indicator and text, so a click at the centre could
    // miss.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Gives a control's rectangle in window coordinates. Boxes inside the group box have positions
// relative to it, so plain geometry() would not match the tables below.
QRect windowRect(QWidget* control)
{
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

// Ticked and enabled are compared together, so one expectation covers both and a failure shows
// both.
struct BoxState {
    bool checked;
    bool enabled;
    bool operator==(const BoxState&) const = default;
};

BoxState state(const QCheckBox* box)
{
    return {box->isChecked(), box->isEnabled()};
}

// Must stay in the namespace of BoxState, where GoogleTest finds it by argument lookup. A failure
// then prints text such as "on/enabled" instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const BoxState& s)
{
    return os << (s.checked ? "on" : "off") << '/' << (s.enabled ? "enabled" : "disabled");
}

// Ticked and greyed out: another option implies this one, and the user cannot clear it.
constexpr BoxState kOnLocked{true, false};
// Ticked but free: also the state an implied box is left in once nothing holds it.
constexpr BoxState kOnFree{true, true};
constexpr BoxState kOffFree{false, true};

} // namespace

// ---- the form ----

TEST(PrefsWindow, FormHoldsEveryControlAtItsPlaceWithItsCaptionAndInitialState)
{
    // No settings: the window shows the form's own states.
    wndwPrefs w(wndwPrefs::Owner{});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Preferences / Settings"));
    EXPECT_EQ(w.size(), QSize(774, 471));
    // Equal minimum and maximum sizes are what makes a Qt window fixed.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "the user cannot resize it";
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);

    struct Box {
        QCheckBox* box;
        QRect rect;
        const char* caption;
        bool checked;
    };
    // Rectangles are in window coordinates, also for the boxes inside the group box, and the ticks
    // are those of the form, which differ from the default settings.
    const Box boxes[] = {
        {w.chkenablemouse, {20, 228, 337, 22}, "GUI: Enable mouse editing of velocity and key zones", true},
        {w.chkReadFineTune, {20, 311, 187, 22}, "WAV import: read FineTune", true},
        {w.chkReadLoopInfo, {20, 343, 365, 22}, "WAV import: always read sample / loop start / end info", true},
        {w.chkdistributeEvenly, {20, 260, 187, 22}, "Key ranges around root key", false},
        {w.chkWriteSMPLINSTBeforeDATA, {397, 343, 357, 22}, "WAV optimize: move SMPL/INST before DATA", false},
        {w.chkAlwysIgnoreKey, {40, 152, 337, 20}, "Suppress key= and use pitch_keycenter= instead", false},
        {w.chkAlwysWritePitchKeycenter, {40, 120, 337, 20}, "Always write pitch_keycenter", false},
        {w.chkAlwysWriteHiLoKey, {40, 88, 337, 20}, "Always write hikey/lokey", false},
        {w.chkNoteNumbersNotNames, {40, 56, 337, 20}, "Use note numbers, not names", false},
        {w.chkDeleteLoopInfo, {397, 56, 337, 20}, "Ignore sample / loop start / end info", false},
        {w.chkEliminateExtParams, {397, 88, 337, 20}, "Ignore extended parameters", false},
        {w.chkSortFilesBeforeSave, {397, 120, 337, 20}, "Sort zones by pitch and velocity before export", false},
        {w.chkPluginGuruMode, {397, 152, 337, 20}, "PlugInGuru Unify format (experimental)", false},
        {w.chkNoWarningFileNew, {397, 228, 357, 22}, "GUI: No prompt when selecting File > New SFZ", false},
        {w.chkAlwaysUpdateFromFile, {20, 393, 734, 22},
         "When opening SFZ files, always check the WAV files and update existing entries in the SFZ file (end, "
         "loop_start, loop_end)",
         false},
        {w.chkAlwaysUpdateLoopFromFile, {20, 428, 653, 22},
         "When opening SFZ files, always read sample / loop start / end info", false},
    };
    for (const Box& b : boxes) {
        // Names the box by its caption in any failure from this pass, since the expectations are
        // the same for each row.
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(windowRect(b.box), b.rect);
        EXPECT_EQ(b.box->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.box->isChecked(), b.checked);
        // Even the loop refresh box is enabled here while the WAV check above it is off, a pair
        // that is locked once the dependencies act. Without settings the form is shown as laid
        // out.
        EXPECT_TRUE(b.box->isEnabled());
    }
    // A rectangle in window coordinates cannot tell a child of the group box from a control lying
    // over it, so the parent is checked for one box of each kind of position.
    for (QCheckBox* inside : {w.chkAlwysIgnoreKey, w.chkPluginGuruMode, w.chkDeleteLoopInfo})
        EXPECT_EQ(inside->parentWidget(), w.GroupBox1);
    EXPECT_EQ(w.GroupBox1->title(), QStringLiteral("SFZ export"));
    EXPECT_EQ(windowRect(w.GroupBox1), QRect(20, 20, 734, 174));
    EXPECT_EQ(windowRect(w.Separator1), QRect(20, 213, 734, 6));
    EXPECT_EQ(windowRect(w.Separator4), QRect(20, 296, 734, 6));
    EXPECT_EQ(windowRect(w.Separator2), QRect(20, 375, 734, 6));

    EXPECT_EQ(w.btnOK->text(), QStringLiteral("OK!"));
    EXPECT_EQ(windowRect(w.btnOK), QRect(685, 427, 69, 24));
    EXPECT_TRUE(w.btnOK->isDefault());

    struct Popup {
        QComboBox* menu;
        QRect rect;
        QStringList rows;
        int row;
    };
    // The last number is the row selected at the start. The key range menu starts on row 1, the
    // one its text calls the default, not on row 0.
    const Popup popups[] = {
        {w.popMenuFineTuneSMPLorINST, {218, 312, 233, 22}, {"SMPL - MIDI Pitch Fraction", "INST - Fine Tune"}, 0},
        {w.popMenuKeyRangeOption,
         {218, 262, 233, 22},
         {"only upwards", "more upwards (default setting)", "slightly upwards", "evenly", "slightly downwards",
          "more downwards", "only downwards"},
         1},
        {w.popMenuC360OrC460, {521, 312, 233, 22}, {"C4 = 60", "C3 = 60"}, 0},
    };
    for (const Popup& p : popups) {
        SCOPED_TRACE(p.menu->objectName().toStdString());
        EXPECT_EQ(windowRect(p.menu), p.rect);
        QStringList rows;
        for (int i = 0; i < p.menu->count(); ++i)
            rows << p.menu->itemText(i);
        EXPECT_EQ(rows, p.rows);
        EXPECT_EQ(p.menu->currentIndex(), p.row);
    }
}

// Walks Qt's focus chain from the key range menu instead of sending Tab keys, so the window needs
// neither showing nor focus. The left column is visited from y 152 up to 56, the right one from 56
// down to 152, and then the chain leaves the group box.
TEST(PrefsWindow, TabRunsUpTheLeftColumnOfTheGroupBoxThenDownTheRight)
{
    wndwPrefs w(wndwPrefs::Owner{});
    const QWidget* expected[] = {w.chkAlwysIgnoreKey,      w.chkAlwysWritePitchKeycenter, w.chkAlwysWriteHiLoKey,
                                 w.chkNoteNumbersNotNames, w.chkDeleteLoopInfo,           w.chkEliminateExtParams,
                                 w.chkSortFilesBeforeSave, w.chkPluginGuruMode,           w.chkNoWarningFileNew};
    const QWidget* at = w.popMenuKeyRangeOption;
    for (const QWidget* next : expected) {
        at = at->nextInFocusChain();
        // The chain also holds widgets that take no focus, such as frames, which Tab would pass
        // over.
        while (at->focusPolicy() == Qt::NoFocus)
            at = at->nextInFocusChain();
        EXPECT_EQ(at, next) << at->objectName().toStdString();
    }
}

TEST(PrefsWindow, ReturnPressesOkAndClosingStoresNothing)
{
    PrefsFixture f;
    wndwPrefs& w = f.open();
    w.show();
    w.chkSortFilesBeforeSave->setChecked(true);
    w.popMenuC360OrC460->setCurrentIndex(1);
    // Closing without OK must drop both changes, so the settings keep their defaults and neither
    // callback runs.
    w.close();
    EXPECT_FALSE(f.prefs.prefs_alwayssortzones);
    EXPECT_TRUE(f.prefs.boolC4isSixty);
    EXPECT_EQ(f.writes, 0);
    EXPECT_EQ(f.layouts, 0);

    wndwPrefs& again = f.open();
    again.show();
    // Waits until the window is really on screen before focus and keys are used; the assertion
    // ends the test if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    again.chkSortFilesBeforeSave->setFocus();
    QTest::keyClick(again.chkSortFilesBeforeSave, Qt::Key_Escape);
    EXPECT_TRUE(again.isVisible()) << "Escape is no cancel button";
    again.chkSortFilesBeforeSave->setChecked(true);
    // The key goes to the check box, not to the button, so this proves that Return anywhere in the
    // window reaches the default button. OK then stores, calls each callback once and closes.
    QTest::keyClick(again.chkSortFilesBeforeSave, Qt::Key_Return);
    EXPECT_TRUE(f.prefs.prefs_alwayssortzones);
    EXPECT_EQ(f.writes, 1);
    EXPECT_EQ(f.layouts, 1);
    EXPECT_FALSE(again.isVisible());
}

// ---- the dependencies ----

TEST(PrefsWindow, EachImplyingOptionLocksItsBoxesAndReleasesThemStillChecked)
{
    PrefsFixture f;
    f.prefs = Preferences();
    // Note numbers are on by default, so this is cleared to let the box start off like the others.
    f.prefs.prefs_usenotenumbersnotnames = false;
    wndwPrefs& w = f.open();
    // All eight off: everything governed is free.
    for (QCheckBox* b : {w.chkAlwysIgnoreKey, w.chkAlwysWritePitchKeycenter, w.chkAlwysWriteHiLoKey,
                         w.chkEliminateExtParams, w.chkNoteNumbersNotNames, w.chkReadLoopInfo})
        EXPECT_EQ(state(b), kOffFree) << b->objectName().toStdString();

    // pitch_keycenter implies hikey/lokey.
    click(w.chkAlwysWritePitchKeycenter);
    EXPECT_EQ(state(w.chkAlwysWriteHiLoKey), kOnLocked);
    // Releasing does not bring back the earlier state: hikey/lokey was off before it was implied
    // and now stays ticked until the user clears it.
    click(w.chkAlwysWritePitchKeycenter);
    EXPECT_EQ(state(w.chkAlwysWriteHiLoKey), kOnFree);
    click(w.chkAlwysWriteHiLoKey);
    EXPECT_EQ(state(w.chkAlwysWriteHiLoKey), kOffFree);

    // Ignoring key= implies both.
    click(w.chkAlwysIgnoreKey);
    EXPECT_EQ(state(w.chkAlwysWritePitchKeycenter), kOnLocked);
    EXPECT_EQ(state(w.chkAlwysWriteHiLoKey), kOnLocked);
    // The chain is undone one link at a time. Pitch_keycenter becomes free but is still ticked, so
    // it goes on holding hikey/lokey.
    click(w.chkAlwysIgnoreKey);
    EXPECT_EQ(state(w.chkAlwysWritePitchKeycenter), kOnFree);
    EXPECT_EQ(state(w.chkAlwysWriteHiLoKey), kOnLocked) << "pitch_keycenter still implies it";
    click(w.chkAlwysWritePitchKeycenter);
    EXPECT_EQ(state(w.chkAlwysWriteHiLoKey), kOnFree);
}

TEST(PrefsWindow, UnifyModeForcesItsFourBoxesAndTheKeyBoxesFollowAtOnce)
{
    PrefsFixture f;
    // Starts the note number box off, so that finding it ticked below can only come from Unify
    // mode.
    f.prefs.prefs_usenotenumbersnotnames = false;
    wndwPrefs& w = f.open();
    click(w.chkPluginGuruMode);
    // The ignore-key box turning on raises its own pass, so the key boxes
    // follow within the same click.
    for (QCheckBox* b : {w.chkEliminateExtParams, w.chkAlwysIgnoreKey, w.chkNoteNumbersNotNames, w.chkReadLoopInfo,
                         w.chkAlwysWritePitchKeycenter, w.chkAlwysWriteHiLoKey})
        EXPECT_EQ(state(b), kOnLocked) << b->objectName().toStdString();

    // Only the four boxes Unify holds directly are freed. Ignore-key stays ticked, and so it keeps
    // the two key boxes locked by its own rule.
    click(w.chkPluginGuruMode);
    for (QCheckBox* b : {w.chkEliminateExtParams, w.chkAlwysIgnoreKey, w.chkNoteNumbersNotNames, w.chkReadLoopInfo})
        EXPECT_EQ(state(b), kOnFree) << b->objectName().toStdString();
    EXPECT_EQ(state(w.chkAlwysWritePitchKeycenter), kOnLocked);
    EXPECT_EQ(state(w.chkAlwysWriteHiLoKey), kOnLocked);
}

// Two options can hold the same box, so releasing one must look at the other. The clicks switch
// them off in both orders to show that neither wins by being last.
TEST(PrefsWindow, LoopRefreshAndUnifyEachKeepReadLoopInfoLockedUntilBothAreOff)
{
    PrefsFixture f;
    // Despite its name, this setting ticks the box for the WAV check on opening. With it on, the
    // loop refresh box is enabled and can be clicked.
    f.prefs.prefs_alwaysupdateloopinfofromwavfiles = true;
    wndwPrefs& w = f.open();
    EXPECT_EQ(state(w.chkReadLoopInfo), kOffFree);

    click(w.chkAlwaysUpdateLoopFromFile);
    EXPECT_EQ(state(w.chkReadLoopInfo), kOnLocked);
    click(w.chkPluginGuruMode);
    click(w.chkPluginGuruMode);
    EXPECT_EQ(state(w.chkReadLoopInfo), kOnLocked) << "the loop refresh still holds it";
    click(w.chkPluginGuruMode);
    click(w.chkAlwaysUpdateLoopFromFile);
    EXPECT_EQ(state(w.chkReadLoopInfo), kOnLocked) << "Unify still holds it";
    click(w.chkPluginGuruMode);
    EXPECT_EQ(state(w.chkReadLoopInfo), kOnFree);

    // Clearing the WAV check locks and clears the loop refresh with it.
    click(w.chkAlwaysUpdateLoopFromFile);
    click(w.chkAlwaysUpdateFromFile);
    // The extra parentheses keep the macro from splitting the argument at the comma in the braces.
    // Unlike the implied boxes, which stay ticked on release, this one is cleared when its
    // condition goes.
    EXPECT_EQ(state(w.chkAlwaysUpdateLoopFromFile), (BoxState{false, false}));
    EXPECT_EQ(state(w.chkReadLoopInfo), kOnFree);
    // Ticking the WAV check again only enables the loop refresh; its earlier tick is not
    // remembered.
    click(w.chkAlwaysUpdateFromFile);
    EXPECT_EQ(state(w.chkAlwaysUpdateLoopFromFile), kOffFree);
}

TEST(PrefsWindow, PopupsFollowTheirBoxesAndKeepTheirRows)
{
    PrefsFixture f;
    f.prefs.prefs_importfinetune = 2;
    // Stored values are not row numbers. Here 6 opens on row 4, and the fine tune value 2 opens on
    // row 1.
    f.prefs.prefs_distributeEvenly = 6;
    wndwPrefs& w = f.open();
    EXPECT_TRUE(w.popMenuFineTuneSMPLorINST->isEnabled());
    click(w.chkReadFineTune);
    EXPECT_FALSE(w.popMenuFineTuneSMPLorINST->isEnabled());
    // Unticking disables the menu but leaves its row, so ticking the box again offers the same
    // choice.
    EXPECT_EQ(w.popMenuFineTuneSMPLorINST->currentIndex(), 1);
    click(w.chkReadFineTune);
    EXPECT_TRUE(w.popMenuFineTuneSMPLorINST->isEnabled());

    EXPECT_EQ(w.popMenuKeyRangeOption->currentIndex(), 4);
    click(w.chkdistributeEvenly);
    EXPECT_FALSE(w.popMenuKeyRangeOption->isEnabled());
    EXPECT_EQ(w.popMenuKeyRangeOption->currentIndex(), 4);
    click(w.chkdistributeEvenly);
    EXPECT_TRUE(w.popMenuKeyRangeOption->isEnabled());
}

// ---- opening from the settings ----

TEST(PrefsWindow, FirstStartOpensWithTheDefaultsNotTheFormStates)
{
    PrefsFixture f;
    MemoryStore empty;
    // Reading an empty store stands for the first start and leaves the defaults. Several differ
    // from the form: mouse editing, for example, is ticked in the form but off here.
    PreferencesStore::ReadRegistry(f.prefs, empty);
    wndwPrefs& w = f.open();
    EXPECT_TRUE(w.chkNoteNumbersNotNames->isChecked());
    for (QCheckBox* b : {w.chkenablemouse, w.chkReadLoopInfo, w.chkReadFineTune, w.chkdistributeEvenly,
                         w.chkWriteSMPLINSTBeforeDATA, w.chkAlwaysUpdateFromFile})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_EQ(w.popMenuC360OrC460->currentIndex(), 0);
    EXPECT_EQ(w.popMenuKeyRangeOption->currentIndex(), 1);
    // The menu shows its default row but is locked, because its box is off.
    EXPECT_FALSE(w.popMenuKeyRangeOption->isEnabled());
    EXPECT_EQ(w.popMenuFineTuneSMPLorINST->currentIndex(), 0);
    EXPECT_FALSE(w.popMenuFineTuneSMPLorINST->isEnabled());
}

TEST(PrefsWindow, OpeningWithUnifyOnLocksTheBoxesItImpliesEvenWhereTheStoreDisagrees)
{
    PrefsFixture f;
    f.prefs.prefs_usenotenumbersnotnames = false;
    // Only Unify is set, while the options it implies keep their default of off. Opening must
    // therefore apply the dependencies itself, without a click.
    f.prefs.prefs_unifyplugingurumode = true;
    wndwPrefs& w = f.open();
    for (QCheckBox* b : {w.chkAlwysIgnoreKey, w.chkAlwysWritePitchKeycenter, w.chkAlwysWriteHiLoKey,
                         w.chkEliminateExtParams, w.chkNoteNumbersNotNames, w.chkReadLoopInfo})
        EXPECT_EQ(state(b), kOnLocked) << b->objectName().toStdString();
    // Calls the handler directly, so the window need not be shown. OK stores what the boxes show,
    // so the implied options become true in the settings although the user changed nothing.
    w.btnOK_Action(w.btnOK);
    EXPECT_TRUE(f.prefs.prefs_alwayswritepitchkeycenter);
    EXPECT_TRUE(f.prefs.prefs_writealwayshilokey);
    EXPECT_TRUE(f.prefs.prefs_alwaysimportloopinfo);
}

TEST(PrefsWindow, KeyRangeAndFineTuneValuesSurviveOpenAndOk)
{
    struct Case {
        qint64 stored;
        qint64 afterOk;
    };
    // The same number goes into both settings, whose ranges differ: key range keeps 0 to 6, fine
    // tune 0 to 2. So 5 comes back as 5 for key range and 0 for fine tune, while 7 and -1 give 0
    // for both.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{6, 6},
                         Case{7, 0}, Case{-1, 0}}) {
        PrefsFixture f;
        f.prefs.prefs_distributeEvenly = c.stored;
        f.prefs.prefs_importfinetune = c.stored;
        wndwPrefs& w = f.open();
        // Zero, like a value out of range, opens with the box off.
        EXPECT_EQ(w.chkdistributeEvenly->isChecked(), c.afterOk != 0) << c.stored;
        w.btnOK_Action(w.btnOK);
        EXPECT_EQ(f.prefs.prefs_distributeEvenly, c.afterOk) << c.stored;
        EXPECT_EQ(f.prefs.prefs_importfinetune, (c.stored == 1 || c.stored == 2) ? c.stored : 0) << c.stored;
    }
    // A checked box on the default row stores 0, like an unchecked box; an
    // unchecked fine-tune box stores 0 whatever its row shows.
    PrefsFixture f;
    wndwPrefs& w = f.open();
    click(w.chkdistributeEvenly);
    w.popMenuKeyRangeOption->setCurrentIndex(1);
    // Row 1 would store 2 with the box ticked, but the fine tune box is left off, so 0 is
    // expected.
    w.popMenuFineTuneSMPLorINST->setCurrentIndex(1);
    w.btnOK_Action(w.btnOK);
    EXPECT_EQ(f.prefs.prefs_distributeEvenly, 0);
    EXPECT_EQ(f.prefs.prefs_importfinetune, 0);
}

// ---- OK ----

TEST(PrefsWindow, OkWritesEverySettingAndAFreshLoadReadsThemBack)
{
    // The click order below matters, since a disabled box ignores clicks. Read-loop-info is ticked
    // before the loop refresh locks it, and the WAV check before the loop refresh that depends on
    // it. Ignore-key and Unify are left out because they would force other boxes.
    PrefsFixture f;
    wndwPrefs& w = f.open();
    // Every box the other way round from the defaults, within the dependencies.
    for (QCheckBox* b : {w.chkenablemouse, w.chkDeleteLoopInfo, w.chkEliminateExtParams, w.chkSortFilesBeforeSave,
                         w.chkAlwysWritePitchKeycenter, w.chkReadLoopInfo, w.chkAlwaysUpdateFromFile,
                         w.chkAlwaysUpdateLoopFromFile, w.chkNoWarningFileNew, w.chkWriteSMPLINSTBeforeDATA,
                         w.chkReadFineTune, w.chkdistributeEvenly})
        if (!b->isChecked())
            click(b);
    // This box is on by default, so one click turns it off.
    click(w.chkNoteNumbersNotNames);
    // Row 5 is stored as 2, and row 1 of the fine tune menu also as 2, as expected further down.
    w.popMenuKeyRangeOption->setCurrentIndex(5);
    w.popMenuFineTuneSMPLorINST->setCurrentIndex(1);
    w.btnOK_Action(w.btnOK);
    ASSERT_EQ(f.writes, 1);

    // Starts from the defaults and lists the changes by hand, so the comparison does not depend on
    // the window's own reading of its boxes.
    Preferences expected;
    expected.prefs_mouseediting = true;
    expected.prefs_deleteloopinfos = true;
    expected.prefs_skipextendedparams = true;
    expected.prefs_alwayssortzones = true;
    expected.prefs_alwayswritepitchkeycenter = true;
    // Never clicked above: pitch_keycenter implies it, and OK must store it all the same.
    expected.prefs_writealwayshilokey = true;
    expected.prefs_alwaysimportloopinfo = true;
    expected.prefs_alwaysupdateloopinfofromwavfiles = true;
    expected.prefs_alwaysimportnewloopsfromwav = true;
    expected.prefs_nowarningfilenew = true;
    expected.boolSchreibeSMPLBeforeDATA = true;
    expected.prefs_usenotenumbersnotnames = false;
    expected.prefs_distributeEvenly = 2;
    expected.prefs_importfinetune = 2;

    Preferences loaded;
    PreferencesStore::ReadRegistry(loaded, f.store);
    // Checks the settings in memory and those read back from the store against the same list, so
    // the trace tells a fault in OK from one in writing or loading.
    for (const Preferences* p : {&f.prefs, &loaded}) {
        SCOPED_TRACE(p == &loaded ? "loaded" : "stored");
        EXPECT_EQ(p->prefs_mouseediting, expected.prefs_mouseediting);
        EXPECT_EQ(p->prefs_deleteloopinfos, expected.prefs_deleteloopinfos);
        EXPECT_EQ(p->prefs_skipextendedparams, expected.prefs_skipextendedparams);
        EXPECT_EQ(p->prefs_alwayssortzones, expected.prefs_alwayssortzones);
        EXPECT_EQ(p->prefs_alwayswritepitchkeycenter, expected.prefs_alwayswritepitchkeycenter);
        EXPECT_EQ(p->prefs_writealwayshilokey, expected.prefs_writealwayshilokey);
        // Neither this option nor Unify was clicked, so both must still be off.
        EXPECT_EQ(p->prefs_alwaysignorekeyonexport, false);
        EXPECT_EQ(p->prefs_unifyplugingurumode, false);
        EXPECT_EQ(p->prefs_alwaysimportloopinfo, expected.prefs_alwaysimportloopinfo);
        EXPECT_EQ(p->prefs_alwaysupdateloopinfofromwavfiles, expected.prefs_alwaysupdateloopinfofromwavfiles);
        EXPECT_EQ(p->prefs_alwaysimportnewloopsfromwav, expected.prefs_alwaysimportnewloopsfromwav);
        EXPECT_EQ(p->prefs_nowarningfilenew, expected.prefs_nowarningfilenew);
        EXPECT_EQ(p->boolSchreibeSMPLBeforeDATA, expected.boolSchreibeSMPLBeforeDATA);
        EXPECT_EQ(p->prefs_usenotenumbersnotnames, expected.prefs_usenotenumbersnotnames);
        EXPECT_EQ(p->prefs_distributeEvenly, expected.prefs_distributeEvenly);
        EXPECT_EQ(p->prefs_importfinetune, expected.prefs_importfinetune);
        EXPECT_TRUE(p->boolC4isSixty);
    }

    // Opened again over the loaded settings, OK at once stores them unchanged.
    f.prefs = loaded;
    // Replaces the first window, so w must not be used from here on.
    wndwPrefs& again = f.open();
    again.btnOK_Action(again.btnOK);
    EXPECT_EQ(f.prefs.prefs_distributeEvenly, 2);
    EXPECT_EQ(f.prefs.prefs_importfinetune, 2);
    EXPECT_TRUE(f.prefs.prefs_alwaysimportnewloopsfromwav);
    EXPECT_FALSE(f.prefs.prefs_usenotenumbersnotnames);
}

TEST(PrefsWindow, OkWithAnotherMiddleCRebuildsTheNoteNamesAndOnlyThen)
{
    PrefsFixture f;
    // The table belongs to the class, not to the fixture, and other tests may have changed it.
    // True makes note 60 read as c4.
    RootkeyNameConv::FillNoteListAtStart(true);
    wndwPrefs& w = f.open();
    // Row 1 is "C3 = 60", so OK must turn the setting off and rebuild the table for both
    // directions of lookup.
    w.popMenuC360OrC460->setCurrentIndex(1);
    w.btnOK_Action(w.btnOK);
    EXPECT_FALSE(f.prefs.boolC4isSixty);
    EXPECT_EQ(RootkeyNameConv::NoteNr2NoteName(60), QStringLiteral("c3"));
    EXPECT_EQ(RootkeyNameConv::NoteName2NoteNr(QStringLiteral("c3")), 60);
    // Checks the raw text in the store: false is kept as "0".
    EXPECT_EQ(f.store.LoadKeyUserDefaults(QStringLiteral("C4IS60ROL")), QStringLiteral("0"));

    // The same row again rebuilds nothing: a table built by hand stays.
    RootkeyNameConv::FillNoteListAtStart(true);
    // The settings still say C3 = 60 while the table now says c4. Had OK rebuilt it regardless of
    // a change, note 60 would read c3 below.
    wndwPrefs& same = f.open();
    EXPECT_EQ(same.popMenuC360OrC460->currentIndex(), 1);
    same.btnOK_Action(same.btnOK);
    EXPECT_EQ(RootkeyNameConv::NoteNr2NoteName(60), QStringLiteral("c4"));

    wndwPrefs& back = f.open();
    back.popMenuC360OrC460->setCurrentIndex(0);
    back.btnOK_Action(back.btnOK);
    EXPECT_TRUE(f.prefs.boolC4isSixty);
    EXPECT_EQ(RootkeyNameConv::NoteNr2NoteName(60), QStringLiteral("c4"));
}

TEST(PrefsWindow, ImplicitInstanceKeepsTheChangesOfTheOpenWindow)
{
    Preferences prefs;
    ImplicitInstance<wndwPrefs> slot;
    // Empty callbacks are enough here, because OK is not pressed.
    auto make = [&prefs] { return new wndwPrefs(wndwPrefs::Owner{&prefs, {}, {}}); };
    wndwPrefs* first = slot.get(make);
    first->show();
    first->chkSortFilesBeforeSave->setChecked(true);
    // While the window is open, the slot must return the same object and not call make again, or
    // the unsaved tick would be lost.
    EXPECT_EQ(slot.get(make), first);
    EXPECT_TRUE(first->chkSortFilesBeforeSave->isChecked());
    first->close();
    // Deletion put off by closing waits for an event loop, which this test does not run. Sending
    // those events here removes the closed window before the slot is asked again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The tick was never confirmed with OK, so the settings still hold false and the new window
    // shows the box clear.
    EXPECT_FALSE(slot.get(make)->chkSortFilesBeforeSave->isChecked()) << "a new window reads the settings again";
}
