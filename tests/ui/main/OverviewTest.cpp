#include "ZoneMapTestSupport.h"

#include "ui/tools/wndwGlobalZones.h"

#include "ui/main/SamplePreview.h"

#include <QScreen>
#include <QApplication>
#include <QPainter>

namespace {

struct Zone {
    qint64 kl, kh;
    bool collision;
};

void load(MapWindow& m, const std::vector<Zone>& zones)
{
    m.w.instrument.ZoneSamples.clear();
    for (const Zone& z : zones)
        m.add(z.kl, z.kh, 0, 127).HasCollision = z.collision;
}

TEST(Overview, BuiltHiddenOnTheFirstRedrawAtItsDesignSize)
{
    MapWindow m;
    m.w.ZeichneNeu();
    wndwGlobalZones* overview = m.w.globalZones();
    EXPECT_FALSE(overview->isVisible());
    EXPECT_EQ(overview->windowTitle(), QStringLiteral("All zones / all groups - Navigator"));
    EXPECT_EQ(overview->offscreenCanvas2.size(), QSize(768, 64));
    EXPECT_EQ(m.w.picOfflineBufferCanvas2.size(), QSize(768, 64));
    EXPECT_EQ(m.w.globalZones(), overview);
    EXPECT_EQ(overview->minimumSize(), QSize(256, 64));
    EXPECT_EQ(overview->maximumSize(), QSize(4000, 2000));
}

TEST(Overview, PictureOfBarsAndOctaveLines)
{
    MapWindow m;
    m.w.ZeichneZonesWieEXS();
    EXPECT_EQ(m.overviewAt(72, 30), rgb(75, 75, 75));
    EXPECT_EQ(m.overviewAt(73, 30), rgb(100, 100, 100));

    load(m, {{10, 20, false}, {20, 30, true}});
    m.w.instrument.ZoneSamples[0].Selected = true;
    m.w.instrument.ZoneSamples[1].looptune = 2;
    m.w.ZeichneZonesWieEXS();
    EXPECT_EQ(m.overviewAt(60, 4), rgb(0, 0, 0));   // outline, columns 60..125
    EXPECT_EQ(m.overviewAt(125, 4), rgb(0, 0, 0));
    EXPECT_EQ(m.overviewAt(126, 4), rgb(100, 100, 100));
    EXPECT_EQ(m.overviewAt(64, 4), rgb(100, 200, 100)); // selected
    EXPECT_EQ(m.overviewAt(64, 0), rgb(0, 0, 0));
    // Second bar one row down, dark red, hatched where u + v is even.
    EXPECT_EQ(m.overviewAt(123, 12), rgb(228, 49, 40));
    EXPECT_EQ(m.overviewAt(122, 12), rgb(150, 0, 0));
}

// A zone no note plays lies on no key here either; once a key line puts it
// on its keys again it is drawn.
TEST(Overview, AZoneNoNotePlaysIsNotDrawn)
{
    MapWindow m;
    load(m, {{10, 20, false}});
    m.w.instrument.ZoneSamples[0].ExtendedParameters = QStringLiteral(" key=-1 on_locc64=0 on_hicc64=63");
    m.w.ZeichneZonesWieEXS();
    EXPECT_EQ(m.overviewAt(60, 4), rgb(100, 100, 100));
    EXPECT_EQ(m.overviewAt(64, 4), rgb(100, 100, 100));
    m.w.instrument.ZoneSamples[0].ExtendedParameters += QStringLiteral(" hikey=20");
    m.w.ZeichneZonesWieEXS();
    EXPECT_EQ(m.overviewAt(60, 4), rgb(0, 0, 0));
    EXPECT_EQ(m.overviewAt(64, 4), rgb(150, 150, 150));
}

TEST(Overview, HitTestTable)
{
    struct Case {
        const char* what;
        std::vector<Zone> zones;
        QPoint point;
        qint64 hit;
    } cases[] = {
        {"no zones", {}, {10, 4}, -1},
        {"single bar", {{10, 20, false}}, {60, 4}, 0},
        {"its last column", {{10, 20, false}}, {125, 8}, 0},
        {"past its last column", {{10, 20, false}}, {126, 4}, -1},
        {"below its bottom line", {{10, 20, false}}, {60, 9}, -1},
        {"adjacent ranges share a row", {{0, 9, false}, {10, 20, false}}, {62, 4}, 1},
        {"a shared key sends it down", {{10, 20, false}, {20, 30, false}}, {130, 12}, 1},
        {"stacked, later on top", {{0, 1, false}, {0, 4, false}, {8, 9, false}, {3, 10, false}},
         {20, 12}, 3},
        {"stacked, the earlier one", {{0, 1, false}, {0, 4, false}, {8, 9, false}, {3, 10, false}},
         {10, 12}, 1},
        {"stacked, top row", {{0, 1, false}, {0, 4, false}, {8, 9, false}, {3, 10, false}},
         {50, 4}, 2},
        {"the hatch lets a bar in", {{10, 20, true}, {0, 10, false}}, {62, 4}, 1},
        {"without the hatch it goes down", {{10, 20, false}, {0, 10, false}}, {62, 4}, 0},
        {"without the hatch, row 2", {{10, 20, false}, {0, 10, false}}, {5, 12}, 1},
        {"hatch the other way round", {{0, 10, true}, {10, 20, false}}, {70, 12}, 1},
        {"reversed range is never hit", {{20, 10, false}}, {100, 4}, -1},
    };
    for (const Case& c : cases) {
        MapWindow m;
        load(m, c.zones);
        m.w.ZeichneZonesWieEXS(); // the picture the click is tested against
        EXPECT_EQ(m.w.OverviewHitTest(c.point.x(), c.point.y()), c.hit) << c.what;
    }
}

TEST(Overview, TenZonesOnTheSameKeys)
{
    MapWindow m;
    load(m, std::vector<Zone>(10, Zone{0, 5, false}));
    m.w.ZeichneZonesWieEXS();
    EXPECT_EQ(m.w.OverviewHitTest(5, 60), 6);
    EXPECT_EQ(m.w.OverviewHitTest(5, 63), 7); // only its top line lies inside
    EXPECT_EQ(m.w.OverviewHitTest(5, 0), 0);
}

TEST(Overview, HitTestNeedsAPicture)
{
    MapWindow m;
    load(m, {{0, 127, false}});
    EXPECT_EQ(m.w.OverviewHitTest(10, 4), -1);
    EXPECT_TRUE(m.w.picOfflineBufferCanvas2.isNull());
}

TEST(Overview, PaintRebuildsAndCloseOnlyHides)
{
    MapWindow m;
    wndwGlobalZones* overview = m.w.globalZones();
    QImage target(768, 64, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter g(&target);
        overview->Canvas2_Paint(overview->Canvas2(), g); // no picture yet: nothing
    }
    EXPECT_EQ(QColor(target.pixel(10, 30)), QColor(Qt::white));
    EXPECT_TRUE(m.w.picOfflineBufferCanvas2.isNull());

    m.w.ZeichneZonesWieEXS();
    m.add(0, 127, 0, 127); // changed after the last picture
    {
        QPainter g(&target);
        overview->Canvas2_Paint(overview->Canvas2(), g);
    }
    EXPECT_EQ(QColor(target.pixel(10, 4)), rgb(150, 150, 150));

}

TEST(Overview, DisclosureShowsAndHidesIt)
{
    MapWindow m;
    m.w.setGeometry(30, 50, 900, 540);
    wndwGlobalZones* overview = m.w.globalZones();
    ASSERT_TRUE(m.w.DisclosureTriangle1->isEnabled());
    m.w.DisclosureTriangle1->setValue(true);
    EXPECT_TRUE(overview->isVisible());
    EXPECT_TRUE(App::instance()->prefs.prefs_GlobalZonesOverview);
    EXPECT_EQ(overview->width(), 900);

    EXPECT_FALSE(overview->close()); // the close button only clears the disclosure
    EXPECT_FALSE(m.w.DisclosureTriangle1->value());
    EXPECT_FALSE(overview->isVisible());
    EXPECT_FALSE(App::instance()->prefs.prefs_GlobalZonesOverview);
    EXPECT_EQ(m.w.globalZones(), overview);
    EXPECT_TRUE(overview->Event_CancelClose(false)); // already clear: refused all the same
    EXPECT_FALSE(overview->Event_CancelClose(true)); // quitting closes
}

class RecordingPreview : public SamplePreview {
public:
    QStringList autoPlayed;
    void Audio_Play(const QString&) override {}
    void Audio_PlayAutoPlay(const QString& path) override { autoPlayed << path; }
    void Audio_Stop() override {}
};

TEST(Overview, ClickPreviewsTheHitZoneWithAutoplay)
{
    MapWindow m;
    RecordingPreview preview;
    m.w.setSamplePreview(&preview);
    mp_Zones& z = m.add(10, 20, 0, 127, 0);
    z.pathtosample = QStringLiteral("/samples/");
    z.Samplename = QStringLiteral("a.wav");
    m.w.SelectZonenWieEXS(62, 4); // no overview picture yet: ignored
    m.w.ZeichneZonesWieEXS();
    m.w.SelectZonenWieEXS(62, 4);
    EXPECT_TRUE(preview.autoPlayed.isEmpty()); // autoplay off
    m.w.chkBoxAutoPlay->setChecked(true);
    m.w.SelectZonenWieEXS(62, 4);
    m.w.SelectZonenWieEXS(300, 40); // no bar: the empty path, which plays nothing
    EXPECT_EQ(preview.autoPlayed, QStringList({QStringLiteral("/samples/a.wav"), QString()}));
}

TEST(Overview, SizeFollowsTheWindow)
{
    MapWindow m;
    wndwGlobalZones* overview = m.w.globalZones();
    overview->setGeometry(10, 10, 1000, 100);
    overview->followSize();
    EXPECT_EQ(overview->offscreenCanvas2.size(), QSize(1000, 100));
    m.w.ZeichneZonesWieEXS();
    EXPECT_EQ(m.w.picOfflineBufferCanvas2.size(), QSize(1000, 100));
}

TEST(Overview, PlacementTopTable)
{
    struct Case {
        const char* version;
        int mainTop, mainHeight, overviewHeight, screenHeight, top;
    } cases[] = {
        {"10.14.6", 50, 540, 64, 900, 607},
        {"11.2.3", 50, 540, 64, 900, 610},
        {"10.15.7", 279, 540, 64, 900, 836}, // exactly fits
        {"12", 279, 540, 64, 900, 450},
        {"10.15.1", 300, 540, 64, 900, 450},
        {"11.0", 300, 540, 64, 901, 450},
        {"10.14.0", 300, 540, 500, 900, 450},
        {"10.1", 50, 540, 64, 900, 610},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window1::overviewTopFor(QString::fromLatin1(c.version), c.mainTop, c.mainHeight,
                                          c.overviewHeight, c.screenHeight),
                  c.top)
            << c.version << " " << c.mainTop;
}

TEST(Overview, PlacedUnderTheMainWindowAsWideAsIt)
{
    MapWindow m;
    m.w.setGeometry(30, 50, 900, 540);
    m.w.PlatziereGlobalZones();
    wndwGlobalZones* overview = m.w.globalZones();
    EXPECT_EQ(overview->geometry().left(), 30);
    EXPECT_EQ(overview->width(), 900);
    EXPECT_EQ(overview->height(), 64);
    EXPECT_EQ(overview->offscreenCanvas2.size(), QSize(900, 64));
    EXPECT_FALSE(overview->isVisible());
}

// Where the rule's place would leave the overview below the screen (a
// window low on it, an overview taller than the rule's half), it stays on
// the screen's available area.
TEST(Overview, PlacedOnTheScreen)
{
    MapWindow m;
    const QRect area = m.w.screen()->availableGeometry();
    wndwGlobalZones* overview = m.w.globalZones();
    for (const int height : {64, area.height() * 2 / 3}) {
        overview->resize(overview->width(), height);
        m.w.setGeometry(area.left() + 30, area.top() + area.height() - 100, 600, 80);
        m.w.PlatziereGlobalZones();
        const QRect placed = overview->geometry();
        EXPECT_GE(placed.top(), area.top()) << height;
        EXPECT_LE(placed.top() + placed.height(), area.top() + area.height()) << height;
    }
}

} // namespace
