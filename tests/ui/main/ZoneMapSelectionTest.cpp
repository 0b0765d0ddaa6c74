#include "ZoneMapSelectionWindow.h"

#include "ui/main/SamplePreview.h"
#include "ui/main/ZoneMapCanvas.h"
#include "ui/tools/wndwNewZone.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <optional>
#include <vector>

namespace {

class RecordingPreview : public SamplePreview {
public:
    QStringList autoPlayed;
    void Audio_Play(const QString&) override {}
    void Audio_PlayAutoPlay(const QString& path) override { autoPlayed << path; }
    void Audio_Stop() override {}
};

// ---- selection ----

TEST(ZoneSelection, OneZoneOfTheWholeInstrumentAndItsGroupShown)
{
    SelectionWindow m;
    m.load({{0, 10, 0, 127, 0}, {20, 30, 0, 127, 1}, {40, 50, 0, 127, 0}});
    m.w.instrument.ZoneSamples[0].Selected = true;
    m.w.instrument.ZoneSamples[2].Selected = true;

    m.w.SelectSingleSampleByNumber(1);
    EXPECT_EQ(m.selected(), std::vector<qint64>{1});
    EXPECT_EQ(m.w.instrument.SelectedGroup, 1);
    EXPECT_EQ(m.w.mnuGroup->currentIndex(), 1);
    EXPECT_EQ(m.w.instrument.SampleNrWirdPerMausEditiert, 1);
    EXPECT_TRUE(m.w.bvlbtn_ChangeSample->isEnabled());
    EXPECT_EQ(m.w.instrument.GetActiveSamplezoneNumber(), 1);

    // Again: stays selected, group kept.
    m.w.SelectSingleSampleByNumber(1);
    EXPECT_EQ(m.selected(), std::vector<qint64>{1});
    EXPECT_EQ(m.w.instrument.SelectedGroup, 1);

    for (qint64 none : {qint64(-1), qint64(3), qint64(-7)}) {
        SCOPED_TRACE(none);
        m.w.SelectSingleSampleByNumber(1);
        m.w.SelectSingleSampleByNumber(none);
        EXPECT_TRUE(m.selected().empty());
        EXPECT_EQ(m.w.instrument.SelectedGroup, 1);
        EXPECT_EQ(m.w.instrument.SampleNrWirdPerMausEditiert, -1); // never an index past the zones
        EXPECT_FALSE(m.w.bvlbtn_ChangeSample->isEnabled());
    }

    m.w.SelectSingleSampleByNumber(2);
    m.w.instrument.SelectNone();
    EXPECT_TRUE(m.selected().empty());
    EXPECT_EQ(m.w.instrument.SampleNrWirdPerMausEditiert, -1);
    EXPECT_FALSE(m.w.bvlbtn_ChangeSample->isEnabled());
}

// ---- clicks ----

TEST(ZoneMapClick, PointerGeometryAtTheLaidOutSize)
{
    // Mouse editing off: on these maps every pixel lies near a drawn edge,
    // which a press catches with it on.
    SelectionWindow m(false);
    std::vector<Z> columns, rows;
    for (qint64 k = 0; k < 128; ++k)
        columns.push_back({k, k, 0, 127});
    for (qint64 v = 0; v < 128; ++v)
        rows.push_back({0, 127, v, v});
    struct Case {
        QPoint p;
        qint64 key, velocity;
    } cases[] = {{{100, 150}, 16, 62}, {{10, 0}, 1, 127},   {{10, 49}, 1, 127}, {{10, 50}, 1, 127},
                 {{10, 51}, 1, 127},   {{10, 52}, 1, 126},  {{767, 244}, 127, 0}, {{5, 100}, 0, 95},
                 {{6, 100}, 1, 95}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        m.load(columns);
        m.click(c.p);
        EXPECT_EQ(m.selected(), std::vector<qint64>{c.key});
        m.load(rows);
        m.click(c.p);
        EXPECT_EQ(m.selected(), std::vector<qint64>{c.velocity});
    }
}

TEST(ZoneMapClick, SelectsTheZoneOfTheShownGroupUnderThePoint)
{
    // 0 and 1 overlap on keys 20..25, 2 touches 1 at key 30 / 31, 3 lies in
    // group 1 over 0, 4 is above 2 in velocity.
    const std::vector<Z> zones = {{10, 25, 0, 127, 0}, {20, 30, 0, 63, 0}, {31, 40, 0, 63, 0},
                                  {10, 25, 0, 127, 1}, {31, 40, 64, 127, 0}};
    struct Case {
        const char* what;
        QPoint p;
        std::vector<qint64> hit;
        std::optional<std::vector<qint64>> hitWithMouseEditing = std::nullopt; // where it differs
    } cases[] = {
        {"first zone alone", {70, 150}, {0}},
        {"overlap: the higher index", {130, 200}, {1}},
        {"overlap above the lower zone: only the first", {130, 100}, {0}},
        {"last column of 1", {185, 200}, {1}},
        {"first column of 2", {186, 200}, {2}},
        // Velocity 64 lies under the pointer, the top line of 2 is drawn there.
        {"above 2 in velocity 64", {200, 147}, {4}, std::vector<qint64>{2}},
        {"velocity 63 is 2's", {200, 148}, {2}},
        {"keyboard strip over 0", {70, 10}, {0}},
        {"keyboard strip over 1 only", {175, 10}, {}},
        {"empty space", {600, 150}, {}},
    };
    for (const bool mouseEditing : {false, true}) {
        SelectionWindow m(mouseEditing);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (mouseEditing ? ", mouse editing on" : ""));
            const std::vector<qint64> hit = mouseEditing ? c.hitWithMouseEditing.value_or(c.hit) : c.hit;
            m.load(zones);
            m.w.instrument.ZoneSamples[3].Selected = true; // another group's selection goes too
            m.click(c.p);
            EXPECT_EQ(m.selected(), hit);
            EXPECT_EQ(m.w.instrument.SelectedGroup, 0);
            EXPECT_EQ(m.w.instrument.SampleNrWirdPerMausEditiert, hit.empty() ? -1 : hit[0]);
            EXPECT_EQ(m.w.focusWidget(), m.w.blankEditField);
        }
        // Only a zone of another group under the point: nothing.
        m.load({{10, 25, 0, 127, 1}});
        m.click({70, 150});
        EXPECT_TRUE(m.selected().empty());
    }
}

TEST(ZoneMapClick, AutoplayPreviewsTheClickedZone)
{
    SelectionWindow m;
    RecordingPreview preview;
    m.w.setSamplePreview(&preview);
    m.load({{10, 20, 0, 127}});
    m.w.instrument.ZoneSamples[0].pathtosample = QStringLiteral("/samples/");
    m.w.instrument.ZoneSamples[0].Samplename = QStringLiteral("a.wav");
    m.click({70, 150});
    EXPECT_TRUE(preview.autoPlayed.isEmpty());
    m.w.chkBoxAutoPlay->setChecked(true);
    m.click({70, 150});
    m.click({600, 150});
    EXPECT_EQ(preview.autoPlayed, (QStringList{QStringLiteral("/samples/a.wav"), QString()}));
}

// ---- edge dragging ----

TEST(ZoneEdgeDrag, EachEdgeMovesAloneAndNeverPastTheOppositeOne)
{
    struct Case {
        const char* what;
        Z zone;
        QPoint press;
        std::vector<QPoint> through;
        const char* after;
        qint64 held;
    } cases[] = {
        // At 768 x 245 a key column is 6 pixels wide: zone 60..64 is drawn on
        // 360..389, its key lines lie at 360 and 389; a velocity row is 1.52
        // pixels high: velocity 100's top line lies at 91, velocity 20's
        // bottom line at 213, velocity 2's at 240.
        {"KeyHigh caught on its drawn border, no jump a pixel past it", {60, 64, 0, 127}, {389, 150},
         {{390, 150}, {392, 150}}, "60..64/0..127", 1},
        {"KeyHigh caught 2 pixels inside, widened in steps", {60, 64, 0, 127}, {387, 150},
         {{395, 150}, {403, 150}}, "60..66/0..127", 1},
        {"KeyHigh past the right side", {60, 64, 0, 127}, {389, 150}, {{2000, 150}}, "60..127/0..127", 1},
        {"KeyHigh narrowed, stops at KeyLow", {60, 64, 0, 127}, {389, 150}, {{374, 150}, {300, 150}},
         "60..60/0..127", 1},
        {"KeyLow narrowed to one key, stops there, follows back", {60, 64, 0, 127}, {362, 150},
         {{363, 150}, {384, 150}, {500, 150}, {370, 150}}, "62..64/0..127", 2},
        {"KeyLow past the left side", {60, 64, 0, 127}, {362, 150}, {{358, 150}, {-50, 150}}, "0..64/0..127",
         2},
        {"VeloHigh", {60, 64, 0, 100}, {370, 93}, {{370, 92}, {370, 60}}, "60..64/0..120", 3},
        {"VeloHigh above the map", {60, 64, 0, 100}, {370, 93}, {{370, 92}, {370, -300}}, "60..64/0..127", 3},
        {"VeloHigh stops at VeloLow", {60, 64, 20, 100}, {370, 93}, {{370, 240}}, "60..64/20..20", 3},
        {"VeloLow", {60, 64, 20, 100}, {370, 212}, {{370, 213}, {370, 240}}, "60..64/2..100", 4},
        {"VeloLow below the map", {60, 64, 20, 100}, {370, 212}, {{370, 213}, {370, 900}}, "60..64/0..100", 4},
        {"no line near: nothing", {60, 64, 0, 127}, {372, 150}, {{373, 150}, {372, 120}}, "60..64/0..127", 0},
        {"no line near the press: none caught when one comes near", {60, 64, 0, 127}, {372, 150},
         {{373, 150}, {387, 150}, {400, 150}}, "60..64/0..127", 0},
        {"one key wide: the nearer key line, KeyLow", {60, 60, 0, 127}, {362, 150}, {{361, 150}, {330, 150}},
         "55..60/0..127", 2},
        {"one key wide: the nearer key line, KeyHigh", {60, 60, 0, 127}, {363, 150}, {{380, 150}},
         "60..62/0..127", 1},
        {"as near a key line as a velocity line: the key edge", {60, 64, 0, 100}, {386, 94}, {{400, 60}},
         "60..66/0..100", 1},
        {"nearer a velocity line than a key line: the velocity edge", {60, 64, 0, 100}, {386, 93},
         {{400, 60}}, "60..64/0..120", 3},
        {"one key wide: its top edge", {60, 60, 0, 100}, {363, 92}, {{363, 60}}, "60..60/0..120", 3},
        {"one key wide: its bottom edge", {60, 60, 20, 100}, {363, 213}, {{363, 240}}, "60..60/2..100", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionWindow m;
        m.load({{10, 20, 0, 127}, c.zone});
        m.drag(c.press, c.through);
        EXPECT_EQ(m.zone(1), QLatin1String(c.after));
        EXPECT_EQ(m.zone(0), QLatin1String("10..20/0..127"));
        EXPECT_EQ(m.selected(), std::vector<qint64>{1});
        EXPECT_EQ(m.w.heldEdge(), 0); // released
        EXPECT_EQ(m.w.instrument.SampleNrWirdPerMausEditiert, 1);
        // The held edge, seen before the release.
        m.load({{10, 20, 0, 127}, c.zone});
        QTest::mousePress(m.map(), Qt::LeftButton, Qt::NoModifier, c.press);
        for (const QPoint& p : c.through)
            QTest::mouseMove(m.map(), p);
        EXPECT_EQ(m.w.heldEdge(), c.held);
        QTest::mouseRelease(m.map(), Qt::LeftButton, Qt::NoModifier, c.through.back());
    }
}

TEST(ZoneEdgeDrag, OffSettingStaleIndexAndButtonUp)
{
    {
        SelectionWindow m(false);
        m.load({{60, 64, 0, 127}});
        m.drag({382, 150}, {{383, 150}, {420, 150}});
        EXPECT_EQ(m.zone(0), QLatin1String("60..64/0..127"));
        EXPECT_EQ(m.w.instrument.SampleNrWirdPerMausEditiert, 0);
    }
    SelectionWindow m;
    // A drag step brings the whole zone into 0..127.
    m.load({{-5, 64, 0, 140}});
    m.w.instrument.ZoneSamples[0].RootKey = 300;
    m.drag({387, 150}, {{388, 150}, {400, 150}});
    EXPECT_EQ(m.zone(0), QLatin1String("0..66/0..127"));
    EXPECT_EQ(m.w.instrument.ZoneSamples[0].RootKey, 127);

    // An index past the zones ends the editing instead of reading past them.
    m.load({{60, 64, 0, 127}});
    m.w.SelectSingleSampleByNumber(0);
    m.w.mapButtonHeld = true;
    m.w.instrument.SampleNrWirdPerMausEditiert = 5;
    m.w.Canvas1_MouseDrag(m.map(), 383, 150);
    EXPECT_EQ(m.w.instrument.SampleNrWirdPerMausEditiert, -1);
    m.w.instrument.SampleNrWirdPerMausEditiert = 1;
    m.w.Canvas1_MouseMove(m.map(), 383, 150);
    EXPECT_EQ(m.w.instrument.SampleNrWirdPerMausEditiert, -1);
    EXPECT_EQ(m.map()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(m.zone(0), QLatin1String("60..64/0..127"));

    // A drag event with the button up ends the editing, the selection stays.
    m.w.SelectSingleSampleByNumber(0);
    m.w.mapButtonHeld = false;
    m.w.Canvas1_MouseDrag(m.map(), 383, 150);
    EXPECT_EQ(m.w.instrument.SampleNrWirdPerMausEditiert, -1);
    EXPECT_EQ(m.selected(), std::vector<qint64>{0});
    EXPECT_EQ(m.zone(0), QLatin1String("60..64/0..127"));
}

// A drag past the opposite edge stops at it, however many steps the pointer
// takes to get there.
TEST(ZoneEdgeDrag, PastTheOppositeEdgeStopsThereAtAnySpeed)
{
    // Keys 70..80, velocities 30..90 on the 768 x 245 map: key columns of 6
    // pixels; the edges' lines at x 420 and 486, y 106 and 199.
    const struct {
        const char* edge;
        QPoint press, target; // target: the line of key 93, key 50, velocity 10, velocity 110
        const char* result;
    } cases[] = {
        {"low key to 93", {420, 150}, {558, 150}, "80..80/30..90"},
        {"high key to 50", {486, 150}, {306, 150}, "70..70/30..90"},
        {"high velocity to 10", {450, 106}, {450, 228}, "70..80/30..30"},
        {"low velocity to 110", {450, 199}, {450, 77}, "70..80/90..90"},
    };
    for (const auto& c : cases) {
        for (const int steps : {1, 10}) {
            SCOPED_TRACE(std::string(c.edge) + ", steps " + std::to_string(steps));
            SelectionWindow m;
            m.load({{70, 80, 30, 90}});
            m.w.SelectSingleSampleByNumber(0);
            std::vector<QPoint> through;
            for (int i = 1; i <= steps; ++i)
                through.push_back(c.press + (c.target - c.press) * i / steps);
            m.drag(c.press, through);
            EXPECT_EQ(m.zone(0), QLatin1String(c.result));
        }
    }
}

TEST(ZoneEdgeDrag, HoverCursor)
{
    SelectionWindow m;
    m.load({{60, 64, 0, 127}});
    m.w.SelectSingleSampleByNumber(0);
    struct Case {
        QPoint p;
        Qt::CursorShape shape;
    } cases[] = {{{389, 150}, Qt::PointingHandCursor}, {{386, 150}, Qt::PointingHandCursor},
                 {{393, 150}, Qt::PointingHandCursor}, {{385, 150}, Qt::PointingHandCursor},
                 {{394, 150}, Qt::ArrowCursor},        {{384, 150}, Qt::ArrowCursor},
                 {{370, 150}, Qt::ArrowCursor},        {{356, 150}, Qt::PointingHandCursor},
                 {{355, 150}, Qt::ArrowCursor},        {{384, 49}, Qt::ArrowCursor},
                 {{384, 50}, Qt::PointingHandCursor},  {{370, 54}, Qt::PointingHandCursor},
                 {{370, 55}, Qt::ArrowCursor},         {{370, 244}, Qt::PointingHandCursor},
                 {{370, 240}, Qt::PointingHandCursor}, {{370, 239}, Qt::ArrowCursor},
                 {{370, 200}, Qt::ArrowCursor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        m.w.Canvas1_MouseMove(m.map(), c.p.x(), c.p.y());
        EXPECT_EQ(m.map()->cursor().shape(), c.shape);
    }
    m.w.Canvas1_MouseMove(m.map(), 389, 150);
    m.w.Canvas1_MouseExit(m.map());
    EXPECT_EQ(m.map()->cursor().shape(), Qt::ArrowCursor);
    App::instance()->prefs.prefs_mouseediting = false;
    m.w.Canvas1_MouseMove(m.map(), 389, 150);
    EXPECT_EQ(m.map()->cursor().shape(), Qt::ArrowCursor);
}

// The right and the top edge are caught where they are drawn: a press a
// little inside the drawn border holds the edge, however far the first step
// of the drag goes, and the edge follows to the line nearest the pointer.
TEST(ZoneEdgeDrag, TheDrawnRightAndTopEdgesAreCaughtOnAWideMap)
{
    WideWindow m;
    m.load({{60, 64, 0, 100}});
    m.click({770, 600});
    ASSERT_EQ(m.selected(), std::vector<qint64>{0});
    const int right = m.outline({790, 600}, {1, 0}).x();
    const int top = m.outline({770, 270}, {0, -1}).y();
    EXPECT_EQ(right, 806);
    EXPECT_EQ(top, 250);

    std::vector<qint64> seen;
    QTest::mousePress(m.map(), Qt::LeftButton, Qt::NoModifier, {right - 2, 600});
    for (int x = right - 2 + 8; x <= right - 2 + 48; x += 8) {
        QTest::mouseMove(m.map(), {x, 600});
        seen.push_back(m.keyHigh(0));
    }
    QTest::mouseRelease(m.map(), Qt::LeftButton, Qt::NoModifier, {right - 2 + 48, 600});
    EXPECT_EQ(seen, (std::vector<qint64>{64, 65, 66, 66, 67, 68}));

    m.load({{60, 64, 0, 100}});
    m.click({770, 600});
    seen.clear();
    QTest::mousePress(m.map(), Qt::LeftButton, Qt::NoModifier, {770, top + 2});
    for (int y = top + 2 - 8; y >= top + 2 - 32; y -= 8) {
        QTest::mouseMove(m.map(), {770, y});
        seen.push_back(m.veloHigh(0));
    }
    QTest::mouseRelease(m.map(), Qt::LeftButton, Qt::NoModifier, {770, top + 2 - 32});
    EXPECT_EQ(seen, (std::vector<qint64>{101, 102, 103, 104}));
    EXPECT_EQ(m.zone(0), QLatin1String("60..64/0..104"));
}

// On the border of two zones that touch, the press catches the selected
// zone's edge there: the selection does not go to the neighbour under the
// pointer, and no key or velocity is left empty between them.
TEST(ZoneEdgeDrag, ABorderOfTwoZonesMovesTheSelectedZonesEdge)
{
    WideWindow m;
    // 0 in the middle, 1 on its right, 2 above it; their outlines touch at
    // x 806 | 807 and y 249 | 250.
    const std::vector<Z> zones = {{50, 64, 0, 100}, {65, 80, 0, 100}, {50, 64, 101, 127}};
    const struct {
        const char* what;
        qint64 selected;
        QPoint pressedFrom, step, to;
        const char* after; // of the selected zone
    } cases[] = {
        {"right edge of the zone on the left", 0, {805, 600}, {1, 0}, {832, 600}, "50..66/0..100"},
        {"left edge of the zone on the right", 1, {805, 600}, {1, 0}, {795, 600}, "64..80/0..100"},
        {"top edge of the zone below", 0, {700, 248}, {0, 1}, {700, 235}, "50..64/0..102"},
        {"bottom edge of the zone above", 2, {700, 248}, {0, 1}, {700, 265}, "50..64/99..127"},
    };
    for (const auto& c : cases)
        for (int i = 0; i < 5; ++i) {
            const QPoint press = c.pressedFrom + i * c.step;
            SCOPED_TRACE(testing::Message() << c.what << " pressed at " << press.x() << "," << press.y());
            m.load(zones);
            m.w.SelectSingleSampleByNumber(c.selected);
            m.drag(press, {press + c.step, c.to});
            EXPECT_EQ(m.selected(), std::vector<qint64>{c.selected});
            for (qint64 n = 0; n < 3; ++n) {
                const Z& z = zones[size_t(n)];
                const QString unchanged =
                    QStringLiteral("%1..%2/%3..%4").arg(z.kl).arg(z.kh).arg(z.vl).arg(z.vh);
                EXPECT_EQ(m.zone(n), n == c.selected ? QString::fromLatin1(c.after) : unchanged);
            }
        }
}

// The finger pointer shows exactly where a press catches an edge.
TEST(ZoneEdgeDrag, TheHoverCursorShowsWhereAPressCatches)
{
    WideWindow m;
    m.load({{50, 64, 0, 100}, {65, 80, 0, 100}, {50, 64, 101, 127}});
    std::vector<QPoint> points;
    for (int x = 780; x <= 830; ++x)
        points.push_back({x, 600});
    for (int y = 40; y <= 275; ++y)
        points.push_back({700, y});
    for (int y = 990; y <= 999; ++y)
        points.push_back({700, y});
    int caught = 0;
    for (const QPoint& p : points) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        m.w.SelectSingleSampleByNumber(0);
        m.w.Canvas1_MouseMove(m.map(), p.x(), p.y());
        const bool finger = m.map()->cursor().shape() == Qt::PointingHandCursor;
        QTest::mousePress(m.map(), Qt::LeftButton, Qt::NoModifier, p);
        const bool held = m.w.heldEdge() != 0;
        QTest::mouseRelease(m.map(), Qt::LeftButton, Qt::NoModifier, p);
        EXPECT_EQ(finger, held);
        caught += finger ? 1 : 0;
    }
    // 4 pixels either side of 0's right line (806) and of 1's left line (807)
    // beside it; the top line of 2 (50) and the 4 pixels below it; 4 pixels
    // either side of 2's bottom line (249) and of 0's top line (250) beside
    // it; 0's bottom line, at the map's end, and the 4 pixels above it.
    EXPECT_EQ(caught, 10 + 5 + 10 + 5);
}

// An edge is caught only along its own zone: a press level with one of its
// lines but away from the zone selects what lies under the pointer, as with
// mouse editing off, and the finger pointer shows only where an edge is caught.
TEST(ZoneEdgeDrag, AnEdgeIsCaughtOnlyAlongItsZone)
{
    // c4 keys 40..50 (x 240..305); g4 keys 80..90, velocities 30..90, its
    // lines at x 480 and 545, y 106 and 198.
    const std::vector<Z> zones = {{40, 50, 0, 127}, {80, 90, 30, 90}};
    const struct {
        const char* what;
        QPoint press, to;
        bool finger;
        std::vector<qint64> selected;
        const char* g4; // after the drag
    } cases[] = {
        {"on c4 at the height of g4's top edge", {270, 106}, {270, 150}, false, {0}, "80..90/30..90"},
        {"on c4 at the height of g4's bottom edge", {270, 199}, {270, 150}, false, {0}, "80..90/30..90"},
        {"below g4 under its left edge", {480, 230}, {450, 230}, false, {}, "80..90/30..90"},
        {"right of g4 level with its top edge", {600, 106}, {600, 91}, false, {}, "80..90/30..90"},
        {"the left edge 4 pixels above its top end", {480, 102}, {450, 102}, true, {1}, "75..90/30..90"},
        {"the left edge 5 pixels above its top end", {480, 101}, {450, 101}, false, {}, "80..90/30..90"},
        {"the top edge 4 pixels past its right end", {549, 106}, {549, 91}, true, {1}, "80..90/30..100"},
        {"the top edge 5 pixels past its right end", {550, 106}, {550, 91}, false, {}, "80..90/30..90"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionWindow m;
        m.load(zones);
        m.w.SelectSingleSampleByNumber(1);
        m.w.Canvas1_MouseMove(m.map(), c.press.x(), c.press.y());
        EXPECT_EQ(m.map()->cursor().shape() == Qt::PointingHandCursor, c.finger);
        QTest::mousePress(m.map(), Qt::LeftButton, Qt::NoModifier, c.press);
        EXPECT_EQ(m.selected(), c.selected);
        QTest::mouseMove(m.map(), c.to);
        QTest::mouseRelease(m.map(), Qt::LeftButton, Qt::NoModifier, c.to);
        EXPECT_EQ(m.zone(1), QLatin1String(c.g4));
        EXPECT_EQ(m.zone(0), QLatin1String("40..50/0..127"));
    }
}

// ---- spans, nearness and neighbours ----

TEST(ZoneNeighbours, CommonSpansAndNearness)
{
    SelectionWindow m;
    struct Span {
        Z a, b;
        qint64 keys, velocities;
    } spans[] = {
        {{10, 20, 0, 127}, {15, 30, 20, 40}, 5, 20}, {{10, 20, 30, 90}, {20, 30, 30, 90}, 0, 60},
        {{10, 20, 0, 64}, {21, 30, 64, 127}, -1, 0}, {{10, 20, 0, 63}, {40, 50, 64, 127}, -1, -1},
        {{0, 127, 0, 10}, {60, 62, 50, 60}, 2, -1},
    };
    for (const Span& s : spans) {
        m.load({s.a, s.b});
        EXPECT_EQ(m.w.GetGemeinsamKeyzoneBereich(0, 1), s.keys);
        EXPECT_EQ(m.w.GetGemeinsamKeyzoneBereich(1, 0), s.keys);
        EXPECT_EQ(m.w.GetGemeinsamenVeloBereich(0, 1), s.velocities);
        EXPECT_EQ(m.w.GetGemeinsamenVeloBereich(1, 0), s.velocities);
    }
    m.load({{36, 48, 0, 127}});
    EXPECT_EQ(m.w.GetGemeinsamKeyzoneBereich(0, 0), 12);
    for (qint64 bad : {qint64(-1), qint64(1)}) {
        EXPECT_EQ(m.w.GetGemeinsamKeyzoneBereich(bad, 0), -1);
        EXPECT_EQ(m.w.GetGemeinsamenVeloBereich(0, bad), -1);
    }
    m.load({});
    EXPECT_EQ(m.w.GetGemeinsamKeyzoneBereich(0, 0), -1);

    EXPECT_TRUE(Window1::isintherange(100, 104, 4));
    EXPECT_TRUE(Window1::isintherange(104, 100, 4));
    EXPECT_FALSE(Window1::isintherange(100, 105, 4));
    EXPECT_TRUE(Window1::isintherange(-3, 3, 0));
    EXPECT_TRUE(Window1::isintherange(0, 0, 0));
    EXPECT_FALSE(Window1::isintherange(5, 5, -1));
}

TEST(ZoneNeighbours, LeftAndRight)
{
    SelectionWindow m;
    struct Case {
        const char* what;
        std::vector<Z> zones; // zone 0 is the given one
        qint64 left, right;
    } cases[] = {
        {"alone", {{40, 60, 0, 127}}, -1, -1},
        {"sharing the edge key is no neighbour", {{40, 60, 0, 127}, {20, 40, 0, 127}, {60, 70, 0, 127}}, -1, -1},
        {"one key beside", {{40, 60, 0, 127}, {20, 39, 0, 127}, {61, 70, 0, 127}}, 1, 2},
        {"an overlapping zone reaching further is none",
         {{40, 60, 0, 127}, {10, 50, 0, 127}, {0, 5, 0, 127}}, 2, -1},
        {"another group is ignored", {{40, 60, 0, 127}, {38, 39, 0, 127, 1}, {0, 5, 0, 127}}, 2, -1},
        {"nearest wins over velocity", {{40, 60, 0, 63}, {30, 38, 0, 63}, {30, 39, 64, 127}}, 2, -1},
        {"tie: the wider common velocity span",
         {{40, 60, 0, 63}, {30, 39, 50, 127}, {30, 39, 0, 127}, {61, 70, 60, 127}, {61, 70, 0, 30}}, 2, 4},
        {"tie with equal spans: the lower index", {{40, 60, 0, 127}, {30, 39, 0, 127}, {30, 39, 0, 127}}, 1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.load(c.zones);
        EXPECT_EQ(m.w.SampleLinks(0), c.left);
        EXPECT_EQ(m.w.SampleRechts(0), c.right);
    }
    EXPECT_EQ(m.w.SampleLinks(-1), -1);
    EXPECT_EQ(m.w.SampleRechts(3), -1);
}

TEST(ZoneNeighbours, AboveAndBelow)
{
    SelectionWindow m;
    struct Case {
        const char* what;
        std::vector<Z> zones;
        qint64 up, down;
    } cases[] = {
        {"tie: the larger key overlap", {{60, 64, 0, 63}, {60, 64, 64, 127}, {70, 74, 64, 127}}, 1, -1},
        {"tie, swapped", {{60, 64, 0, 63}, {70, 74, 64, 127}, {60, 64, 64, 127}}, 2, -1},
        {"tie with equal overlap: the lower index", {{60, 64, 0, 63}, {60, 64, 64, 127}, {60, 64, 64, 127}}, 1,
         -1},
        {"three tied: spans -1, 2, 4",
         {{60, 64, 0, 63}, {70, 74, 64, 127}, {62, 70, 64, 127}, {60, 64, 64, 127}}, 3, -1},
        {"a shared velocity is no neighbour", {{60, 64, 0, 63}, {60, 64, 63, 127}, {60, 64, 80, 127}}, 2, -1},
        {"covering is neither", {{60, 64, 40, 60}, {60, 64, 0, 127}}, -1, -1},
        {"edge to edge", {{60, 64, 0, 40}, {60, 64, 50, 60}, {60, 64, 45, 127}}, 2, -1},
        {"keys do not gate", {{60, 64, 0, 63}, {0, 10, 64, 80}, {60, 64, 90, 127}}, 1, -1},
        {"other groups", {{60, 64, 0, 63}, {60, 64, 64, 127, 1}, {60, 64, 100, 127}}, 2, -1},
        {"mirrored tie below", {{60, 64, 64, 127}, {60, 64, 0, 63}, {70, 74, 0, 63}}, -1, 1},
        {"mirrored tie below, swapped", {{60, 64, 64, 127}, {70, 74, 0, 63}, {60, 64, 0, 63}}, -1, 2},
        {"same ranges never", {{60, 64, 0, 63}, {60, 64, 0, 63}}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.load(c.zones);
        EXPECT_EQ(m.w.SampleOben(0), c.up);
        EXPECT_EQ(m.w.SampleUnten(0), c.down);
    }
    m.load({{60, 64, 0, 63}, {60, 64, 64, 127, 1}});
    EXPECT_EQ(m.w.SampleOben(1), -1); // alone in its group
    EXPECT_EQ(m.w.SampleOben(-1), -1);
    EXPECT_EQ(m.w.SampleUnten(2), -1);
}

// ---- keys ----

TEST(ZoneMapKeys, ArrowsStepToTheNeighbours)
{
    SelectionWindow m;
    RecordingPreview preview;
    m.w.setSamplePreview(&preview);
    m.load({{40, 47, 0, 63}, {48, 59, 0, 63}, {30, 35, 0, 63}, {40, 47, 64, 127}, {60, 70, 0, 63, 1}});
    m.w.instrument.ZoneSamples[1].Samplename = QStringLiteral("b.WAV");
    m.click({260, 200}); // zone 0
    ASSERT_EQ(m.selected(), std::vector<qint64>{0});
    struct Step {
        Qt::Key key;
        qint64 selected;
    } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 1}, {Qt::Key_Left, 0}, {Qt::Key_Left, 2},
                 {Qt::Key_Left, 2},  {Qt::Key_Up, 3},    {Qt::Key_Up, 3},    {Qt::Key_Down, 0},
                 {Qt::Key_Down, 0},  {Qt::Key_A, 0},     {Qt::Key_5, 0},
                 {Qt::Key_Tab, 0},   {Qt::Key_Return, 0}, {Qt::Key_Escape, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        QTest::keyClick(m.w.blankEditField, s.key);
        EXPECT_EQ(m.selected(), std::vector<qint64>{s.selected});
        EXPECT_EQ(m.w.instrument.SampleNrWirdPerMausEditiert, s.selected);
        EXPECT_TRUE(m.w.blankEditField->text().isEmpty());
    }
    EXPECT_TRUE(preview.autoPlayed.isEmpty());
    m.w.chkBoxAutoPlay->setChecked(true);
    QTest::keyClick(m.w.blankEditField, Qt::Key_Right);
    QTest::keyClick(m.w.blankEditField, Qt::Key_Right); // no neighbour: nothing plays
    EXPECT_EQ(preview.autoPlayed, QStringList{QStringLiteral("b.WAV")});

    // No active zone in the shown group: nothing moves.
    m.w.SelectSingleSampleByNumber(4);
    m.w.mnuGroup->setListIndex(0);
    QTest::keyClick(m.w.blankEditField, Qt::Key_Left);
    EXPECT_EQ(m.selected(), std::vector<qint64>{4});
}

TEST(ZoneMapKeys, DeleteRemovesTheActiveZoneAndEndsTheSelection)
{
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        SCOPED_TRACE(key);
        SelectionWindow m;
        m.load({{10, 20, 0, 127}, {30, 40, 0, 127}, {50, 60, 0, 127, 1}});
        m.w.instrument.ZoneSamples[2].Selected = true;
        m.click({190, 150}); // zone 1
        ASSERT_EQ(m.w.instrument.SampleNrWirdPerMausEditiert, 1);
        m.w.instrument.GeraedeLaeuftUpdate = false;
        QTest::keyClick(m.w.blankEditField, key);
        ASSERT_EQ(m.w.instrument.ZoneSamples.size(), 2u);
        EXPECT_EQ(m.zone(0), QLatin1String("10..20/0..127"));
        EXPECT_EQ(m.zone(1), QLatin1String("50..60/0..127"));
        EXPECT_TRUE(m.selected().empty());
        EXPECT_EQ(m.w.instrument.SampleNrWirdPerMausEditiert, -1);
        EXPECT_FALSE(m.w.bvlbtn_ChangeSample->isEnabled());
        EXPECT_FALSE(m.w.instrument.GeraedeLaeuftUpdate);
        // A drag right after finds no zone under edit.
        m.w.mapButtonHeld = true;
        m.w.Canvas1_MouseDrag(m.map(), 300, 150);
        EXPECT_EQ(m.zone(1), QLatin1String("50..60/0..127"));

        // No active zone: nothing removed, every selection cleared.
        m.w.instrument.ZoneSamples[1].Selected = true;
        QTest::keyClick(m.w.blankEditField, key);
        EXPECT_EQ(m.w.instrument.ZoneSamples.size(), 2u);
        EXPECT_TRUE(m.selected().empty());

        m.load({});
        QTest::keyClick(m.w.blankEditField, key);
        EXPECT_TRUE(m.w.instrument.ZoneSamples.empty());
    }
}

TEST(ZoneMapKeys, OnlyTheZoneMapsFocusPassesKeysOn)
{
    SelectionWindow m;
    m.load({{10, 20, 0, 127}, {30, 40, 0, 127}});
    m.click({70, 150});
    ASSERT_EQ(m.selected(), std::vector<qint64>{0});

    // Keys a list or a field lets pass up to the window are not the map's.
    m.w.listBoxSampleNames->setFocus();
    ASSERT_EQ(m.w.focusWidget(), m.w.listBoxSampleNames);
    QTest::keyClick(m.w.listBoxSampleNames, Qt::Key_Delete);
    QTest::keyClick(m.w.listBoxSampleNames, Qt::Key_Backspace);
    m.w.editFieldKeyLow->setFocus();
    ASSERT_EQ(m.w.focusWidget(), m.w.editFieldKeyLow);
    QTest::keyClick(m.w.editFieldKeyLow, Qt::Key_Backspace);
    EXPECT_FALSE(m.w.Event_KeyDown(QString(QChar(127))));
    EXPECT_FALSE(m.w.Event_KeyDown(QString(QChar(29))));
    EXPECT_EQ(m.w.instrument.ZoneSamples.size(), 2u);
    EXPECT_EQ(m.selected(), std::vector<qint64>{0});

    // With the zone map's focus the window's road works too.
    m.w.DeaktiviereAlleTextFelder();
    EXPECT_FALSE(m.w.Event_KeyDown(QString(QChar(29))));
    EXPECT_EQ(m.selected(), std::vector<qint64>{1});
}

// ---- paint and drop ----

TEST(ZoneMapPaint, KeepsTheUpdateFlagAsItWas)
{
    SelectionWindow m;
    m.load({{10, 20, 0, 127}});
    QImage target(768, 245, QImage::Format_RGB32);
    for (bool before : {true, false}) {
        m.w.instrument.GeraedeLaeuftUpdate = before;
        QPainter g(&target);
        m.w.Canvas1_Paint(m.map(), g);
        EXPECT_EQ(m.w.instrument.GeraedeLaeuftUpdate, before);
        EXPECT_EQ(m.w.instrument.updateFlagHolds, 0);
    }
    EXPECT_EQ(QColor(target.pixel(70, 150)), rgb(150, 150, 150)); // the zone, drawn
}

TEST(ZoneMapDrop, DroppedSamplesGoToTheImportWithTheirNames)
{
    SelectionWindow m;
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const char* name : {"a.wav", "b.flac"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        urls << QUrl::fromLocalFile(f.fileName());
    }
    // The canvas's drop event, as the form hooks it.
    emit m.map()->dropObject({urls[0].toLocalFile(), urls[1].toLocalFile()}, int(Qt::CopyAction));
    // The import window lists the folder with both selected, and has used the names.
    wndwNewZone* import = m.w.sampleImportWindow.existing();
    ASSERT_NE(import, nullptr);
    ASSERT_EQ(import->ListBox1->topLevelItemCount(), 2);
    EXPECT_EQ(import->ListBox1->selectedItems().size(), 2);
    EXPECT_TRUE(m.w.mehreredateienalsuebergabe.isEmpty());
    EXPECT_TRUE(m.w.instrument.ZoneSamples.empty());
}

} // namespace
