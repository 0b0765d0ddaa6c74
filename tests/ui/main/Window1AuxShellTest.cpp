// The auxiliary windows with the real application object behind the main
// window: its settings, its name and version, and its quitting.
#include "app/App.h"
#include "settings/PreferencesStore.h"
#include "ui/main/Window1.h"
#include "ui/main/Window1Factory.h"
#include "ui/tools/wndwAboutBox.h"
#include "ui/tools/wndwErgebnis.h"
#include "ui/tools/wndwGlobalZones.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include "ShellFixture.h"

namespace {

// Starts the real application object on a settings store the test has filled, then follows the
// main window and its auxiliary windows through opening, closing and quitting. Stored entries have
// to be inserted before started() is called, since the tests check what start-up made of them.
// Later changes go through app.prefs or the controls.
class AuxShell : public ShellFixture {
protected:
    Window1* started()
    {
        // Events queued during start-up are handled before the test looks. The cast gives null if
        // there is no main window or it is of another type, so callers assert the result first.
        app.startUp({});
        QCoreApplication::processEvents();
        return dynamic_cast<Window1*>(app.existingMainWindow());
    }
};

} // namespace

TEST_F(AuxShell, CompatibilityModeStoredAtStartHidesItsControlsAtOpening)
{
    store->entries.insert(QStringLiteral("unifyplugingurumode"), QStringLiteral("1"));
    Window1* w = started();
    ASSERT_NE(w, nullptr);
    // isHidden() reports only a widget's own hidden state, so a control on a page not in front
    // does not count as hidden by the mode.
    EXPECT_TRUE(w->BevelButton3->isHidden());
    EXPECT_TRUE(w->edtGroupVoices->isHidden());
    EXPECT_TRUE(w->TrggerByNone->isHidden());
    EXPECT_FALSE(w->edtGroupName->isHidden());

    // The preferences' confirmation applies it again from the setting.
    app.prefs.prefs_unifyplugingurumode = false;
    w->AendereOberflaeche();
    EXPECT_FALSE(w->BevelButton3->isHidden());
    EXPECT_TRUE(w->BevelButton3->isVisible());
}

TEST_F(AuxShell, ModeOffAtOpeningChangesNothing)
{
    Window1* w = started();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->BevelButton3->isHidden());
    EXPECT_FALSE(w->edtGroupVoices->isHidden());
}

TEST_F(AuxShell, AboutShowsTheApplicationsNameAndVersionAndWebAddress)
{
    store->entries.insert(QStringLiteral("productwebsite"), QStringLiteral("https://example.net/"));
    Window1* w = started();
    ASSERT_NE(w, nullptr);
    w->_HelpAbout_Action();
    wndwAboutBox* about = w->aboutWindow.existing();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->StaticText1->text(), QStringLiteral("Zonaris 0.7.0.8"));
    EXPECT_TRUE(about->StaticText2->text().endsWith(QStringLiteral("https://example.net/")));
    about->close();
}

TEST_F(AuxShell, QuittingWithThePreviewOpenMakesNoNewMainWindow)
{
    Window1* w = started();
    ASSERT_NE(w, nullptr);
    w->_mnuFilePreViewSFZEXport_Action();
    // A QPointer turns null when its object is destroyed, so it can be tested after the main
    // window has gone; a plain pointer would dangle.
    QPointer<wndwErgebnis> preview = w->sfzPreviewWindow.existing();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(w->SFZPreviewSichtbar);

    // The returned owner is discarded, which destroys the main window in this statement. The
    // preview's own deletion may still be queued, hence the flush that follows.
    app.releaseMainWindow(); // the main window goes at quit
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(preview);
    EXPECT_EQ(app.existingMainWindow(), nullptr) << "nothing brought a main window back";
}

TEST_F(AuxShell, QuittingWithTheOverviewOpenGoesThroughAndKeepsItsSetting)
{
    Window1* w = started();
    ASSERT_NE(w, nullptr);
    w->show();
    w->DisclosureTriangle1->setValue(true);
    QPointer<wndwGlobalZones> overview = w->globalZones();
    ASSERT_TRUE(overview->isVisible());
    ASSERT_TRUE(app.prefs.prefs_GlobalZonesOverview);

    // What File > Exit and a session's end deliver, inside the event loop as
    // in the program: Qt closes every window and quits only when none of them
    // stays open.
    bool accepted = false;
    // Queued before exec(), so the quit arrives once the loop is running. The flag is captured by
    // reference and outlives the loop.
    QTimer::singleShot(0, &app, [this, &accepted] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(&app, &quit);
        accepted = quit.isAccepted();
    });
    QTimer guard; // a quit that does not happen fails instead of hanging
    guard.setSingleShot(true);
    // Leaving with 1 makes the check for 0 below fail after five seconds.
    QObject::connect(&guard, &QTimer::timeout, &app, [this] { app.exit(1); });
    guard.start(5000);
    EXPECT_EQ(app.exec(), 0);
    EXPECT_TRUE(accepted) << "a refused close would cancel the quit";
    // Destroyed or merely hidden are both fine after the quit. The main window was only closed, so
    // w is still valid in the lines after.
    EXPECT_FALSE(overview && overview->isVisible());
    EXPECT_TRUE(w->DisclosureTriangle1->value());
    EXPECT_TRUE(app.prefs.prefs_GlobalZonesOverview) << "the overview opens again at the next start";
    EXPECT_FALSE(App::quitting());

    // Outside a quit its close box still only clears the disclosure.
    w->show();
    // The disclosure is still on after the quit, so it is switched off first; setting it to true
    // alone would change nothing and not show the overview again.
    w->DisclosureTriangle1->setValue(false);
    w->DisclosureTriangle1->setValue(true);
    // Here the close is refused, unlike during a quit, and the setting is cleared instead of kept.
    EXPECT_FALSE(overview->close());
    EXPECT_FALSE(app.prefs.prefs_GlobalZonesOverview);
}

TEST_F(AuxShell, TheOverviewLeftOpenOpensAgainAtTheNextStart)
{
    store->entries.insert(QStringLiteral("showglobalzonesoverview"), QStringLiteral("1"));
    Window1* w = started();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->DisclosureTriangle1->value());
    wndwGlobalZones* overview = w->globalZones();
    EXPECT_TRUE(overview->isVisible());
    EXPECT_EQ(overview->width(), w->width()) << "placed below the main window";
    EXPECT_TRUE(app.prefs.prefs_GlobalZonesOverview);
}

TEST_F(AuxShell, TheOverviewLeftClosedStaysHiddenAtTheNextStart)
{
    store->entries.insert(QStringLiteral("showglobalzonesoverview"), QStringLiteral("0"));
    Window1* w = started();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->DisclosureTriangle1->value());
    // globalZones() returns the window even when it is not showing, so visibility is what tells
    // open from closed.
    EXPECT_FALSE(w->globalZones()->isVisible());
}
