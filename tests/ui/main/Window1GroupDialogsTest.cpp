// The group dialogs and the move-zones window as the main window opens them
// from its tool bar and its commands, and what the main window shows after.
#include "ui/main/SamplePreview.h"
#include "ui/main/Window1.h"
#include "ui/tools/wndwDeleteGroup.h"
#include "ui/tools/wndwMoveSampleToNewGroup.h"
#include "ui/tools/wndwNewGroup.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class CountingPreview : public SamplePreview {
public:
    int stops = 0;
    void Audio_Play(const QString&) override {}
    void Audio_PlayAutoPlay(const QString&) override {}
    void Audio_Stop() override { ++stops; }
};

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList popupRows(const QComboBox* popup)
{
    QStringList rows;
    for (int i = 0; i < popup->count(); ++i)
        rows << popup->itemText(i);
    return rows;
}

// A main window with groups A and B, a zone in each and the zone of A selected.
struct TwoGroups {
    Window1 w;
    CountingPreview preview;

    TwoGroups()
    {
        w.setSamplePreview(&preview);
        for (const char* name : {"A", "B"}) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = QString::fromLatin1(name);
            w.instrument.mapGroups.push_back(g);
        }
        for (qint64 group : {0, 1}) {
            mp_Zones z;
            z.GroupNumber = group;
            z.KeyHigh = 127;
            z.VeloHigh = 127;
            z.Selected = group == 0;
            w.instrument.ZoneSamples.push_back(z);
        }
        w.show();
        w.CheckGroupsUndPasseFelderAn();
        QApplication::processEvents();
    }
};

} // namespace

TEST(GroupDialogsFromTheMainWindow, NewGroupButtonOpensTheDialogModalToTheWindow)
{
    TwoGroups f;
    ASSERT_TRUE(f.w.btnNewGroup->isEnabled());
    QTest::mouseClick(f.w.btnNewGroup, Qt::LeftButton);
    wndwNewGroup* dialog = f.w.newGroupDialog.existing();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), &f.w);
    EXPECT_EQ(dialog->lstbox_Groups->topLevelItemCount(), 2);
    EXPECT_EQ(f.preview.stops, 1);

    // The command again finds the open dialog.
    f.w.instrument.ActionNewGroup();
    EXPECT_EQ(f.w.newGroupDialog.existing(), dialog);

    dialog->edtfld_Group_Name->setText(QStringLiteral("Brass"));
    QTest::mouseClick(dialog->btn_Create, Qt::LeftButton);
    settle();
    EXPECT_EQ(f.w.newGroupDialog.existing(), nullptr) << "closed and gone";
    EXPECT_EQ(popupRows(f.w.mnuGroup), (QStringList{"A", "B", "Brass"}));
    EXPECT_EQ(popupRows(f.w.ZoneGroupZuordnung), (QStringList{"A", "B", "Brass"}));
    EXPECT_EQ(f.w.mnuGroup->currentIndex(), 2);
    EXPECT_EQ(f.w.instrument.SelectedGroup, 2);
}

TEST(GroupDialogsFromTheMainWindow, DeleteGroupButtonOpensTheDialogForTheShownGroup)
{
    TwoGroups f;
    ASSERT_TRUE(f.w.bnDeleteGroup->isEnabled());
    QTest::mouseClick(f.w.bnDeleteGroup, Qt::LeftButton);
    wndwDeleteGroup* dialog = f.w.deleteGroupDialog.existing();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->groupToDelete(), 0);
    EXPECT_EQ(dialog->PopupMenu1->currentIndex(), 1);
    EXPECT_FALSE(f.w.instrument.ZoneSamples[0].Selected) << "the opening deselects every zone";
    EXPECT_EQ(f.preview.stops, 1);

    QTest::mouseClick(dialog->PushButton3, Qt::LeftButton);
    settle();
    EXPECT_EQ(f.w.deleteGroupDialog.existing(), nullptr);
    EXPECT_EQ(popupRows(f.w.mnuGroup), QStringList{"B"});
    EXPECT_EQ(f.w.instrument.ZoneSamples.size(), 1u);
    EXPECT_EQ(f.w.instrument.ZoneSamples[0].GroupNumber, 0);
    EXPECT_EQ(f.w.instrument.SelectedGroup, 0);
}

TEST(GroupDialogsFromTheMainWindow, MoveZonesCommandShowsOneWindowBesideTheMainWindow)
{
    TwoGroups f;
    f.w._ToolsMovezonestonewgroup_Action();
    wndwMoveSampleToNewGroup* window = f.w.moveZonesWindow.existing();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
    EXPECT_EQ(f.preview.stops, 0) << "this window leaves a preview playing";
    window->txtFieldVelocityZone->setText(QStringLiteral("5"));
    f.w._ToolsMovezonestonewgroup_Action();
    EXPECT_EQ(f.w.moveZonesWindow.existing(), window);
    EXPECT_EQ(window->txtFieldVelocityZone->text(), "5") << "as the user left it";

    window->rdbtn_MoveOnlyWithVelocity->click();
    QTest::mouseClick(window->btnOK, Qt::LeftButton);
    settle();
    EXPECT_EQ(f.w.moveZonesWindow.existing(), nullptr);
    EXPECT_EQ(popupRows(f.w.mnuGroup), (QStringList{"A", "B", "New Group with vel 5"}));
    EXPECT_EQ(f.w.instrument.SelectedGroup, 2);
    EXPECT_EQ(f.w.instrument.ZoneSamples[0].GroupNumber, 2);
    EXPECT_EQ(f.w.instrument.ZoneSamples[1].GroupNumber, 1);
}
