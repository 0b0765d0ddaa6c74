// The extended-parameter editor as the zone page's button and the Edit menu
// open it: which texts it shows, that the command waits, and the Unify mode.
#include "ScriptedWindowFixture.h"

#include "app/App.h"
#include "settings/PreferencesStore.h"
#include "ui/main/MenuBar1.h"
#include "ui/tools/wndwErgebnis.h"
#include "ui/tools/wndwExtraParameter.h"

#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drives the window over one prepared instrument. The editor is expected to block its caller in a
// nested event loop, so a test can look at it only from a callback queued before the launch;
// launch() wraps that pattern.
class ExtendedParamsLaunch : public ScriptedWindowFixture {
protected:
    void SetUp() override
    {
        ScriptedWindowFixture::SetUp();
        Instrument& ins = win->instrument;
        // Appended to a group the base fixture must already have set up, since both index 0 and
        // index 1 are written next.
        ins.mapGroups.push_back(Instrument::defaultGroup());
        ins.mapGroups[0].ExtendedParameters = QStringLiteral(" loop_mode=one_shot");
        ins.mapGroups[1].ExtendedParameters = QStringLiteral("trigger=attack");
        ins.GlobalAdditionals = QStringLiteral("ampeg_release=1\r\nvolume=-3");
        // The order matters. A lookup that ignored the group would stop at "other=1", one that
        // ignored the selection at "unselected=1"; the right one skips both and takes "first=1"
        // ahead of "second=1".
        zone(1, true, QStringLiteral("other=1"));
        zone(0, false, QStringLiteral("unselected=1"));
        zone(0, true, QStringLiteral("first=1"));
        zone(0, true, QStringLiteral("second=1"));
        ins.SelectedGroup = 0;
    }

    void zone(qint64 group, bool selected, const QString& text)
    {
        mp_Zones z;
        z.GroupNumber = group;
        z.Selected = selected;
        z.ExtendedParameters = text;
        win->instrument.ZoneSamples.push_back(z);
    }

    // The false defaults double as the result for a launch that brought up no editor, because the
    // callback then returns before filling anything in.
    struct Seen {
        bool open = false;
        bool modal = false;
        bool zoneEditable = false; // its area and its ">>>"
        QString zone, group, other;
    };
    // Runs the launch; once the editor is up, records its areas and presses Cancel.
    Seen launch(const std::function<void()>& start)
    {
        Seen seen;
        bool returned = false;
        // Queued before start(), so it runs inside the editor's own event loop while returned is
        // still false. If start() came back without waiting, processEvents() below would run it
        // with returned true, and open would stay false even for a visible window.
        QTimer::singleShot(0, win.get(), [this, &seen, &returned] {
            wndwExtraParameter* e = win->extraParameterWindow.existing();
            if (!e)
                return;
            seen.open = e->isVisible() && !returned; // seen while the launch still waits
            seen.modal = e->isModal() || e->windowModality() != Qt::NonModal;
            seen.zone = e->EditField1->toPlainText();
            seen.zoneEditable = e->EditField1->isEnabled() && e->PushButton1->isEnabled();
            seen.group = e->EditField2->toPlainText();
            seen.other = e->EditField3->toPlainText();
            // Ends the editor's wait; without a click here a modal launch would not return and the
            // test would hang.
            e->btnESC->click();
        });
        start();
        returned = true;
        QCoreApplication::processEvents(); // a launch that showed nothing leaves the check pending
        return seen;
    }
    // Flattens the stored texts in a fixed order, zones, groups, then the instrument, so one list
    // comparison reveals a write to any of them.
    QStringList texts() const
    {
        QStringList r;
        for (const mp_Zones& z : win->instrument.ZoneSamples)
            r << z.ExtendedParameters;
        for (const mp_Groups& g : win->instrument.mapGroups)
            r << g.ExtendedParameters;
        return r << win->instrument.GlobalAdditionals;
    }
};

} // namespace

TEST_F(ExtendedParamsLaunch, ShowsTheActiveZoneTheShownGroupAndTheInstrumentAndWaits)
{
    const QStringList before = texts();
    const Seen seen = launch([this] { win->BevelButton3_Action(win->BevelButton3); });
    ASSERT_TRUE(seen.open) << "the command returned before the editor had closed";
    EXPECT_TRUE(seen.modal);
    // The first selected zone of the shown group, not the one of another group.
    EXPECT_EQ(seen.zone, QStringLiteral("first=1"));
    EXPECT_TRUE(seen.zoneEditable);
    EXPECT_EQ(seen.group, QStringLiteral(" loop_mode=one_shot")) << "texts go in as stored";
    // Stored with \r\n, but the text area hands back \n. The comparison of texts() below therefore
    // also proves that Cancel didn't write the converted line ends back.
    EXPECT_EQ(seen.other, QStringLiteral("ampeg_release=1\nvolume=-3"));
    // The test body runs in no event loop of its own, so a pending deferred deletion has to be
    // delivered explicitly before existing() can be expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(win->extraParameterWindow.existing(), nullptr);
    EXPECT_EQ(texts(), before) << "Cancel stores nothing";
}

TEST_F(ExtendedParamsLaunch, ASelectionInAnotherGroupLeavesTheZoneAreaEmpty)
{
    win->instrument.SelectedGroup = 1;
    for (mp_Zones& z : win->instrument.ZoneSamples)
        z.Selected = z.GroupNumber == 0;
    // Brings the item's state up to date with the changed selection; trigger() does nothing on a
    // disabled action.
    MenuBar1::instance()->enableMenuItems();
    QAction* item = MenuBar1::instance()->item(QStringLiteral("EditEditextendedparameters"));
    ASSERT_TRUE(item->isEnabled());
    const Seen seen = launch([item] { item->trigger(); });
    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.zone, QString());
    EXPECT_FALSE(seen.zoneEditable) << "no zone of the shown group is selected to take a text";
    EXPECT_EQ(seen.group, QStringLiteral("trigger=attack"));
    EXPECT_EQ(seen.other, QStringLiteral("ampeg_release=1\nvolume=-3"));
}

TEST_F(ExtendedParamsLaunch, TheUnifyModeOpensNoEditor)
{
    app.prefs.prefs_unifyplugingurumode = true;
    const QStringList before = texts();
    const Seen seen = launch([this] { win->ActionExtendedParams(); });
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(win->extraParameterWindow.existing(), nullptr);
    EXPECT_EQ(texts(), before);
}

// What "OK!" stores shows in an open SFZ preview at once, as a field edit does.
TEST_F(ExtendedParamsLaunch, AnOpenPreviewShowsWhatOkStored)
{
    // Replaces the preview's text with the group text and the instrument text joined by "|", so
    // the expected strings stay short and both edits are visible in one line.
    win->sfzTextSource = [this] {
        const Instrument& ins = win->instrument;
        return ins.mapGroups[0].ExtendedParameters + u'|' + ins.GlobalAdditionals;
    };
    win->_mnuFilePreViewSFZEXport_Action();
    wndwErgebnis* preview = win->sfzPreviewWindow.existing();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->EditField1->toPlainText().startsWith(QStringLiteral(" loop_mode=one_shot|")));
    QTimer::singleShot(0, win.get(), [this] {
        wndwExtraParameter* e = win->extraParameterWindow.existing();
        ASSERT_NE(e, nullptr);
        e->EditField2->setPlainText(QStringLiteral("cutoff=1200"));
        e->EditField3->setPlainText(QStringLiteral("amp_veltrack=50"));
        e->btnOKExtraParam->click();
    });
    // Returns once the queued callback has pressed OK. The preview is read straight afterwards
    // with no events processed in between, so an update that was merely queued would fail the
    // test.
    win->ActionExtendedParams();
    const QString shown = preview->EditField1->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("cutoff=1200|")) && shown.endsWith(QStringLiteral("amp_veltrack=50")))
        << shown.toStdString();
}
