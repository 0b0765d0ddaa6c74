// The Tools menu commands and the zone page button that open the tool
// windows of the velocity splits, the WAV headers and the renaming.
#include "ScriptedWindowFixture.h"

#include "ui/main/MenuBar1.h"
#include "ui/tools/wndwReArrangeVeloSplits.h"
#include "ui/tools/wndwReadFileHeader.h"
#include "ui/tools/wndwRenameCurrentFilenames.h"
#include "ui/tools/wndwRootKey2WAV.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ToolsWindows : public ScriptedWindowFixture {
protected:
    void SetUp() override
    {
        ScriptedWindowFixture::SetUp();
        mp_Zones z;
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
    win->_ToolsRearrangevelocitysplits_Action();
    EXPECT_EQ(win->veloSplitsWindow.existing(), w);
    EXPECT_EQ(preview.stops, 1);
    w->PushButton2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(win->veloSplitsWindow.existing(), nullptr);
}

TEST_F(ToolsWindows, ReadHeadersWaitsFromTheMenuAndNotFromTheLoadButton)
{
    MenuBar1::instance()->enableMenuItems();
    ASSERT_TRUE(item("ToolsUpdateloopinfofromwavheader")->isEnabled());
    app.prefs.prefs_importfinetune = 2;
    bool seenOpen = false;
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
