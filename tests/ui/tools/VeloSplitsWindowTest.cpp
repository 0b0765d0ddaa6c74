/*
 * Drives the velocity-split window with real clicks and keys against an in-memory Instrument and a
 * host that counts rebuilds and keeps messages. A test opens the window through the fixture's
 * slot, picks a row, moves the sliders and then compares either the grid's text or the zones'
 * velocity pairs. Slider moves touch just the grid; the zones change when OK accepts all rows. A
 * closed window lives on until its deferred delete is delivered, so a test flushes those before it
 * asks the slot what is still open.
 */
#include "ui/tools/ImplicitInstance.h"
#include "ui/tools/wndwReArrangeVeloSplits.h"

#include "model/Instrument.h"
#include "QtPrint.h"
#include "ScriptedHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using W = wndwReArrangeVeloSplits;

// Two groups, the second shown: zones 0..63, 0..63, 64..127 in it and
// 0..127 in the first.
struct VeloFixture : ::testing::Test {
    // Declared before ins, which is given its address, so that it is built first and outlives it.
    ScriptedHost host;
    Instrument ins{&host};
    // Counts runs of the callback handed to the window; a request that returns the open window
    // must leave it unchanged.
    int stops = 0;
    ImplicitInstance<W> slot;

    void SetUp() override
    {
        for (int g = 0; g < 2; ++g) {
            mp_Groups group = Instrument::defaultGroup();
            group.Name = QStringLiteral("Group %1 LoVel: 0 HiVel: 127").arg(g + 1);
            ins.mapGroups.push_back(group);
        }
        ins.SelectedGroup = 1;
        // This zone sits in group 0 and stays out of the list until All groups is ticked. The
        // doubled 0..63 in group 1 gives a single row, so three zones make two rows.
        addZone(0, 127, 0);
        addZone(0, 63, 1);
        addZone(0, 63, 1);
        addZone(64, 127, 1);
    }
    void addZone(qint64 low, qint64 high, qint64 group)
    {
        mp_Zones z;
        z.VeloLow = low;
        z.VeloHigh = high;
        z.GroupNumber = group;
        ins.ZoneSamples.push_back(z);
    }
    W* open()
    {
        W* w = slot.get([this] { return new W(ins, {[this] { ++stops; }}); });
        w->show();
        return w;
    }
    static QStringList rowTexts(const W* w)
    {
        // Five cells joined by bars, where an empty "new" cell leaves two bars together:
        // "0||63||zone" is old low 0 and old high 63 with nothing chosen yet.
        QStringList out;
        for (int r = 0; r < w->ListBox1->topLevelItemCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << w->cell(r, c);
            out << cells.join(u'|');
        }
        return out;
    }
    static void clickRow(W* w, int row, int column = 0)
    {
        QTreeWidgetItem* item = w->ListBox1->topLevelItem(row);
        // Item rectangle and section position are both in viewport coordinates, so the click has
        // to go to the viewport and not to the list itself.
        const QRect r = w->ListBox1->visualItemRect(item);
        const int x = w->ListBox1->header()->sectionViewportPosition(column) + 5;
        QTest::mouseClick(w->ListBox1->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
    }
    std::vector<std::pair<qint64, qint64>> velocities() const
    {
        std::vector<std::pair<qint64, qint64>> out;
        for (const mp_Zones& z : ins.ZoneSamples)
            out.emplace_back(z.VeloLow, z.VeloHigh);
        return out;
    }
    // Delivers pending deleteLater requests at once, as no event loop runs between a test's steps
    // to do it.
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace

TEST_F(VeloFixture, OpensWithTheShownGroupsSplitsAndTheFormsStartState)
{
    W* w = open();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Rearrange velocity splits"));
    EXPECT_EQ(w->size(), QSize(734, 449));
    EXPECT_EQ(w->minimumSize(), QSize(734, 449));
    QStringList headings;
    for (int c = 0; c < 5; ++c)
        headings << w->ListBox1->headerItem()->text(c);
    EXPECT_EQ(headings.join(u'|'),
              QStringLiteral("low  velocity (old)|low velocity (new)|high velocity (low)|high velocity (new)|zone/group"));
    EXPECT_EQ(rowTexts(w), (QStringList{"0||63||zone", "64||127||zone"}));
    EXPECT_EQ(w->selectedRow(), -1);
    EXPECT_FALSE(w->SliderLow->isEnabled());
    EXPECT_FALSE(w->SliderHigh->isEnabled());
    EXPECT_EQ(w->SliderLow->value(), 0);
    EXPECT_EQ(w->SliderHigh->value(), 127);
    EXPECT_EQ(w->SliderLow->pageStep(), 20);
    EXPECT_FALSE(w->chkbxAllGroups->isChecked());
    EXPECT_TRUE(w->PushButton1->isDefault());
    EXPECT_EQ(w->StaticText1->text(),
              QStringLiteral("Double-click a velocity split to redefine the low and high values of the samples in the current group."));
    EXPECT_EQ(open(), w) << "a second request gives the open window";
    EXPECT_EQ(stops, 1) << "and opens nothing again";

    // Widening and heightening moves the bottom row and stretches list and sliders.
    w->resize(834, 549);
    // Delivers what the resize posted before the geometry is read. At 834 wide the list, the
    // slider and the OK button all end at 814, 20 short of the edge.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w->ListBox1->geometry(), QRect(20, 42, 794, 390));
    EXPECT_EQ(w->SliderHigh->geometry(), QRect(20, 472, 794, 22));
    EXPECT_EQ(w->PushButton1->geometry(), QRect(705, 507, 109, 22));
    EXPECT_EQ(w->chkbxAllGroups->geometry(), QRect(20, 508, 452, 20));
    EXPECT_EQ(w->StaticText1->geometry(), QRect(20, 14, 694, 17));
}

TEST_F(VeloFixture, AClickLoadsTheSlidersAndTheSlidersWriteOnlyTheSelectedRow)
{
    W* w = open();
    clickRow(w, 1, 4);
    EXPECT_EQ(w->selectedRow(), 1);
    EXPECT_TRUE(w->SliderLow->isEnabled());
    EXPECT_EQ(w->SliderLow->value(), 64);
    EXPECT_EQ(w->SliderHigh->value(), 127);
    EXPECT_EQ(rowTexts(w), (QStringList{"0||63||zone", "64||127||zone"})) << "a click changes no cell";

    w->SliderLow->setValue(70);
    EXPECT_EQ(w->cell(1, W::NewLow), QStringLiteral("70"));
    w->SliderLow->setValue(64);
    EXPECT_EQ(w->cell(1, W::NewLow), QString()) << "back at the old value: the cell empties";
    w->SliderHigh->setValue(100);
    // With the new high at 100, a low of 120 is cut to 100; a high of 50 would then fall under
    // that low and is likewise held at 100.
    w->SliderLow->setValue(120);
    EXPECT_EQ(w->SliderLow->value(), 100) << "pulled back onto the new high";
    EXPECT_EQ(w->cell(1, W::NewLow), QStringLiteral("100"));
    w->SliderHigh->setValue(50);
    EXPECT_EQ(w->SliderHigh->value(), 100);
    EXPECT_EQ(w->cell(1, W::NewHigh), QStringLiteral("100"));

    // Row 0 clicked: the sliders show its old values; row 1 keeps its choice.
    clickRow(w, 0);
    EXPECT_EQ(w->SliderLow->value(), 0);
    EXPECT_EQ(w->SliderHigh->value(), 63);
    EXPECT_EQ(rowTexts(w), (QStringList{"0||63||zone", "64|100|127|100|zone"}));
    clickRow(w, 1);
    // A row with choices loads those again, here 100 and 100, not its old 64 and 127.
    EXPECT_EQ(w->SliderLow->value(), 100);
    EXPECT_EQ(w->SliderHigh->value(), 100);

    // A rebuild throws the choices away.
    QTest::mouseClick(w->chkbxAllGroups, Qt::LeftButton, {}, QPoint(5, 10));
    // The first group's zone adds 0..127, and both groups share one range, so they collapse into a
    // single group row.
    EXPECT_EQ(rowTexts(w), (QStringList{"0||127||zone", "0||63||zone", "64||127||zone", "0||127||group"}));
    EXPECT_EQ(w->StaticText1->text().left(26), QStringLiteral("Double-click a Velocity sp"));
    EXPECT_FALSE(w->SliderLow->isEnabled());
    w->SliderLow->setValue(30);
    EXPECT_EQ(rowTexts(w).join(u','), QStringLiteral("0||127||zone,0||63||zone,64||127||zone,0||127||group"));
}

TEST_F(VeloFixture, OkSwapsTheSplitsRedisplaysAndCloses)
{
    W* w = open();
    clickRow(w, 0);
    // Order matters, because each slider is held by the other: the high must rise to 127 before
    // the low can reach 64. Row 1 goes the other way, low first, so that its high may drop to 63.
    w->SliderHigh->setValue(127);
    w->SliderLow->setValue(64);
    clickRow(w, 1);
    w->SliderLow->setValue(0);
    w->SliderHigh->setValue(63);
    // Sorted by the new high: the rows change places, the result does not.
    QTest::mouseClick(w->ListBox1->header()->viewport(), Qt::LeftButton, {},
                      QPoint(w->ListBox1->header()->sectionViewportPosition(W::NewHigh) + 5, 5));
    EXPECT_EQ(w->cell(0, W::NewHigh), QStringLiteral("63"));
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    // Each zone is mapped once, from its old split. Applying the rows one after another to zones
    // already changed would turn 0..63 into 64..127 and then back again. Zone 0 belongs to the
    // other group and keeps its range.
    EXPECT_EQ(velocities(), (std::vector<std::pair<qint64, qint64>>{{0, 127}, {64, 127}, {64, 127}, {0, 63}}));
    EXPECT_EQ(host.groupRebuilds, 1);
    EXPECT_EQ(host.zoneImageRefreshes, 1);
    EXPECT_TRUE(host.messages.isEmpty());
    flushDeletes();
    EXPECT_EQ(slot.existing(), nullptr);

    // The next opening lists the splits as OK left them.
    W* again = open();
    EXPECT_EQ(rowTexts(again), (QStringList{"64||127||zone", "0||63||zone"}));
}

TEST_F(VeloFixture, AnInvertedRowIsRefusedAtOkWithTheRowNamed)
{
    W* w = open();
    clickRow(w, 1);
    // The low goes down first; while it stands at 64, a high of 30 would be pulled up to 64.
    w->SliderLow->setValue(20);
    w->SliderHigh->setValue(30);
    // Straight back to the old low: the cell empties before any bound test,
    // which leaves the row at 64..30.
    w->SliderLow->setValue(64);
    ASSERT_EQ(w->cell(1, W::NewLow), QString());
    ASSERT_EQ(w->cell(1, W::NewHigh), QStringLiteral("30"));

    const auto before = velocities();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    ASSERT_EQ(host.messages.size(), 1);
    // The message counts rows from 1 and names the old bounds, so index 1 appears as row 2.
    EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("Row 2 (zone 64-127)"))) << qPrintable(host.messages[0]);
    EXPECT_EQ(velocities(), before);
    EXPECT_EQ(host.groupRebuilds, 0);
    flushDeletes();
    EXPECT_EQ(slot.existing(), w) << "the window stays open for a correction";
}

TEST_F(VeloFixture, AllGroupsRemapsEveryZoneAndTheGroupsWithTheirNames)
{
    W* w = open();
    QTest::mouseClick(w->chkbxAllGroups, Qt::LeftButton, {}, QPoint(5, 10));
    ASSERT_EQ(w->cell(3, W::Kind), QStringLiteral("group"));
    clickRow(w, 3);
    w->SliderLow->setValue(10);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    // Zone 0 has the same 0..127 as the group row, so the row's kind, not its numbers, decides
    // what it applies to.
    EXPECT_EQ(velocities()[0], (std::pair<qint64, qint64>{0, 127})) << "a group row changes no zone";
    EXPECT_EQ(ins.mapGroups[0].VeloLow, 10);
    EXPECT_EQ(ins.mapGroups[1].VeloLow, 10);
    EXPECT_EQ(ins.mapGroups[1].Name, QStringLiteral("Group 2 LoVel: 10 HiVel: 127"));
    EXPECT_EQ(ins.SelectedGroup, 1);
}

TEST_F(VeloFixture, CancelEscapeAndTheCloseBoxChangeNothing)
{
    for (int way = 0; way < 3; ++way) {
        W* w = open();
        clickRow(w, 0);
        w->SliderLow->setValue(5);
        // Ticked before leaving, so that the last opening can show that neither the tick nor the
        // slider choice is carried over.
        QTest::mouseClick(w->chkbxAllGroups, Qt::LeftButton, {}, QPoint(5, 10));
        if (way == 0)
            QTest::mouseClick(w->PushButton2, Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->close();
        flushDeletes();
        ASSERT_EQ(slot.existing(), nullptr) << way;
        EXPECT_EQ(host.groupRebuilds, 0);
        EXPECT_EQ(velocities()[1], (std::pair<qint64, qint64>{0, 63}));
    }
    W* fresh = open();
    EXPECT_FALSE(fresh->chkbxAllGroups->isChecked());
    EXPECT_EQ(rowTexts(fresh), (QStringList{"0||63||zone", "64||127||zone"}));
}
