#include "ZoneMapTestSupport.h"

#include "ui/main/ZoneMapCanvas.h"
#include "ui/tools/wndwGlobalZones.h"

#include <QPainter>

namespace {

const QColor kBackground = rgb(200, 200, 200);
const QColor kBlack = rgb(0, 0, 0);
const QColor kWhite = rgb(255, 255, 255);
const QColor kRed = rgb(228, 49, 40);

// A filled and outlined rectangle: outline on its border pixels, fill inside,
// something else just outside. Probed away from the top rows, which hold the
// key numbers.
void expectTile(const MapWindow& m, QRect r, QColor fill)
{
    SCOPED_TRACE(testing::Message() << "rect " << r.x() << "," << r.y() << " " << r.width() << "x"
                                    << r.height());
    EXPECT_EQ(m.at(r.left(), r.top() + r.height() / 2), kBlack);
    EXPECT_EQ(m.at(r.right(), r.top() + r.height() / 2), kBlack);
    EXPECT_EQ(m.at(r.left() + r.width() / 2, r.top()), kBlack);
    EXPECT_EQ(m.at(r.left() + r.width() / 2, r.bottom()), kBlack);
    EXPECT_EQ(m.at(r.left() + 2, r.top() + r.height() / 2), fill);
    EXPECT_EQ(m.at(r.right() - 2, r.bottom() - 2), fill);
    EXPECT_NE(m.at(r.left() - 1, r.top() + 2), fill);
    EXPECT_NE(m.at(r.right() + 1, r.top() + 2), fill);
}

TEST(ZoneMapPicture, NothingBeforeTheCanvasBitmapExists)
{
    MapWindow m;
    m.w.offscreenCanvas1 = QImage();
    m.add(-5, 130, 0, 127);
    m.w.ZeichneNeu();
    EXPECT_TRUE(m.w.picOfflineBuffer.isNull());
    EXPECT_EQ(m.w.instrument.ZoneSamples[0].KeyLow, -5); // not clamped either
}

TEST(ZoneMapPicture, KeyboardStripAndBackground)
{
    MapWindow m; // c = 6
    m.w.ZeichneNeu();
    EXPECT_EQ(m.w.picOfflineBuffer.size(), QSize(768, 245));
    EXPECT_EQ(m.at(3, 40), kWhite);      // C, lower part
    EXPECT_EQ(m.at(9, 10), kBlack);      // C sharp, 6 .. 13, upper two thirds
    EXPECT_EQ(m.at(8, 40), kWhite);      // below the black key
    EXPECT_EQ(m.at(9, 40), kBlack);      // D begins with its outline
    EXPECT_EQ(m.at(15, 20), kWhite);     // D
    EXPECT_EQ(m.at(100, 200), kBackground);
    EXPECT_EQ(m.at(767, 200), kBackground);
}

TEST(ZoneMapPicture, ZoneRectanglesOnAWholeNumberGrid)
{
    MapWindow m(1024, 690); // c = 8, b = 5
    m.add(61, 61, 0, 127);
    m.add(63, 63, 0, 127).looptune = 5;
    m.add(65, 65, 0, 127).looptune = -1;
    m.w.ZeichneNeu();
    expectTile(m, QRect(488, 50, 8, 640), rgb(150, 150, 150));
    expectTile(m, QRect(504, 50, 8, 640), rgb(150, 0, 0));
    expectTile(m, QRect(520, 50, 8, 640), rgb(150, 0, 0));
    EXPECT_EQ(m.at(491, 689), kBlack); // ends on the picture's bottom row
}

TEST(ZoneMapPicture, ZoneRectanglesOnAFractionalGrid)
{
    MapWindow m(1000, 600); // c = 7.8125, b = 4.296875
    m.add(62, 62, 100, 100);
    m.w.ZeichneNeu();
    // (484, 166, 8, 4): two rows of fill between the outlines.
    EXPECT_EQ(m.at(484, 167), kBlack);
    EXPECT_EQ(m.at(491, 167), kBlack);
    EXPECT_EQ(m.at(487, 166), kBlack);
    EXPECT_EQ(m.at(487, 169), kBlack);
    EXPECT_EQ(m.at(487, 167), rgb(150, 150, 150));
    EXPECT_EQ(m.at(488, 168), rgb(150, 150, 150));
    EXPECT_EQ(m.at(487, 170), kBackground);
    EXPECT_EQ(m.at(492, 167), kBackground);
}

TEST(ZoneMapPicture, OutOfRangeZonesAreDrawnClampedAndStayAsStored)
{
    for (bool selected : {false, true}) {
        MapWindow m(1024, 690);
        mp_Zones& z = m.add(-5, 130, -1, 200);
        z.RootKey = 300;
        z.Selected = selected;
        m.add(200, 300, 0, 127); // beyond the last key: drawn on it, overlapping
        m.w.ZeichneNeu();
        const mp_Zones& stored = m.w.instrument.ZoneSamples[0];
        EXPECT_EQ(std::vector<qint64>({stored.KeyLow, stored.KeyHigh, stored.VeloLow,
                                       stored.VeloHigh, stored.RootKey}),
                  std::vector<qint64>({-5, 130, -1, 200, 300}));
        // Over all keys and velocities: outline on the picture's edges.
        EXPECT_EQ(m.at(1023, 300), kBlack);
        EXPECT_EQ(m.at(300, 50), kBlack);
        EXPECT_EQ(m.at(300, 689), kBlack);
        EXPECT_EQ(m.at(301, 300), selected ? rgb(100, 200, 100) : rgb(150, 150, 150));
        EXPECT_TRUE(m.w.instrument.ZoneSamples[1].HasCollision);
        EXPECT_EQ(m.at(1017, 51), kRed); // the overlap over key 127
    }
}

TEST(ZoneMapPicture, SelectedZoneIsARaisedTileAndEnablesTheButton)
{
    MapWindow m; // 768 x 245
    m.add(0, 127, 0, 127).Selected = true;
    m.w.bvlbtn_ChangeSample->setEnabled(false);
    m.w.ZeichneNeu();
    EXPECT_TRUE(m.w.bvlbtn_ChangeSample->isEnabled());
    EXPECT_EQ(m.at(300, 150), rgb(100, 200, 100));
    EXPECT_EQ(m.at(330, 51), rgb(220, 220, 220)); // light top line, between key numbers
    EXPECT_EQ(m.at(1, 120), rgb(220, 220, 220));  // light left line
    EXPECT_EQ(m.at(300, 243), rgb(150, 150, 150)); // grey bottom line
    EXPECT_EQ(m.at(766, 120), rgb(150, 150, 150)); // grey right line
    EXPECT_EQ(m.at(300, 244), kBlack);
    EXPECT_EQ(m.at(767, 120), kBlack);
    // A zone of one key keeps the full keyboard strip free of hatch only there.
}

TEST(ZoneMapPicture, SelectedZonesLieOnTopAndOnlyTheShownGroupCounts)
{
    MapWindow m(1024, 690);
    m.w.instrument.mapGroups.push_back(m.w.instrument.mapGroups[0]);
    m.add(10, 20, 0, 127).Selected = true; // drawn last although first
    m.add(10, 20, 0, 127);
    m.add(30, 40, 0, 127, 1).Selected = true; // another group: not drawn
    m.w.instrument.ZoneSamples[0].looptune = 3;
    m.w.bvlbtn_ChangeSample->setEnabled(false);
    m.w.ZeichneNeu();
    EXPECT_EQ(m.at(121, 300), rgb(250, 0, 0)); // between the hatch's pixels
    EXPECT_EQ(m.at(280, 300), kBackground);

    m.w.instrument.ZoneSamples[0].Selected = false;
    m.w.bvlbtn_ChangeSample->setEnabled(false);
    m.w.instrument.SelectedGroup = 0;
    m.w.ZeichneNeu();
    EXPECT_FALSE(m.w.bvlbtn_ChangeSample->isEnabled()); // the other group's selection does not count
}

TEST(ZoneMapPicture, KeyboardStripMarksOfTheSelectedZone)
{
    MapWindow m; // c = 6
    mp_Zones& z = m.add(60, 64, 0, 127);
    z.Selected = true;
    z.RootKey = 62;
    m.w.ZeichneNeu();
    const QColor hatch = rgb(186, 186, 186);
    EXPECT_EQ(m.at(370, 0), kBlack);  // frame (360, 0, 30, 50)
    EXPECT_EQ(m.at(389, 20), kBlack);
    EXPECT_EQ(m.at(100, 10), hatch);  // left hatch, x + y even
    EXPECT_NE(m.at(101, 10), hatch);
    EXPECT_NE(m.at(101, 49), hatch);  // the strip's lowest row stays free
    EXPECT_EQ(m.at(400, 10), hatch);  // right hatch from 390, x + y even
    EXPECT_NE(m.at(401, 10), hatch);
    EXPECT_NE(m.at(370, 10), hatch);  // inside the frame: no hatch
    EXPECT_EQ(m.at(375, 43), rgb(200, 0, 0)); // dot (372, 40, 6, 6)
    EXPECT_EQ(m.at(372, 42), rgb(200, 0, 0));
    EXPECT_NE(m.at(371, 42), rgb(200, 0, 0));
}

TEST(ZoneMapPicture, RootKeyDotOutsideTheZoneAndAtTheEdges)
{
    struct Case {
        int width;
        qint64 keyLow, keyHigh, root;
        QPoint insideDot;
    } cases[] = {
        {768, 60, 64, 40, {242, 43}},  // over the left hatch
        {768, 0, 127, 127, {765, 43}}, // ends on the last column
        {512, 0, 127, 0, {1, 40}},     // starts left of the picture
    };
    for (const Case& c : cases) {
        MapWindow m(c.width, 245);
        mp_Zones& z = m.add(c.keyLow, c.keyHigh, 0, 127);
        z.Selected = true;
        z.RootKey = c.root;
        m.w.ZeichneNeu();
        EXPECT_EQ(m.at(c.insideDot.x(), c.insideDot.y()), rgb(200, 0, 0)) << c.root;
    }
}

TEST(ZoneMapPicture, GroupVelocityLimitLines)
{
    const QColor green = rgb(100, 200, 100);
    struct Case {
        qint64 lo, hi;
        std::vector<int> greenRows; // at x = 10, c = 8, b = 5
    } cases[] = {
        {20, 100, {185, 585}},
        {0, 100, {185}},
        {20, 127, {585}},
        {0, 127, {}},
    };
    for (const Case& c : cases) {
        MapWindow m(1024, 690);
        m.w.instrument.mapGroups[0].VeloLow = c.lo;
        m.w.instrument.mapGroups[0].VeloHigh = c.hi;
        m.w.ZeichneNeu();
        std::vector<int> rows;
        for (int y = 0; y < 690; ++y)
            if (m.at(10, y) == green)
                rows.push_back(y);
        EXPECT_EQ(rows, c.greenRows) << c.lo << ".." << c.hi;
    }
}

TEST(ZoneMapPicture, NoGroupDrawsNoLimitsAndStillDraws)
{
    MapWindow m;
    m.w.instrument.mapGroups.clear();
    m.w.ZeichneNeu();
    EXPECT_FALSE(m.w.picOfflineBuffer.isNull());
    EXPECT_EQ(m.at(100, 200), kBackground);
}

TEST(ZoneMapPicture, OverlapIsHatchedAndFlagged)
{
    MapWindow m(700, 400); // c = 5.46875, b = 2.734375
    m.add(60, 64, 0, 100);
    m.add(62, 70, 80, 127);
    m.w.ZeichneNeu();
    EXPECT_TRUE(m.w.instrument.ZoneSamples[0].HasCollision);
    EXPECT_TRUE(m.w.instrument.ZoneSamples[1].HasCollision);
    // The hatch covers (339, 123, 16, 58), red where u + v is even.
    EXPECT_EQ(m.at(339, 123), kRed);
    EXPECT_NE(m.at(340, 123), kRed);
    EXPECT_EQ(m.at(340, 124), kRed);
    EXPECT_EQ(m.at(354, 180), kRed);
    EXPECT_NE(m.at(355, 181), kRed);
    EXPECT_NE(m.at(338, 123), kRed);
    EXPECT_NE(m.at(339, 182), kRed);
}

TEST(ZoneMapPicture, OverlapFlagsTable)
{
    struct Zone {
        qint64 kl, kh, vl, vh, group;
    };
    struct Case {
        const char* what;
        std::vector<Zone> zones;
        std::vector<bool> flagged;
    } cases[] = {
        {"one shared key", {{40, 64, 0, 127, 0}, {64, 80, 0, 127, 0}}, {true, true}},
        {"adjacent keys", {{40, 63, 0, 127, 0}, {64, 80, 0, 127, 0}}, {false, false}},
        {"split velocities", {{40, 80, 0, 63, 0}, {40, 80, 64, 127, 0}}, {false, false}},
        {"three on one area", {{0, 10, 0, 127, 0}, {0, 10, 0, 127, 0}, {5, 6, 9, 9, 0}},
         {true, true, true}},
        {"other group", {{0, 127, 0, 127, 0}, {0, 127, 0, 127, 1}}, {false, false}},
        {"reversed keys", {{70, 60, 0, 127, 0}, {0, 127, 0, 127, 0}}, {false, false}},
        {"far apart in the array",
         {{0, 5, 0, 127, 0}, {100, 120, 0, 127, 0}, {50, 60, 0, 127, 0}, {4, 4, 10, 10, 0}},
         {true, false, false, true}},
    };
    for (const Case& c : cases) {
        MapWindow m;
        m.w.instrument.mapGroups.push_back(m.w.instrument.mapGroups[0]);
        for (const Zone& z : c.zones)
            m.add(z.kl, z.kh, z.vl, z.vh, z.group).HasCollision = true; // stale flags go
        m.w.ZeichneNeu();
        std::vector<bool> flagged;
        for (const mp_Zones& z : m.w.instrument.ZoneSamples)
            flagged.push_back(z.HasCollision);
        EXPECT_EQ(flagged, c.flagged) << c.what;
    }
}

TEST(ZoneMapPicture, SwitchingTheShownGroupMovesTheFlags)
{
    MapWindow m;
    m.w.instrument.mapGroups.push_back(m.w.instrument.mapGroups[0]);
    m.add(0, 10, 0, 127, 0);
    m.add(0, 10, 0, 127, 0);
    m.add(0, 10, 0, 127, 1);
    m.add(5, 20, 0, 127, 1);
    m.w.ZeichneNeu();
    m.w.instrument.SelectedGroup = 1;
    m.w.ZeichneNeu();
    std::vector<bool> flagged;
    for (const mp_Zones& z : m.w.instrument.ZoneSamples)
        flagged.push_back(z.HasCollision);
    EXPECT_EQ(flagged, std::vector<bool>({false, false, true, true}));
}

TEST(ZoneMapPicture, PaintGivesTheUpdateFlagBackAsItWas)
{
    for (bool before : {false, true}) {
        MapWindow m;
        m.w.instrument.GeraedeLaeuftUpdate = before;
        QImage target(768, 245, QImage::Format_RGB32);
        QPainter g(&target);
        m.w.Canvas1_Paint(m.w.Canvas1, g);
        g.end();
        EXPECT_EQ(m.w.instrument.GeraedeLaeuftUpdate, before);
        EXPECT_EQ(QColor(target.pixel(100, 200)), kBackground); // the picture was shown
    }
}

} // namespace

namespace {

TEST(ZoneMapRedisplay, MapOverviewAndStatusLineFollowTheModel)
{
    MapWindow m;
    m.w.Event_Resizing(); // the canvas's own size, 768 x 245
    Label* label = m.w.txtStatusZeile;
    m.w.instrument.mapGroups.push_back(m.w.instrument.mapGroups[0]);
    m.add(10, 20, 0, 127, 0);
    m.add(40, 50, 0, 127, 1);
    m.w.RefreshZoneImage();

    EXPECT_EQ(m.at(90, 200), rgb(150, 150, 150));  // shown group's zone on the map
    EXPECT_EQ(m.at(270, 200), kBackground);        // the other group's is not
    EXPECT_EQ(m.overviewAt(64, 4), rgb(150, 150, 150)); // both in the overview
    EXPECT_EQ(m.overviewAt(244, 4), rgb(150, 150, 150));
    EXPECT_FALSE(m.w.globalZones()->isVisible());
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("Instrument:    zones: 2   groups: 2")));

    // A paint shows the picture it rebuilt, and leaves the update flag alone.
    m.w.instrument.ZoneSamples[0].KeyLow = 30;
    m.w.instrument.ZoneSamples[0].KeyHigh = 35;
    const QImage shown = m.w.Canvas1->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(190, 200)), rgb(150, 150, 150));
    EXPECT_EQ(QColor(shown.pixel(90, 200)), kBackground);
    EXPECT_FALSE(m.w.instrument.GeraedeLaeuftUpdate);
}

} // namespace

// A zone no note plays lies on no key: the map leaves it out, selected or
// not (no rectangle, no overlap, no click catches it), while the zone list
// keeps its row and says why.
TEST(ZoneMapPicture, AZoneNoNotePlaysIsNotDrawn)
{
    MapWindow m(1024, 690); // c = 8, b = 5
    m.add(61, 61, 0, 127).Samplename = QStringLiteral("a.wav");
    mp_Zones& pedal = m.add(60, 64, 0, 127);
    pedal.Samplename = QStringLiteral("pedal.wav");
    pedal.ExtendedParameters = QStringLiteral(" key=-1 on_locc64=0 on_hicc64=63");
    m.add(70, 72, 0, 127).ExtendedParameters = QStringLiteral(" hikey=200");
    m.w.ZeichneNeu();
    expectTile(m, QRect(488, 50, 8, 640), rgb(150, 150, 150));
    EXPECT_EQ(m.at(500, 300), kBackground);
    EXPECT_EQ(m.at(572, 300), kBackground);
    EXPECT_FALSE(m.w.instrument.ZoneSamples[0].HasCollision);
    EXPECT_FALSE(m.w.instrument.ZoneSamples[1].HasCollision);
    EXPECT_EQ(m.w.zoneAtMapPoint(492, 300, 1024, 690), 0);
    EXPECT_EQ(m.w.zoneAtMapPoint(500, 300, 1024, 690), -1);
    EXPECT_EQ(m.w.zoneAtMapPoint(572, 300, 1024, 690), -1);
    ASSERT_EQ(m.w.listBoxSampleNames->count(), 3);
    EXPECT_EQ(m.w.listBoxSampleNames->item(0)->text(), QStringLiteral("0: a.wav"));
    EXPECT_EQ(m.w.listBoxSampleNames->item(1)->text(), QStringLiteral("1: pedal.wav (no note plays it)"));
    EXPECT_EQ(m.w.listBoxSampleNames->item(2)->text(), QStringLiteral("2:  (no note plays it)"));

    // Chosen in the list it is the active zone, still off the map; a key
    // line after it with a key puts it on its keys again.
    m.w.instrument.ZoneSamples[1].Selected = true;
    m.w.ZeichneNeu();
    EXPECT_EQ(m.at(500, 300), kBackground);
    EXPECT_EQ(m.w.listBoxSampleNames->item(1)->font().bold(), true);
    m.w.instrument.ZoneSamples[1].Selected = false;
    m.w.instrument.ZoneSamples[1].ExtendedParameters += QStringLiteral(" hikey=64");
    m.w.ZeichneNeu();
    EXPECT_NE(m.at(500, 300), kBackground);
    EXPECT_TRUE(m.w.instrument.ZoneSamples[0].HasCollision);
    EXPECT_EQ(m.w.zoneAtMapPoint(500, 300, 1024, 690), 1);
    EXPECT_EQ(m.w.listBoxSampleNames->item(1)->text(), QStringLiteral("1: pedal.wav"));
}

// A zone its group's end leaves silent (end=-1, or an end at or before the
// offset) is played by no note: off the map, marked in the list; its own
// end that plays brings it back.
TEST(ZoneMapPicture, AZoneItsGroupsEndSilencesIsNotDrawn)
{
    for (const char* groupText : {" end=-1", " offset=300 end=200"}) {
        SCOPED_TRACE(groupText);
        MapWindow m(1024, 690); // c = 8, b = 5
        m.add(61, 61, 0, 127).Samplename = QStringLiteral("a.wav");
        m.add(70, 72, 0, 127).Samplename = QStringLiteral("b.wav");
        for (mp_Zones& z : m.w.instrument.ZoneSamples)
            z.Sampleend = -1; // none of their own
        m.w.instrument.mapGroups[0].ExtendedParameters = QString::fromUtf8(groupText);
        m.w.ZeichneNeu();
        EXPECT_EQ(m.at(572, 300), kBackground);
        EXPECT_EQ(m.w.zoneAtMapPoint(572, 300, 1024, 690), -1);
        ASSERT_EQ(m.w.listBoxSampleNames->count(), 2);
        EXPECT_EQ(m.w.listBoxSampleNames->item(0)->text(), QStringLiteral("0: a.wav (no note plays it)"));
        EXPECT_EQ(m.w.listBoxSampleNames->item(1)->text(), QStringLiteral("1: b.wav (no note plays it)"));

        m.w.instrument.ZoneSamples[1].Sampleend = 5000;
        m.w.ZeichneNeu();
        EXPECT_NE(m.at(572, 300), kBackground);
        EXPECT_EQ(m.w.zoneAtMapPoint(572, 300, 1024, 690), 1);
        EXPECT_EQ(m.w.listBoxSampleNames->item(1)->text(), QStringLiteral("1: b.wav"));
    }
}

// A zone whose low key is above its high key is played by no note: the list
// says so as it does of every such zone, and no click on the map catches
// it; keys put in order bring it back.
TEST(ZoneMapPicture, AZoneWhoseLowKeyIsAboveItsHighKeyIsNamedSo)
{
    MapWindow m(1024, 690); // c = 8, b = 5
    m.add(61, 61, 0, 127).Samplename = QStringLiteral("a.wav");
    m.add(70, 60, 0, 127).Samplename = QStringLiteral("b.wav");
    m.w.ZeichneNeu();
    EXPECT_EQ(m.at(500, 300), kBackground);
    EXPECT_FALSE(m.w.instrument.ZoneSamples[0].HasCollision);
    EXPECT_EQ(m.w.zoneAtMapPoint(492, 300, 1024, 690), 0);
    EXPECT_EQ(m.w.zoneAtMapPoint(572, 300, 1024, 690), -1);
    ASSERT_EQ(m.w.listBoxSampleNames->count(), 2);
    EXPECT_EQ(m.w.listBoxSampleNames->item(0)->text(), QStringLiteral("0: a.wav"));
    EXPECT_EQ(m.w.listBoxSampleNames->item(1)->text(), QStringLiteral("1: b.wav (no note plays it)"));

    m.w.instrument.ZoneSamples[1].KeyHigh = 75;
    m.w.ZeichneNeu();
    EXPECT_NE(m.at(572, 300), kBackground);
    EXPECT_EQ(m.w.zoneAtMapPoint(572, 300, 1024, 690), 1);
    EXPECT_EQ(m.w.listBoxSampleNames->item(1)->text(), QStringLiteral("1: b.wav"));
}
