// The menu commands and the zone page button that open the tool windows.
#include "ScriptedWindowFixture.h"

#include "ui/main/MenuBar1.h"
#include "ui/tools/wndwReArrangeVeloSplits.h"
#include "ui/tools/wndwReadFileHeader.h"
#include "ui/tools/wndwRenameCurrentFilenames.h"
#include "ui/tools/wndwRootKey2WAV.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens the tool windows through the menu items and through the button on the zone page, then
// checks that the right window shows, how it is modal, that the preview was stopped once and that
// the window object is gone after closing. Some commands return with their window still open, so
// the test looks at it directly. Others stay inside trigger() until the window closes, so a timer
// set up beforehand has to inspect and close it from the nested event loop. Deferred deletes are
// flushed by hand, because no event loop runs between the steps of a test.
class ToolsWindows : public ScriptedWindowFixture {
protected:
    void SetUp() override
    {
        ScriptedWindowFixture::SetUp();
        mp_Zones z;
        // The upper bound 90 comes back below: cell(0, OldHigh) of the velocity split window must
        // read "90", which shows that the window was filled from this zone.
        z.VeloLow = 0;
        z.VeloHigh = 90;
        z.GroupNumber = 0;
        win->instrument.ZoneSamples.push_back(z);
    }

    QAction* item(const char* name) const { return MenuBar1::instance()->item(QLatin1String(name)); }
};

} // namespace

TEST_F(ToolsWindows, RearrangeVelocitySplitsOpensOneWindowModalToTheMainWindow)
{
    // The enabled states are worked out again after SetUp added the zone. A disabled QAction
    // ignores trigger(), so the assertion that follows keeps a greyed entry from looking like a
    // window that failed to open.
    MenuBar1::instance()->enableMenuItems();
    ASSERT_TRUE(item("ToolsRearrangevelocitysplits")->isEnabled());
    item("ToolsRearrangevelocitysplits")->trigger();
    wndwReArrangeVeloSplits* w = win->veloSplitsWindow.existing();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    EXPECT_EQ(w->parentWidget(), win.get());
    EXPECT_EQ(preview.stops, 1);
    EXPECT_EQ(w->cell(0, wndwReArrangeVeloSplits::OldHigh), QStringLiteral("90"));
    // A second call while the window is open must give the same object back and must not stop the
    // preview again, so the count stays at 1.
    win->_ToolsRearrangevelocitysplits_Action();
    EXPECT_EQ(win->veloSplitsWindow.existing(), w);
    EXPECT_EQ(preview.stops, 1);
    w->PushButton2->click();
    // Closing only posts the deletion. Naming the DeferredDelete type carries it out here; without
    // this line existing() would still return the closed window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(win->veloSplitsWindow.existing(), nullptr);
}

TEST_F(ToolsWindows, ReadHeadersWaitsFromTheMenuAndNotFromTheLoadButton)
{
    MenuBar1::instance()->enableMenuItems();
    ASSERT_TRUE(item("ToolsUpdateloopinfofromwavheader")->isEnabled());
    // Set before the trigger, because the label is read while the window is open: with 2 the box
    // must say "FineTune (INST)".
    app.prefs.prefs_importfinetune = 2;
    bool seenOpen = false;
    // Queued before trigger(), which does not return while the window is open, so this runs in the
    // window's own event loop. The click is what ends the wait. If no window exists, the null
    // check leaves seenOpen false and the expectation below fails.
    QTimer::singleShot(0, win.get(), [&] {
        wndwReadFileHeader* w = win->readHeaderWindow.existing();
        seenOpen = w && w->isVisible() && w->chkbTune->text() == QStringLiteral("FineTune (INST)");
        if (w)
            w->btncurrentzone1->click();
    });
    item("ToolsUpdateloopinfofromwavheader")->trigger(); // returns when the window has closed
    EXPECT_TRUE(seenOpen);
    EXPECT_EQ(preview.stops, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(win->readHeaderWindow.existing(), nullptr);

    // The same window by its other route: the button's action returns at once, so the window is
    // inspected here without a timer and is modal to its parent window only.
    ASSERT_TRUE(win->BevelButton2->isEnabled());
    win->BevelButton2_Action(win->BevelButton2);
    wndwReadFileHeader* w = win->readHeaderWindow.existing();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    w->close();
}

TEST_F(ToolsWindows, WriteRootKeysOpensWithoutWaiting)
{
    MenuBar1::instance()->enableMenuItems();
    ASSERT_TRUE(item("ToolsUpdaterootkeyinwavheader")->isEnabled());
    item("ToolsUpdaterootkeyinwavheader")->trigger();
    wndwRootKey2WAV* w = win->rootKeyWindow.existing();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    EXPECT_EQ(preview.stops, 1);
    w->PushButton2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(win->rootKeyWindow.existing(), nullptr);
}

TEST_F(ToolsWindows, RenameWaitsUntilItsWindowHasClosed)
{
    MenuBar1::instance()->enableMenuItems();
    ASSERT_TRUE(item("ToolsReplacetextinfilenamesonlyinternal")->isEnabled());
    bool seenOpen = false;
    QTimer::singleShot(0, win.get(), [&] {
        wndwRenameCurrentFilenames* w = win->renameWindow.existing();
        // isModal() is true for window and application modality alike; what matters here is that
        // the window blocks, not which kind it is.
        seenOpen = w && w->isVisible() && w->isModal();
        if (w)
            w->PushButton2->click();
    });
    item("ToolsReplacetextinfilenamesonlyinternal")->trigger(); // returns when the window has closed
    EXPECT_TRUE(seenOpen);
    EXPECT_EQ(preview.stops, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(win->renameWindow.existing(), nullptr);
}

// Every menu entry that opens a window, chosen as the user chooses it (through
// its menu item): the window of its row appears. The entries that wait for
// their window are answered by closing it as soon as it shows.
TEST_F(ToolsWindows, EveryWindowEntryOfTheMenusOpensItsWindow)
{
    // A second group, shown and holding the zone: "Delete group" must go
    // through its dialog.
    win->instrument.mapGroups.push_back(win->instrument.mapGroups.front());
    win->instrument.ZoneSamples.front().GroupNumber = 1;
    win->instrument.SelectedGroup = 1;
    win->CheckGroupsUndPasseFelderAn();
    // A server that refuses at once: the update check ends quickly.
    app.prefs.prefs_updateserver = QStringLiteral("https://127.0.0.1:1");

    // The second column is compared with the name in the window's meta object, so a row needs no
    // header of its class. That name is the window's own only if its class carries Q_OBJECT;
    // otherwise the base's name is reported and the row fails.
    const struct {
        const char* item;
        const char* window;
    } rows[] = {
        {"EditNewZoneSample", "wndwNewZone"},
        {"EditNewGroup", "wndwNewGroup"},
        {"EditDeleteGroup", "wndwDeleteGroup"},
        {"EditEditextendedparameters", "wndwExtraParameter"},
        {"EditSetoverwriteglobalfolderforallzones", "wndwSetSampleFilePath"},
        {"ToolsMovezonestonewgroup", "wndwMoveSampleToNewGroup"},
        {"ToolsKeyshiftzones", "wndwTransposeAllSamplesInGroup"},
        {"ToolsTuneFinetunezones", "wndwTuneAllSamplesInGroup"},
        {"ToolsRearrangevelocitysplits", "wndwReArrangeVeloSplits"},
        {"ToolsUpdateloopinfofromwavheader", "wndwReadFileHeader"},
        {"ToolsRemovestartendloopinformation", "wndwRemoveLoopInfo"},
        {"ToolsActivateoneshotconstantpitchforallzones", "OneShotConstantPitch"},
        {"ToolsReplacetextinfilenamesonlyinternal", "wndwRenameCurrentFilenames"},
        {"ToolsUpdaterootkeyinwavheader", "wndwRootKey2WAV"},
        {"mnuToolsPreferencesSettings", "wndwPrefs"},
        {"mnuFilePreViewSFZEXport", "wndwErgebnis"},
        {"HelpAbout", "wndwAboutBox"},
        {"HelpCheckforupdates", "wndwUpdateMe"},
    };
    // Hidden top-level widgets are in the list too, so visibility is checked along with the class
    // name. Null means that no such window is showing.
    auto visibleWindowOf = [](const char* className) -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qstrcmp(w->metaObject()->className(), className) == 0)
                return w;
        return nullptr;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        // Repeated for each row, since the command before may have changed what is enabled. A
        // failed assertion below ends the whole test, and the trace names the row it stopped at.
        MenuBar1::instance()->enableMenuItems();
        QAction* entry = item(row.item);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled());

        // Closes the window of a waiting entry once it shows.
        bool seen = false;
        QTimer poll;
        // Repeats every 5 ms instead of firing once, because the window may not be up yet at the
        // first tick. The timer lives for one row only, so its references to row and seen stay
        // valid.
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // A modal window of another class is left open and polling goes on, so only the
            // expected window counts as seen.
            if (modal && qstrcmp(modal->metaObject()->className(), row.window) == 0 && modal->isVisible()) {
                seen = true;
                poll.stop();
                modal->close();
            }
        });
        poll.start();
        // For a waiting entry this returns after the timer has closed the window. For the others
        // it returns with the window still open, and the search below finds and closes it.
        entry->trigger();
        poll.stop();
        if (QWidget* shown = visibleWindowOf(row.window)) {
            seen = true;
            shown->close();
        }
        EXPECT_TRUE(seen) << "no " << row.window;
        // The closed window is destroyed before the next row starts, so no row meets a leftover of
        // the one before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Five files moved away and back while the status line still counts them
// missing: whichever tool then runs and ends, the line counts them afresh.
TEST_F(ToolsWindows, EveryToolThatEndsLeavesAFreshMissingCount)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("away"));
    // The zone from SetUp names no sample file. Dropping it leaves exactly the five zones made
    // below, which the "5 missing file(s)" check relies on.
    win->instrument.ZoneSamples.clear();
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("s%1.wav").arg(i);
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        mp_Zones z;
        // Each zone covers a single key, from 40 for i = 0 up to 44 for i = 4, with its root on
        // that key.
        z.KeyLow = z.KeyHigh = z.RootKey = 40 + i;
        z.pathtosample = dir.path() + u'/';
        z.Samplename = name;
        win->instrument.ZoneSamples.push_back(z);
    }
    // A failed assertion in here leaves only the lambda, which must therefore return void; the
    // failure is still recorded against the test.
    const auto moveAll = [&](const QString& from, const QString& to) {
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("s%1.wav").arg(i);
            ASSERT_TRUE(QFile::rename(QDir(from).filePath(name), QDir(to).filePath(name)));
        }
    };
    const char* const tools[] = {
        "ToolsUpdaterootkeyinwavheader",       "ToolsUpdateloopinfofromwavheader",
        "ToolsKeyshiftzones",                  "ToolsRemovestartendloopinformation",
        "ToolsActivateoneshotconstantpitchforallzones", "EditNewZoneSample",
    };
    for (const char* tool : tools) {
        SCOPED_TRACE(tool);
        moveAll(dir.path(), dir.filePath("away"));
        win->sampleFilesChanged();
        win->Statuszeile(QString());
        ASSERT_TRUE(win->txtStatusZeile->text().endsWith("5 missing file(s)"));
        // The files come back without a call to sampleFilesChanged(), so the line goes on showing
        // the old count until the tool's end renews it.
        moveAll(dir.filePath("away"), dir.path());

        // The tool's window opens, waiting or not, and is closed.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Whichever modal window appears is closed, as this table holds no class names.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                poll.stop();
                modal->close();
            }
        });
        poll.start();
        MenuBar1::instance()->enableMenuItems();
        item(tool)->trigger();
        poll.stop();
        // Tools that did not wait still have their window open. The main window itself and windows
        // with another parent are left alone.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != win.get() && w->isVisible() && w->parentWidget() == win.get())
                w->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Counted on a thread: shown once the count is in.
        QElapsedTimer waited;
        waited.start();
        // qWait() keeps the event loop running so the thread's result can arrive. The wait ends as
        // soon as the word is gone, or after five seconds, when the expectation fails with the
        // text shown.
        while (win->txtStatusZeile->text().contains("missing") && waited.elapsed() < 5000)
            QTest::qWait(5);
        EXPECT_FALSE(win->txtStatusZeile->text().contains("missing")) << qPrintable(win->txtStatusZeile->text());
    }
}
