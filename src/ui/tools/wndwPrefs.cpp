/*
 * Builds a fixed-size settings dialog, fills it from a Preferences object and keeps its boxes
 * consistent with one another until OK stores them. The controls must all exist before Event_Open
 * fills them, since setting a box already runs its reaction, and reactions touch other controls.
 * Reactions hang on the toggled signal, so a change made by code spreads just like a click, and
 * CheckTheButtons can re-enter itself through the boxes it sets. The controls hold the only
 * working copy; btnOK_Action reads them back, then calls the owner's two callbacks and closes.
 */
#include "ui/tools/wndwPrefs.h"

#include "app/App.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

#include <array>

namespace {

// The control rectangles are fixed numbers laid out for this size: a 20 pixel margin, 734 pixels
// of content and another 20 make 774. Changing the size means moving the controls by hand.
constexpr int kWidth = 774;
constexpr int kHeight = 471;
// The group box's children are placed in window coordinates by the form.
constexpr QPoint kGroupOrigin(20, 20);

// Row r of the key-range popup stands for the setting value kKeyRangeValues[r].
constexpr std::array<qint64, 7> kKeyRangeValues = {3, 0, 5, 1, 6, 2, 4};

// Sets a box's value and lock in that order, so that its reaction sees the
// lock it had before.
void force(QCheckBox* box)
{
    // A box that is already checked emits no toggled here, and this function never unchecks one.
    // That is what ends the recursion when a reaction leads back into CheckTheButtons.
    box->setChecked(true);
    box->setEnabled(false);
}

} // namespace

// Turns a popup row into the value to store, for example row 2 into 5 and row 6 into 4. A row
// outside the table, such as the -1 a combo box reports when nothing is chosen, gives 0.
qint64 wndwPrefs::keyRangeValueOfRow(int row)
{
    if (row < 0 || row >= int(kKeyRangeValues.size()))
        return 0;
    return kKeyRangeValues[size_t(row)];
}

// Searches the same table backwards, so the two directions cannot drift apart: 5 is found at row
// 2, 1 at row 3.
int wndwPrefs::keyRangeRowOfValue(qint64 value)
{
    // The table does contain 0, at row 1, so without this check 0 would be reported as a row.
    // Event_Open relies on -1 to show the key-range box as unchecked.
    if (value < 1 || value > 6)
        return -1;
    for (size_t row = 0; row < kKeyRangeValues.size(); ++row)
        if (kKeyRangeValues[row] == value)
            return int(row);
    // Not reached while the table holds each value from 1 to 6; it covers a table that has lost
    // one of them.
    return -1;
}

wndwPrefs::wndwPrefs(Owner owner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_owner(std::move(owner))
{
    // The order matters: the controls are created as null pointers in the class and Event_Open
    // uses them without a test, so it has to come last. The size is set before the window is
    // centred.
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwPrefs::Layout()
{
    setObjectName(QStringLiteral("wndwPrefs"));
    setWindowTitle(QStringLiteral("Preferences / Settings"));
    setFixedSize(kWidth, kHeight);
}

void wndwPrefs::CreateControls()
{
    _CreateControls0();
}

void wndwPrefs::_CreateControls0()
{
    // Creates a check box with its starting value. Rectangles are given in window coordinates for
    // both kinds of parent, so the calls can be compared with one another directly.
    auto check = [this](QWidget* parent, const char* name, QRect rect, const char* caption, bool checked) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
        box->setObjectName(QLatin1String(name));
        ToolWindow::setFont(box, 12);
        // Set before react connects the box, so the starting value runs no handler.
        // chkReadFineTune, for one, starts checked while the popup that its handler uses is still
        // null.
        box->setChecked(checked);
        // A child's geometry is relative to its parent. For a box in the group, (40, 152) becomes
        // (20, 132); width and height stay the same.
        if (parent != this)
            rect.translate(-kGroupOrigin);
        box->setGeometry(rect);
        return box;
    };
    auto separator = [this](const char* name, QRect rect) {
        auto* line = new QFrame(this);
        line->setObjectName(QLatin1String(name));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(rect);
        return line;
    };
    // Popups get no handler at all. Their row is read when OK is pressed, and code elsewhere only
    // locks or unlocks them.
    auto popup = [this](const char* name, QRect rect, const QStringList& rows, int row) {
        auto* menu = new QComboBox(this);
        menu->setObjectName(QLatin1String(name));
        menu->addItems(rows);
        menu->setCurrentIndex(row);
        menu->setGeometry(rect);
        return menu;
    };
    // A box's reaction runs on every change of its value, the program's too.
    auto react = [this](QCheckBox* box, void (wndwPrefs::*handler)(QCheckBox*)) {
        // Uses toggled and not clicked, because Event_Open and force change boxes by code and the
        // dependent boxes have to follow then too. Call it after check, never before the starting
        // value is set.
        connect(box, &QCheckBox::toggled, this, [this, box, handler] { (this->*handler)(box); });
    };

    btnOK = new QPushButton(QStringLiteral("OK!"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    ToolWindow::setFont(btnOK, 12);
    // Enter presses this button through QDialog's key handling, which keyPressEvent below still
    // passes on to.
    btnOK->setDefault(true);
    btnOK->setGeometry(685, 427, 69, 24);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Action(btnOK); });

    chkenablemouse = check(this, "chkenablemouse", {20, 228, 337, 22},
                           "GUI: Enable mouse editing of velocity and key zones", true);
    react(chkenablemouse, &wndwPrefs::chkenablemouse_Action);
    Separator1 = separator("Separator1", {20, 213, 734, 6});
    Separator2 = separator("Separator2", {20, 375, 734, 6});
    Separator4 = separator("Separator4", {20, 296, 734, 6});
    chkReadFineTune = check(this, "chkReadFineTune", {20, 311, 187, 22}, "WAV import: read FineTune", true);
    react(chkReadFineTune, &wndwPrefs::chkReadFineTune_Action);
    popMenuFineTuneSMPLorINST =
        popup("popMenuFineTuneSMPLorINST", {218, 312, 233, 22},
              {QStringLiteral("SMPL - MIDI Pitch Fraction"), QStringLiteral("INST - Fine Tune")}, 0);
    chkReadLoopInfo = check(this, "chkReadLoopInfo", {20, 343, 365, 22},
                            "WAV import: always read sample / loop start / end info", true);
    react(chkReadLoopInfo, &wndwPrefs::chkReadLoopInfo_Action);
    chkdistributeEvenly =
        check(this, "chkdistributeEvenly", {20, 260, 187, 22}, "Key ranges around root key", false);
    react(chkdistributeEvenly, &wndwPrefs::chkdistributeEvenly_Action);
    chkWriteSMPLINSTBeforeDATA = check(this, "chkWriteSMPLINSTBeforeDATA", {397, 343, 357, 22},
                                       "WAV optimize: move SMPL/INST before DATA", false);
    react(chkWriteSMPLINSTBeforeDATA, &wndwPrefs::chkWriteSMPLINSTBeforeDATA_Action);
    // The captions must stay in step with kKeyRangeValues: the row number is the only link between
    // them. "evenly" is row 3 and so stands for the value 1. Inserting or moving a caption without
    // the same change in the table would store a different setting than the one shown.
    popMenuKeyRangeOption = popup("popMenuKeyRangeOption", {218, 262, 233, 22},
                                  {QStringLiteral("only upwards"), QStringLiteral("more upwards (default setting)"),
                                   QStringLiteral("slightly upwards"), QStringLiteral("evenly"),
                                   QStringLiteral("slightly downwards"), QStringLiteral("more downwards"),
                                   QStringLiteral("only downwards")},
                                  1);

    GroupBox1 = new QGroupBox(QStringLiteral("SFZ export"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(QRect(kGroupOrigin, QSize(734, 174)));
    chkAlwysIgnoreKey = check(GroupBox1, "chkAlwysIgnoreKey", {40, 152, 337, 20},
                              "Suppress key= and use pitch_keycenter= instead", false);
    react(chkAlwysIgnoreKey, &wndwPrefs::chkAlwysIgnoreKey_Action);
    chkAlwysWritePitchKeycenter =
        check(GroupBox1, "chkAlwysWritePitchKeycenter", {40, 120, 337, 20}, "Always write pitch_keycenter", false);
    react(chkAlwysWritePitchKeycenter, &wndwPrefs::chkAlwysWritePitchKeycenter_Action);
    chkAlwysWriteHiLoKey =
        check(GroupBox1, "chkAlwysWriteHiLoKey", {40, 88, 337, 20}, "Always write hikey/lokey", false);
    react(chkAlwysWriteHiLoKey, &wndwPrefs::chkAlwysWriteHiLoKey_Action);
    chkNoteNumbersNotNames =
        check(GroupBox1, "chkNoteNumbersNotNames", {40, 56, 337, 20}, "Use note numbers, not names", false);
    react(chkNoteNumbersNotNames, &wndwPrefs::chkNoteNumbersNotNames_Action);
    // This box, like chkEliminateExtParams and chkSortFilesBeforeSave below, has no reaction
    // because no other control depends on it. Its value is simply read on OK.
    chkDeleteLoopInfo = check(GroupBox1, "chkDeleteLoopInfo", {397, 56, 337, 20},
                              "Ignore sample / loop start / end info", false);
    chkEliminateExtParams =
        check(GroupBox1, "chkEliminateExtParams", {397, 88, 337, 20}, "Ignore extended parameters", false);
    chkSortFilesBeforeSave = check(GroupBox1, "chkSortFilesBeforeSave", {397, 120, 337, 20},
                                   "Sort zones by pitch and velocity before export", false);
    chkPluginGuruMode = check(GroupBox1, "chkPluginGuruMode", {397, 152, 337, 20},
                              "PlugInGuru Unify format (experimental)", false);
    react(chkPluginGuruMode, &wndwPrefs::chkPluginGuruMode_Action);

    chkNoWarningFileNew = check(this, "chkNoWarningFileNew", {397, 228, 357, 22},
                                "GUI: No prompt when selecting File > New SFZ", false);
    react(chkNoWarningFileNew, &wndwPrefs::chkNoWarningFileNew_Action);
    chkAlwaysUpdateFromFile = check(this, "chkAlwaysUpdateFromFile", {20, 393, 734, 22},
                                    "When opening SFZ files, always check the WAV files and update existing "
                                    "entries in the SFZ file (end, loop_start, loop_end)",
                                    false);
    // The whole line fits the window's width only a size smaller.
    ToolWindow::setFont(chkAlwaysUpdateFromFile, 11);
    chkAlwaysUpdateFromFile->setToolTip(QStringLiteral(
        "When this option is enabled, the SFZ file is first read and checked to determine which options (end, "
        "loop_start, loop_end) are used in it. If WAV files are present in the corresponding folder, this option "
        "compares the values of the options used with the individual WAV files and updates the values from the "
        "WAV files. As soon as you save the SFZ file afterward, the values are also updated in the SFZ file "
        "itself."));
    react(chkAlwaysUpdateFromFile, &wndwPrefs::chkAlwaysUpdateFromFile_Action);
    chkAlwaysUpdateLoopFromFile = check(this, "chkAlwaysUpdateLoopFromFile", {20, 428, 653, 22},
                                        "When opening SFZ files, always read sample / loop start / end info", false);
    chkAlwaysUpdateLoopFromFile->setToolTip(QStringLiteral(
        "When this option is enabled, the SFZ file is loaded first. If WAV files are present in the corresponding "
        "folder, this option ensures that the loop point values are always re-read from the WAV files, thereby "
        "automatically replacing the values stored in the SFZ file. The old values in the SFZ file are therefore "
        "always overwritten with the new values, provided that loop points exist in the WAV files. As soon as you "
        "save the SFZ file afterward, the values are also updated in the SFZ file itself."));
    react(chkAlwaysUpdateLoopFromFile, &wndwPrefs::chkAlwaysUpdateLoopFromFile_Action);
    // Row 0 means boolC4isSixty is true and row 1 means it is false; Event_Open and btnOK_Action
    // both rely on this order.
    popMenuC360OrC460 = popup("popMenuC360OrC460", {521, 312, 233, 22},
                              {QStringLiteral("C4 = 60"), QStringLiteral("C3 = 60")}, 0);

    // Focus order: the window's controls by their tab index, the group box's
    // eight boxes at its place, up the left column and down the right one.
    QWidget* const order[] = {
        btnOK,
        chkenablemouse,
        chkReadFineTune,
        popMenuFineTuneSMPLorINST,
        chkReadLoopInfo,
        chkdistributeEvenly,
        chkWriteSMPLINSTBeforeDATA,
        popMenuKeyRangeOption,
        chkAlwysIgnoreKey,
        chkAlwysWritePitchKeycenter,
        chkAlwysWriteHiLoKey,
        chkNoteNumbersNotNames,
        chkDeleteLoopInfo,
        chkEliminateExtParams,
        chkSortFilesBeforeSave,
        chkPluginGuruMode,
        chkNoWarningFileNew,
        chkAlwaysUpdateFromFile,
        chkAlwaysUpdateLoopFromFile,
        popMenuC360OrC460,
    };
    // Starts at 1 because each step links a control to the one before it; the 20 entries give 19
    // links. It has to run after the last control is created.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void wndwPrefs::keyPressEvent(QKeyEvent* event)
{
    // The window has no cancel button: Escape does not close it.
    if (event->key() == Qt::Key_Escape) {
        // Returning without the base class call is what keeps the window open, since QDialog
        // answers Escape by rejecting the dialog.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- opening ----

void wndwPrefs::Event_Open()
{
    App::keepBelowMenuBar(this);
    // Without settings the controls keep the values they were created with, and no dependency pass
    // runs.
    if (!m_owner.prefs)
        return;
    const Preferences& p = *m_owner.prefs;
    // Each setChecked that changes a value runs that box's reaction at once, in the middle of this
    // list. The order is therefore part of the result: a box that another one implies is set
    // before it, so that a stored false cannot undo the implied check.
    chkNoteNumbersNotNames->setChecked(p.prefs_usenotenumbersnotnames);
    chkAlwysWriteHiLoKey->setChecked(p.prefs_writealwayshilokey);
    chkAlwysWritePitchKeycenter->setChecked(p.prefs_alwayswritepitchkeycenter);
    chkAlwysIgnoreKey->setChecked(p.prefs_alwaysignorekeyonexport);
    chkDeleteLoopInfo->setChecked(p.prefs_deleteloopinfos);
    chkenablemouse->setChecked(p.prefs_mouseediting);
    // Must stay ahead of chkAlwaysUpdateLoopFromFile. With false stored here and true there, the
    // later reaction checks and locks this box. In the reverse order it would end unchecked yet
    // locked, and the closing CheckTheButtons would not repair it, as it leaves this box alone
    // while the loop refresh is on.
    chkReadLoopInfo->setChecked(p.prefs_alwaysimportloopinfo);
    chkEliminateExtParams->setChecked(p.prefs_skipextendedparams);
    chkSortFilesBeforeSave->setChecked(p.prefs_alwayssortzones);
    chkPluginGuruMode->setChecked(p.prefs_unifyplugingurumode);
    chkAlwaysUpdateFromFile->setChecked(p.prefs_alwaysupdateloopinfofromwavfiles);
    chkAlwaysUpdateLoopFromFile->setChecked(p.prefs_alwaysimportnewloopsfromwav);
    chkNoWarningFileNew->setChecked(p.prefs_nowarningfilenew);
    // The loop refresh acts only inside the WAV check on open, so its box is
    // locked while that one is off, as the click on it would leave it.
    chkAlwaysUpdateLoopFromFile->setEnabled(chkAlwaysUpdateFromFile->isChecked());

    popMenuC360OrC460->setCurrentIndex(p.boolC4isSixty ? 0 : 1);

    // One stored number feeds two controls. A value from 1 to 6 checks the box and picks the row,
    // for example 6 gives row 4; anything else unchecks the box, shows row 1 and locks the popup.
    const int keyRow = keyRangeRowOfValue(p.prefs_distributeEvenly);
    chkdistributeEvenly->setChecked(keyRow >= 0);
    popMenuKeyRangeOption->setCurrentIndex(keyRow >= 0 ? keyRow : 1);
    popMenuKeyRangeOption->setEnabled(keyRow >= 0);

    chkWriteSMPLINSTBeforeDATA->setChecked(p.boolSchreibeSMPLBeforeDATA);

    // 1 stands for the SMPL row and 2 for the INST row. Any other number shows as off with the
    // first row preselected, and pressing OK in that state stores 0.
    const bool fineTune = p.prefs_importfinetune == 1 || p.prefs_importfinetune == 2;
    chkReadFineTune->setChecked(fineTune);
    popMenuFineTuneSMPLorINST->setCurrentIndex(p.prefs_importfinetune == 2 ? 1 : 0);
    popMenuFineTuneSMPLorINST->setEnabled(fineTune);

    // A last pass over the final values, because boxes whose stored value matched their starting
    // value ran no reaction. It also sets the locks for the combination as a whole.
    CheckTheButtons();
}

// ---- the dependencies ----

void wndwPrefs::CheckTheButtons()
{
    // Each box is read when its step comes: a box that an earlier step (or a
    // nested pass through a box's reaction) set is seen as set.
    if (chkAlwysIgnoreKey->isChecked()) {
        // Checking this box may start a nested pass that also handles the next one. The second
        // call is then harmless, as it only repeats a state already reached.
        force(chkAlwysWritePitchKeycenter);
        force(chkAlwysWriteHiLoKey);
    } else {
        // Unlocking leaves the check mark in place. After chkAlwysIgnoreKey is cleared, the
        // pitch_keycenter box is free but still checked, so it goes on holding the hikey/lokey
        // box; that one comes free only when the pitch_keycenter box is cleared too.
        chkAlwysWritePitchKeycenter->setEnabled(true);
        if (chkAlwysWritePitchKeycenter->isChecked())
            force(chkAlwysWriteHiLoKey);
        else
            chkAlwysWriteHiLoKey->setEnabled(true);
    }

    if (chkPluginGuruMode->isChecked()) {
        force(chkEliminateExtParams);
        // This comes after the step above that evaluates chkAlwysIgnoreKey, yet the boxes it
        // implies are still set: if the box was clear, its reaction runs a nested pass that forces
        // them, and if it was checked, the step above has already done so.
        force(chkAlwysIgnoreKey);
        force(chkNoteNumbersNotNames);
        force(chkReadLoopInfo);
    } else {
        // chkReadLoopInfo can be held by two options, this mode and the loop refresh. It may be
        // unlocked only when neither is on; chkAlwaysUpdateLoopFromFile_Action makes the matching
        // test from the other side.
        if (!chkAlwaysUpdateLoopFromFile->isChecked())
            chkReadLoopInfo->setEnabled(true);
        chkEliminateExtParams->setEnabled(true);
        chkAlwysIgnoreKey->setEnabled(true);
        chkNoteNumbersNotNames->setEnabled(true);
    }
}

// ---- the check-box reactions ----

void wndwPrefs::chkenablemouse_Action(QCheckBox*) {}

void wndwPrefs::chkReadFineTune_Action(QCheckBox*)
{
    // Only the lock changes; the chosen row is kept and is there again when the box is checked
    // once more.
    popMenuFineTuneSMPLorINST->setEnabled(chkReadFineTune->isChecked());
}

void wndwPrefs::chkReadLoopInfo_Action(QCheckBox*) {}

void wndwPrefs::chkdistributeEvenly_Action(QCheckBox*)
{
    popMenuKeyRangeOption->setEnabled(chkdistributeEvenly->isChecked());
}

void wndwPrefs::chkWriteSMPLINSTBeforeDATA_Action(QCheckBox*) {}

void wndwPrefs::chkAlwysIgnoreKey_Action(QCheckBox*)
{
    CheckTheButtons();
}

void wndwPrefs::chkAlwysWritePitchKeycenter_Action(QCheckBox*)
{
    CheckTheButtons();
}

void wndwPrefs::chkAlwysWriteHiLoKey_Action(QCheckBox*)
{
    // Also runs when CheckTheButtons itself checks this box. That nested pass finds nothing left
    // to change for it and returns.
    CheckTheButtons();
}

void wndwPrefs::chkNoteNumbersNotNames_Action(QCheckBox*) {}

void wndwPrefs::chkPluginGuruMode_Action(QCheckBox*)
{
    // Clearing the mode releases the boxes it held but leaves them checked; the values from before
    // it was switched on are not kept anywhere.
    CheckTheButtons();
}

void wndwPrefs::chkNoWarningFileNew_Action(QCheckBox*) {}

void wndwPrefs::chkAlwaysUpdateFromFile_Action(QCheckBox*)
{
    if (chkAlwaysUpdateFromFile->isChecked()) {
        chkAlwaysUpdateLoopFromFile->setEnabled(true);
    } else {
        chkAlwaysUpdateLoopFromFile->setEnabled(false);
        // Clearing the box runs its own reaction, which in turn releases chkReadLoopInfo unless
        // the PlugInGuru mode holds it. If the box was already clear, nothing further happens.
        // Switching the WAV check on again unlocks this box but does not restore its check mark.
        chkAlwaysUpdateLoopFromFile->setChecked(false);
    }
}

void wndwPrefs::chkAlwaysUpdateLoopFromFile_Action(QCheckBox*)
{
    // Checked, it forces chkReadLoopInfo on. Cleared, it gives the box back only if the PlugInGuru
    // mode does not need it, and the box stays checked either way.
    if (chkAlwaysUpdateLoopFromFile->isChecked())
        force(chkReadLoopInfo);
    else if (!chkPluginGuruMode->isChecked())
        chkReadLoopInfo->setEnabled(true);
}

// ---- OK ----

void wndwPrefs::btnOK_Action(QPushButton*)
{
    // Settles the dependencies once more before reading, so that implied options are stored as on.
    // Below, isChecked is read whether or not a box is locked.
    CheckTheButtons();
    // Without settings nothing is copied, but the callbacks and the close below still take place.
    if (m_owner.prefs) {
        Preferences& p = *m_owner.prefs;
        p.prefs_usenotenumbersnotnames = chkNoteNumbersNotNames->isChecked();
        p.prefs_writealwayshilokey = chkAlwysWriteHiLoKey->isChecked();
        p.prefs_mouseediting = chkenablemouse->isChecked();
        p.prefs_deleteloopinfos = chkDeleteLoopInfo->isChecked();
        p.prefs_skipextendedparams = chkEliminateExtParams->isChecked();
        p.prefs_alwaysignorekeyonexport = chkAlwysIgnoreKey->isChecked();
        p.prefs_unifyplugingurumode = chkPluginGuruMode->isChecked();
        p.prefs_alwaysimportloopinfo = chkReadLoopInfo->isChecked();
        p.prefs_alwayswritepitchkeycenter = chkAlwysWritePitchKeycenter->isChecked();
        p.prefs_alwayssortzones = chkSortFilesBeforeSave->isChecked();
        p.prefs_alwaysupdateloopinfofromwavfiles = chkAlwaysUpdateFromFile->isChecked();
        p.prefs_nowarningfilenew = chkNoWarningFileNew->isChecked();
        p.prefs_alwaysimportnewloopsfromwav = chkAlwaysUpdateLoopFromFile->isChecked();

        const int octaveRow = popMenuC360OrC460->currentIndex();
        // Any other index, such as -1 for no choice, leaves the convention unchanged. The note
        // list is refilled only on a real change.
        if (octaveRow == 0 || octaveRow == 1) {
            const bool c4 = octaveRow == 0;
            if (p.boolC4isSixty != c4) {
                // Stored first: the table is built for the new convention.
                p.boolC4isSixty = c4;
                RootkeyNameConv::FillNoteListAtStart(p.boolC4isSixty);
            }
        }

        // An unchecked box stores 0 whatever row the locked popup still shows.
        p.prefs_distributeEvenly =
            chkdistributeEvenly->isChecked() ? keyRangeValueOfRow(popMenuKeyRangeOption->currentIndex()) : 0;
        p.boolSchreibeSMPLBeforeDATA = chkWriteSMPLINSTBeforeDATA->isChecked();
        qint64 fineTune = 0;
        if (chkReadFineTune->isChecked()) {
            const int row = popMenuFineTuneSMPLorINST->currentIndex();
            // The inverse of the mapping in Event_Open: row 0 gives 1, row 1 gives 2, and no row
            // gives 0, the same as an unchecked box.
            fineTune = row == 0 ? 1 : row == 1 ? 2 : 0;
        }
        p.prefs_importfinetune = fineTune;
    }
    // Runs after the settings are filled, so the new values are the ones available to the
    // callback. The test is needed because calling an empty std::function throws.
    if (m_owner.writeRegistry)
        m_owner.writeRegistry();
    if (m_owner.AendereOberflaeche)
        m_owner.AendereOberflaeche();
    close();
}
