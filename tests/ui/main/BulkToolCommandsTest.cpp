// The main window's commands that open the zone bulk-edit windows.
#include "ScriptedWindow1.h"

#include "app/App.h"
#include "settings/PreferencesStore.h"
#include "ui/main/MenuBar1.h"
#include "ui/main/SamplePreview.h"
#include "ui/tools/OneShotConstantPitch.h"
#include "ui/tools/wndwChangeSample.h"
#include "ui/tools/wndwRemoveLoopInfo.h"
#include "ui/tools/wndwSetSampleFilePath.h"
#include "ui/tools/wndwTransposeAllSamplesInGroup.h"
#include "ui/tools/wndwTuneAllSamplesInGroup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct CountingPreview : SamplePreview {
    int stops = 0;
    void Audio_Play(const QString&) override {}
    void Audio_PlayAutoPlay(const QString&) override {}
    void Audio_Stop() override { ++stops; }
};

class BulkToolCommands : public ::testing::Test {
protected:
    App& app = *App::instance();
    std::unique_ptr<ScriptedWindow1> win;
    CountingPreview preview;

    void SetUp() override
    {
        app.prefs = Preferences();
        app.setStore(std::make_unique<MemoryStore>());
        win = std::make_unique<ScriptedWindow1>();
        win->setSamplePreview(&preview);
        win->Event_Open();
        mp_Zones z;
        z.Samplename = QStringLiteral("a.wav");
        z.RootKey = z.KeyLow = z.KeyHigh = 60;
        z.VeloHigh = 127;
        z.Sampleend = 500;
        win->instrument.ZoneSamples.push_back(z);
    }
    void TearDown() override { win.reset(); }
};

template <class T>
void expectOneInstance(ImplicitInstance<T>& slot, const std::function<void()>& open)
{
    open();
    T* first = slot.existing();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    open();
    EXPECT_EQ(slot.existing(), first) << "the open window is shown again";
}

} // namespace

TEST_F(BulkToolCommands, MenuEntriesAreEnabledAndOpenTheirWindowsWithoutWaiting)
{
    MenuBar1* bar = MenuBar1::instance();
    bar->enableMenuItems();
    for (const char* name : {"ToolsKeyshiftzones", "ToolsTuneFinetunezones", "ToolsRemovestartendloopinformation",
                             "EditSetoverwriteglobalfolderforallzones", "ToolsActivateoneshotconstantpitchforallzones"})
        EXPECT_TRUE(bar->item(QLatin1String(name))->isEnabled()) << name;

    expectOneInstance(win->transposeWindow, [this] { EXPECT_FALSE(win->_ToolsKeyshiftzones_Action()); });
    expectOneInstance(win->tuneWindow, [this] { EXPECT_TRUE(win->_ToolsTuneFinetunezones_Action()); });
    EXPECT_EQ(preview.stops, 0) << "transpose and tune leave a preview playing";
    expectOneInstance(win->sampleFolderWindow,
                      [this] { EXPECT_FALSE(win->_EditSetoverwriteglobalfolderforallzones_Action()); });
    EXPECT_EQ(preview.stops, 1);
    expectOneInstance(win->removeLoopInfoWindow,
                      [this] { EXPECT_FALSE(win->_ToolsRemovestartendloopinformation_Action()); });
    EXPECT_EQ(preview.stops, 2) << "once per new window";
}

TEST_F(BulkToolCommands, ClearButtonOpensTheRemoveWindowWhichActsOnTheModel)
{
    EXPECT_TRUE(win->DeleteBtn->isEnabled());
    win->instrument.ZoneSamples[0].Selected = true;
    win->DeleteBtn->click();
    wndwRemoveLoopInfo* w = win->removeLoopInfoWindow.existing();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->PushButton2->isEnabled());
    w->PushButton2->click();
    EXPECT_EQ(win->instrument.ZoneSamples[0].Sampleend, -1);
    EXPECT_TRUE(win->instrument.ZoneSamples[0].Selected);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(win->removeLoopInfoWindow.existing(), nullptr) << "closing ends the window";
}

TEST_F(BulkToolCommands, OneShotWindowRunsModalAndEndsWithDoIt)
{
    bool sawModal = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<OneShotConstantPitch*>(QApplication::activeModalWidget());
        sawModal = w != nullptr;
        if (!w)
            return;
        w->chkBoxOneShot->setChecked(true);
        w->PushButton1->click();
    });
    EXPECT_FALSE(win->_ToolsActivateoneshotconstantpitchforallzones_Action());
    EXPECT_TRUE(sawModal);
    EXPECT_TRUE(win->instrument.ZoneSamples[0].OneShot);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(win->oneShotWindow.existing(), nullptr);
}

TEST_F(BulkToolCommands, ChangeSampleButtonOpensTheWindowOnTheActiveZonesFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    for (const char* name : {"sub/a.wav", "sub/b.wav", "c.wav"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Instrument& ins = win->instrument;
    ins.ZoneSamples[0].pathtosample = dir.path();
    ins.ZoneSamples[0].Samplename = QStringLiteral("sub/a.wav");
    mp_Zones second = ins.ZoneSamples[0];
    second.Samplename = QStringLiteral("c.wav");
    ins.ZoneSamples.push_back(second);

    win->bvlbtn_ChangeSample_Action(win->bvlbtn_ChangeSample);
    EXPECT_EQ(win->changeSampleWindow.existing(), nullptr) << "no active zone, no window";

    win->SelectSingleSampleByNumber(0);
    EXPECT_TRUE(win->bvlbtn_ChangeSample->isEnabled());
    win->bvlbtn_ChangeSample->click();
    wndwChangeSample* w = win->changeSampleWindow.existing();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->staticTextFolder->text(), dir.filePath(QStringLiteral("sub")));
    EXPECT_EQ(w->ListBox1->topLevelItemCount(), 2);
    EXPECT_EQ(w->ListBox1->selectedItems().value(0)->text(0), QStringLiteral("a.wav"));

    // Pressed again for another zone: the same window, now on that zone.
    win->SelectSingleSampleByNumber(1);
    win->bvlbtn_ChangeSample->click();
    EXPECT_EQ(win->changeSampleWindow.existing(), w);
    EXPECT_EQ(w->staticTextFolder->text(), dir.path());
    EXPECT_EQ(w->zone(), 1);

    w->PushButton3->click();

    // A change reaches the panel, and the next commit keeps it.
    win->SelectSingleSampleByNumber(0);
    win->bvlbtn_ChangeSample->click();
    w = win->changeSampleWindow.existing();
    ASSERT_NE(w, nullptr);
    w->ListBox1->setCurrentItem(w->ListBox1->findItems(QStringLiteral("b.wav"), Qt::MatchExactly).value(0));
    w->PushButton2->click();
    EXPECT_EQ(win->edtFieldSampleName->text(), QStringLiteral("sub/b.wav"));
    win->UpdateAllFelder();
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, QStringLiteral("sub/b.wav"));
    EXPECT_EQ(ins.ZoneSamples[1].Samplename, QStringLiteral("c.wav"));
}
