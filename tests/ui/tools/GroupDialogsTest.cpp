// The new-group and delete-group dialogs: their forms, their lists, and the
// buttons pressed as a user presses them.
#include "ui/tools/wndwDeleteGroup.h"
#include "ui/tools/wndwNewGroup.h"

#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"

#include "QtPrint.h"
#include "ScriptedHost.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Groups G0.. with zones in the given groups, one group shown.
struct Model {
    ScriptedHost host;
    Instrument ins{&host};
    int previewStops = 0;

    Model(int groups, qint64 shown, std::vector<qint64> zoneGroups = {})
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        for (int i = 0; i < groups; ++i) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = QStringLiteral("G%1").arg(i);
            ins.mapGroups.push_back(g);
        }
        int n = 0;
        for (qint64 g : zoneGroups) {
            mp_Zones z;
            z.GroupNumber = g;
            z.KeyHigh = 127;
            z.VeloHigh = 127;
            z.Samplename = QStringLiteral("z%1").arg(n++);
            ins.ZoneSamples.push_back(z);
        }
        ins.SelectedGroup = shown;
    }
    std::function<void()> stopper()
    {
        return [this] { ++previewStops; };
    }
    QStringList groupNames() const
    {
        QStringList r;
        for (const mp_Groups& g : ins.mapGroups)
            r << g.Name;
        return r;
    }
    std::vector<qint64> zoneGroups() const
    {
        std::vector<qint64> r;
        for (const mp_Zones& z : ins.ZoneSamples)
            r.push_back(z.GroupNumber);
        return r;
    }
};

void resizeTo(QWidget* w, int width, int height)
{
    w->resize(width, height);
    QCoreApplication::sendPostedEvents();
    QResizeEvent e(QSize(width, height), QSize());
    QCoreApplication::sendEvent(w, &e);
}

// The chain of focus from the first control, as Tab walks it.
QStringList tabChain(QWidget* first, int steps)
{
    QStringList names;
    QWidget* w = first;
    for (int i = 0; i < steps; ++i) {
        names << w->objectName();
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !w->isEnabled())
            w = w->nextInFocusChain();
    }
    return names;
}

} // namespace

// ---- new group ----

TEST(NewGroupDialog, FormAndPlaces)
{
    Model m(1, 0);
    wndwNewGroup d(m.ins, {m.stopper()});
    EXPECT_EQ(d.windowTitle(), "New group");
    EXPECT_EQ(d.size(), QSize(548, 278));
    EXPECT_EQ(d.minimumSize(), QSize(548, 278));
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    struct Row {
        QWidget* w;
        QRect rect;
        const char* text;
    };
    const Row rows[] = {
        {d.StaticText1, {20, 14, 73, 22}, "New name"},
        {d.edtfld_Group_Name, {92, 14, 436, 22}, ""},
        {d.StaticText2, {124, 49, 109, 22}, "Velocity low"},
        {d.edtfld_Group_VeloLow, {241, 49, 80, 22}, ""},
        {d.StaticText3, {333, 48, 107, 22}, "Velocity high"},
        {d.edtfld_Group_VeloHigh, {448, 48, 80, 22}, ""},
        {d.Separator1, {20, 83, 508, 4}, ""},
        {d.btn_Create, {417, 236, 111, 22}, "Create!"},
        {d.Separator2, {20, 223, 508, 4}, ""},
        {d.lstbox_Groups, {20, 99, 508, 114}, ""},
        {d.PushButton1, {20, 236, 69, 22}, "Cancel"},
        {d.duplbtn, {153, 236, 211, 22}, "Duplicate from selected group"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.w->geometry(), r.rect) << qPrintable(r.w->objectName());
        if (auto* l = qobject_cast<QLabel*>(r.w)) {
            EXPECT_EQ(l->text(), QString::fromLatin1(r.text));
        } else if (auto* b = qobject_cast<QPushButton*>(r.w)) {
            EXPECT_EQ(b->text(), QString::fromLatin1(r.text));
        } else if (auto* e = qobject_cast<QLineEdit*>(r.w)) {
            EXPECT_TRUE(e->text().isEmpty());
        }
    }
    EXPECT_TRUE(d.StaticText1->font().bold());
    EXPECT_TRUE(d.edtfld_Group_Name->font().bold());
    EXPECT_TRUE(d.btn_Create->font().bold());
    EXPECT_TRUE(d.btn_Create->isDefault());
    EXPECT_TRUE(d.StaticText2->alignment().testFlag(Qt::AlignRight));
    EXPECT_FALSE(d.duplbtn->isEnabled());
    EXPECT_EQ(d.lstbox_Groups->columnCount(), 5);
    QStringList headings;
    for (int c = 0; c < 4; ++c)
        headings << d.lstbox_Groups->headerItem()->text(c);
    EXPECT_EQ(headings, (QStringList{"Name", "VeloLo", "VeloHi", "Trigger by"}));
    EXPECT_TRUE(d.lstbox_Groups->isColumnHidden(4));
    EXPECT_EQ(d.lstbox_Groups->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(m.previewStops, 1);

    d.show();
    QApplication::processEvents();
    EXPECT_EQ(tabChain(d.edtfld_Group_Name, 6),
              (QStringList{"edtfld_Group_Name", "edtfld_Group_VeloLow", "edtfld_Group_VeloHigh", "btn_Create",
                           "lstbox_Groups", "PushButton1"}));

    resizeTo(&d, 648, 328);
    EXPECT_EQ(d.edtfld_Group_Name->geometry(), QRect(92, 14, 536, 22));
    EXPECT_EQ(d.StaticText1->geometry(), QRect(20, 14, 73, 22));
    EXPECT_EQ(d.StaticText2->geometry(), QRect(224, 49, 109, 22));
    EXPECT_EQ(d.edtfld_Group_VeloHigh->geometry(), QRect(548, 48, 80, 22));
    EXPECT_EQ(d.Separator1->geometry(), QRect(20, 83, 608, 4));
    EXPECT_EQ(d.lstbox_Groups->geometry(), QRect(20, 99, 608, 164));
    EXPECT_EQ(d.Separator2->geometry(), QRect(20, 273, 608, 4));
    EXPECT_EQ(d.btn_Create->geometry(), QRect(517, 286, 111, 22));
    EXPECT_EQ(d.PushButton1->geometry(), QRect(20, 286, 69, 22));
    EXPECT_EQ(d.duplbtn->geometry(), QRect(153, 286, 311, 22));
    const int viewport = d.lstbox_Groups->viewport()->width();
    EXPECT_EQ(d.lstbox_Groups->columnWidth(0), viewport * 40 / 100);
    EXPECT_EQ(d.lstbox_Groups->columnWidth(3), viewport * 20 / 100);
}

TEST(NewGroupDialog, ListsEveryGroupWithItsTriggerAndIndex)
{
    Model m(3, 0);
    m.ins.mapGroups[1].Name = QStringLiteral("G0"); // same names, told apart by the index
    m.ins.mapGroups[1].VeloLow = 5;
    m.ins.mapGroups[1].VeloHigh = 90;
    m.ins.mapGroups[2].TriggerOnRelease = true;
    m.ins.mapGroups[2].sw_controllernr = 64;
    m.ins.mapGroups[2].sw_last_notenr = 36;
    wndwNewGroup d(m.ins, {});
    ASSERT_EQ(d.lstbox_Groups->topLevelItemCount(), 3);
    const auto cells = [&](int row) {
        QStringList r;
        for (int c = 0; c < 5; ++c)
            r << d.lstbox_Groups->topLevelItem(row)->text(c);
        return r;
    };
    EXPECT_EQ(cells(0), (QStringList{"G0", "0", "127", "", "0"}));
    EXPECT_EQ(cells(1), (QStringList{"G0", "5", "90", "", "1"}));
    EXPECT_EQ(cells(2), (QStringList{"G2", "0", "127", "Release CC#64 Key 36 (c2) ", "2"}));
    EXPECT_TRUE(d.lstbox_Groups->selectedItems().isEmpty());

    Model none(0, 0);
    wndwNewGroup empty(none.ins, {});
    EXPECT_EQ(empty.lstbox_Groups->topLevelItemCount(), 0);
}

TEST(NewGroupDialog, SelectingARowEnablesDuplicateAndAClickBesideTheRowsDisablesIt)
{
    Model m(2, 0);
    wndwNewGroup d(m.ins, {});
    d.show();
    QApplication::processEvents();
    QTreeWidget* list = d.lstbox_Groups;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
    EXPECT_TRUE(d.duplbtn->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_TRUE(d.duplbtn->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 3));
    EXPECT_FALSE(d.duplbtn->isEnabled());
    EXPECT_EQ(m.ins.mapGroups.size(), 2u);
}

TEST(NewGroupDialog, ReturnInAFieldCreatesTheGroupAndCloses)
{
    Model m(2, 0, {0, 1});
    wndwNewGroup d(m.ins, {});
    d.show();
    QApplication::setActiveWindow(&d);
    d.edtfld_Group_Name->setText(QStringLiteral(" Brass "));
    d.edtfld_Group_VeloLow->setText(QStringLiteral("64"));
    d.edtfld_Group_VeloHigh->setFocus();
    QTest::keyClick(d.edtfld_Group_VeloHigh, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(m.groupNames(), (QStringList{"G0", "G1", "Brass"}));
    EXPECT_EQ(m.ins.mapGroups[2].VeloLow, 64);
    EXPECT_EQ(m.ins.mapGroups[2].VeloHigh, 127);
    EXPECT_EQ(m.ins.SelectedGroup, 2);
    EXPECT_EQ(m.host.groupRebuilds, 1);
    EXPECT_EQ(m.zoneGroups(), (std::vector<qint64>{0, 1}));
}

TEST(NewGroupDialog, ABlankNameCancelAndEscapeChangeNothing)
{
    for (int way = 0; way < 3; ++way) {
        Model m(2, 1);
        wndwNewGroup d(m.ins, {});
        d.show();
        d.edtfld_Group_Name->setText(way == 0 ? QStringLiteral("   ") : QStringLiteral("X"));
        if (way == 0)
            QTest::mouseClick(d.btn_Create, Qt::LeftButton);
        else if (way == 1)
            QTest::mouseClick(d.PushButton1, Qt::LeftButton);
        else
            QTest::keyClick(d.edtfld_Group_Name, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible()) << way;
        EXPECT_EQ(m.ins.mapGroups.size(), 2u) << way;
        EXPECT_EQ(m.ins.SelectedGroup, 1);
        EXPECT_EQ(m.host.groupRebuilds, 0);
    }
}

TEST(NewGroupDialog, DuplicateCopiesTheGroupOfTheRowsIndexWithItsZones)
{
    Model m(3, 0, {1, 0, 1});
    m.ins.mapGroups[1].VeloLow = 10;
    m.ins.mapGroups[1].VeloHigh = 100;
    wndwNewGroup d(m.ins, {});
    d.show();
    d.lstbox_Groups->topLevelItem(1)->setSelected(true);
    ASSERT_TRUE(d.duplbtn->isEnabled());
    d.edtfld_Group_VeloLow->setText(QStringLiteral("  20 "));
    d.edtfld_Group_VeloHigh->setText(QStringLiteral("   "));
    QTest::mouseClick(d.duplbtn, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.edtfld_Group_VeloLow->text(), "20"); // written back trimmed
    EXPECT_EQ(d.edtfld_Group_VeloHigh->text(), "");
    EXPECT_EQ(m.groupNames(), (QStringList{"G0", "G1", "G2", "G1 Copy"}));
    EXPECT_EQ(m.ins.mapGroups[3].VeloLow, 20);
    EXPECT_EQ(m.ins.mapGroups[3].VeloHigh, 100);
    EXPECT_EQ(m.zoneGroups(), (std::vector<qint64>{1, 0, 1, 3, 3}));
    EXPECT_EQ(m.ins.SelectedGroup, 3);
}

TEST(NewGroupDialog, DuplicateAfterTheGroupsChangedSaysSoAndCopiesNothing)
{
    Model m(3, 0, {1});
    wndwNewGroup d(m.ins, {});
    d.show();
    d.lstbox_Groups->topLevelItem(2)->setSelected(true);
    m.ins.mapGroups.erase(m.ins.mapGroups.begin() + 1); // row 2 would name no group now
    QTest::mouseClick(d.duplbtn, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(m.host.messages,
              QStringList{"The groups have changed since this window was opened. No group was duplicated."});
    EXPECT_EQ(m.groupNames(), (QStringList{"G0", "G2"}));
    EXPECT_EQ(m.ins.ZoneSamples.size(), 1u);
    EXPECT_EQ(m.host.groupRebuilds, 0);
}

TEST(NewGroupDialog, AHiddenIndexBeyondTheGroupsOnlyCloses)
{
    Model m(3, 0);
    wndwNewGroup d(m.ins, {});
    d.show();
    d.lstbox_Groups->topLevelItem(0)->setText(4, QStringLiteral("3"));
    d.lstbox_Groups->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(d.duplbtn, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(m.ins.mapGroups.size(), 3u);
    EXPECT_TRUE(m.host.messages.isEmpty());
}

// ---- delete group ----

TEST(DeleteGroupDialog, FormAndPreselection)
{
    Model m(4, 0, {0});
    wndwDeleteGroup d(m.ins, {m.stopper()});
    EXPECT_EQ(d.windowTitle(), "Please select a new group...");
    EXPECT_EQ(d.size(), QSize(520, 113));
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "not resizable";
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(d.StaticText1->text(), "Please select a group for the remaining samples:");
    EXPECT_EQ(d.StaticText1->geometry(), QRect(20, 14, 480, 20));
    EXPECT_EQ(d.PopupMenu1->geometry(), QRect(20, 37, 480, 20));
    EXPECT_EQ(d.PushButton1->geometry(), QRect(254, 69, 246, 22));
    EXPECT_EQ(d.PushButton2->geometry(), QRect(20, 69, 69, 22));
    EXPECT_EQ(d.PushButton3->geometry(), QRect(94, 69, 156, 22));
    EXPECT_EQ(d.PushButton1->text(), "Move Samples to selected group...");
    EXPECT_EQ(d.PushButton2->text(), "Cancel");
    EXPECT_EQ(d.PushButton3->text(), "Delete Samples");
    EXPECT_TRUE(d.PushButton1->isDefault());
    EXPECT_TRUE(d.PushButton1->font().bold());
    EXPECT_FALSE(d.PushButton3->font().bold());
    EXPECT_EQ(m.previewStops, 1);
    QStringList rows;
    for (int i = 0; i < d.PopupMenu1->count(); ++i)
        rows << d.PopupMenu1->itemText(i);
    EXPECT_EQ(rows, (QStringList{"G0", "G1", "G2", "G3"}));
    EXPECT_EQ(d.PopupMenu1->currentIndex(), 1);
    EXPECT_EQ(d.groupToDelete(), 0);

    for (auto [shown, row] : {std::pair<qint64, int>{1, 0}, {3, 2}}) {
        Model other(4, shown, {shown});
        wndwDeleteGroup later(other.ins, {});
        EXPECT_EQ(later.PopupMenu1->currentIndex(), row) << shown;
    }
}

TEST(DeleteGroupDialog, MoveGivesTheZonesToTheChosenGroup)
{
    Model m(4, 1, {0, 1, 2, 3, 1});
    wndwDeleteGroup d(m.ins, {});
    d.show();
    d.PopupMenu1->setCurrentIndex(3);
    QTest::mouseClick(d.PushButton1, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(m.groupNames(), (QStringList{"G0", "G2", "G3"}));
    EXPECT_EQ(m.zoneGroups(), (std::vector<qint64>{0, 2, 1, 2, 2}));
    EXPECT_EQ(m.ins.SelectedGroup, 2);
    EXPECT_EQ(m.host.groupRebuilds, 1);
    EXPECT_EQ(m.host.zoneImageRefreshes, 1);
}

TEST(DeleteGroupDialog, ReturnMovesIntoThePreselectedGroup)
{
    Model m(3, 0, {0, 1, 2});
    wndwDeleteGroup d(m.ins, {});
    d.show();
    QApplication::setActiveWindow(&d);
    d.PopupMenu1->setFocus();
    QTest::keyClick(d.PopupMenu1, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(m.groupNames(), (QStringList{"G1", "G2"}));
    EXPECT_EQ(m.zoneGroups(), (std::vector<qint64>{0, 0, 1}));
    EXPECT_EQ(m.ins.SelectedGroup, 0);
}

TEST(DeleteGroupDialog, DeleteSamplesRemovesTheGroupWithItsZones)
{
    Model m(3, 1, {0, 1, 2, 1});
    wndwDeleteGroup d(m.ins, {});
    d.show();
    QTest::mouseClick(d.PushButton3, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(m.groupNames(), (QStringList{"G0", "G2"}));
    EXPECT_EQ(m.zoneGroups(), (std::vector<qint64>{0, 1}));
    EXPECT_EQ(m.ins.SelectedGroup, 1);
    EXPECT_EQ(m.host.groupRebuilds, 1);
}

TEST(DeleteGroupDialog, TheGroupItselfCancelAndEscapeChangeNothing)
{
    for (int way = 0; way < 3; ++way) {
        Model m(3, 1, {0, 1, 2});
        wndwDeleteGroup d(m.ins, {});
        d.show();
        if (way == 0) {
            d.PopupMenu1->setCurrentIndex(1);
            QTest::mouseClick(d.PushButton1, Qt::LeftButton);
        } else if (way == 1) {
            QTest::mouseClick(d.PushButton2, Qt::LeftButton);
        } else {
            QTest::keyClick(&d, Qt::Key_Escape);
        }
        EXPECT_FALSE(d.isVisible()) << way;
        EXPECT_EQ(m.groupNames(), (QStringList{"G0", "G1", "G2"}));
        EXPECT_EQ(m.zoneGroups(), (std::vector<qint64>{0, 1, 2}));
        EXPECT_EQ(m.ins.SelectedGroup, 1);
        EXPECT_EQ(m.host.groupRebuilds, 0);
    }
}

TEST(DeleteGroupDialog, AButtonPressedAfterTheGroupsChangedDeletesNothing)
{
    struct Change {
        const char* what;
        std::function<void(Instrument&)> apply;
    };
    const Change changes[] = {
        {"another group shown", [](Instrument& ins) { ins.SelectedGroup = 2; }},
        {"a group added", [](Instrument& ins) { ins.mapGroups.push_back(Instrument::defaultGroup()); }},
        {"a group renamed", [](Instrument& ins) { ins.mapGroups[0].Name = QStringLiteral("Renamed"); }},
        {"a group removed",
         [](Instrument& ins) {
             ins.mapGroups.pop_back();
             ins.ZoneSamples.pop_back();
         }},
    };
    for (const Change& c : changes) {
        for (bool move : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (move ? ", move" : ", delete"));
            Model m(3, 1, {0, 1, 2});
            wndwDeleteGroup d(m.ins, {});
            d.show();
            d.PopupMenu1->setCurrentIndex(0);
            c.apply(m.ins);
            const QStringList groupsBefore = m.groupNames();
            const auto zonesBefore = m.zoneGroups();
            QTest::mouseClick(move ? d.PushButton1 : d.PushButton3, Qt::LeftButton);
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(m.host.messages,
                      QStringList{"The groups have changed since this window was opened. No group was deleted."});
            EXPECT_EQ(m.groupNames(), groupsBefore);
            EXPECT_EQ(m.zoneGroups(), zonesBefore);
            EXPECT_EQ(m.host.groupRebuilds, 0);
        }
    }
}
