// Edge catching with mouse editing on, as a person presses and drags: a press
// catches the edge whose drawn line lies within 4 pixels, for all four edges
// alike, and the drag moves that edge alone, however many other edges it
// sweeps over.
#include "ZoneMapSelectionWindow.h"

#include "ui/main/ZoneMapGeometry.h"

#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

using ZoneMapGeometry::EdgeLines;

enum Edge : qint64 { None = 0, KeyHigh = 1, KeyLow = 2, VeloHigh = 3, VeloLow = 4 };

// The lines of zone n where the picture draws them.
EdgeLines drawnLines(const SelectionWindow& m, qint64 n)
{
    const mp_Zones& z = m.w.instrument.ZoneSamples[size_t(n)];
    return ZoneMapGeometry::edgeLines(z.KeyLow, z.KeyHigh, z.VeloLow, z.VeloHigh,
                                      ZoneMapGeometry::Geometry(m.w.Canvas1->size()));
}

void selectBefore(SelectionWindow& m, qint64 zone)
{
    if (zone >= 0)
        m.w.SelectSingleSampleByNumber(zone);
}

std::string selectedBefore(qint64 zone)
{
    return zone < 0 ? "nothing selected before" : "zone " + std::to_string(zone) + " selected before";
}

// What a press at p catches: the pointer shown over p first, then the press;
// the finger must promise exactly what the press holds.
struct Press {
    bool finger;
    qint64 held;
    std::vector<qint64> selected;
};
Press pressAt(SelectionWindow& m, QPoint p)
{
    m.w.Canvas1_MouseMove(m.map(), p.x(), p.y());
    Press r;
    r.finger = m.map()->cursor().shape() == Qt::PointingHandCursor;
    QTest::mousePress(m.map(), Qt::LeftButton, Qt::NoModifier, p);
    r.held = m.w.heldEdge();
    r.selected = m.selected();
    QTest::mouseRelease(m.map(), Qt::LeftButton, Qt::NoModifier, p);
    return r;
}

// A press at from, a smooth move to `to` in steps of at most 2 pixels at a
// person's pace (events and the panel's timer run between the steps), and
// the release there. The edge held before the release comes back.
qint64 sweep(SelectionWindow& m, QPoint from, QPoint to)
{
    QTest::mousePress(m.map(), Qt::LeftButton, Qt::NoModifier, from);
    const QPoint d = to - from;
    const int steps = std::max(1, (std::max(std::abs(d.x()), std::abs(d.y())) + 1) / 2);
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(m.map(), from + QPoint(d.x() * i / steps, d.y() * i / steps));
        QTest::qWait(2);
    }
    const qint64 held = m.w.heldEdge();
    QTest::mouseRelease(m.map(), Qt::LeftButton, Qt::NoModifier, to);
    return held;
}

} // namespace

TEST(ZoneEdgeDrag, ADragMovesOnlyTheEdgeItsPressCaught)
{
    // On the laid-out map: c4 on x 288..431 and y 147..244 (its top line);
    // d4 above it, its bottom line at y 146; e on x 480..545 below velocity
    // 64; f on x 570..605. Velocity 30 lies at y 198, velocity 85 at 113.
    const std::vector<Z> zones = {
        {48, 71, 0, 63}, {48, 71, 64, 127}, {80, 90, 0, 63}, {95, 100, 0, 127}};
    const char* const unchanged[] = {"48..71/0..63", "48..71/64..127", "80..90/0..63", "95..100/0..127"};
    const struct {
        const char* what;
        std::vector<qint64> selectedBefore;
        QPoint press, to;
        qint64 held;
        std::vector<qint64> selected;
        qint64 changed; // the zone that changes, -1 none
        const char* after;
    } cases[] = {
        {"inside c4 at velocity 30, far from any edge, up over its top edge and d4", {-1, 0, 1}, {360, 198},
         {360, 113}, None, {0}, -1, ""},
        {"c4's top edge up over d4", {-1, 0, 2}, {360, 147}, {360, 113}, VeloHigh, {0}, 0, "48..71/0..85"},
        // Where two lines form one border, it belongs to the selected zone.
        {"the border of c4 and d4, d4 selected: d4's bottom edge", {1}, {360, 147}, {360, 113}, VeloLow, {1}, 1,
         "48..71/85..127"},
        {"c4's right edge over e's and f's edges", {-1, 0, 2}, {431, 200}, {600, 200}, KeyHigh, {0}, 0,
         "48..99/0..63"},
        {"from empty space over e's and f's edges", {-1, 2, 3}, {460, 200}, {700, 200}, None, {}, -1, ""},
        {"from inside e left over c4's right edge", {-1, 0}, {510, 200}, {300, 200}, None, {2}, -1, ""},
        {"from inside d4 down over the border and c4's bottom edge", {-1, 0, 1}, {360, 100}, {360, 240}, None,
         {1}, -1, ""},
    };
    SelectionWindow m;
    for (const auto& c : cases)
        for (const qint64 before : c.selectedBefore) {
            SCOPED_TRACE(std::string(c.what) + ", " + selectedBefore(before));
            m.load(zones);
            selectBefore(m, before);
            EXPECT_EQ(sweep(m, c.press, c.to), c.held);
            EXPECT_EQ(m.selected(), c.selected);
            for (qint64 n = 0; n < 4; ++n)
                EXPECT_EQ(m.zone(n), QLatin1String(n == c.changed ? c.after : unchanged[n])) << "zone " << n;
        }
}

// Presses 5 pixels either side of each drawn line of a zone with neighbours
// all round: the line and the 4 pixels either side catch its edge, and
// where nothing is caught the zone under the pointer is selected.
TEST(ZoneEdgeDrag, EveryDrawnLineCatchesItsEdgeWithinFourPixelsOnACrowdedMap)
{
    WideWindow m;
    // T in the middle, off the octave lines; A above, B below, L left and
    // R right of it, one key or two velocities apart; more zones round about.
    const std::vector<Z> zones = {{62, 66, 40, 80}, {62, 66, 83, 127}, {62, 66, 0, 37}, {52, 60, 40, 80},
                                  {68, 82, 40, 80}, {30, 45, 0, 127},  {90, 110, 0, 60}, {90, 110, 61, 127}};
    m.load(zones);
    const EdgeLines t = drawnLines(m, 0);
    EXPECT_EQ(t.keyLow, 770);
    EXPECT_EQ(t.keyHigh, 831);
    EXPECT_EQ(t.veloHigh, 398);
    EXPECT_EQ(t.veloLow, 702);
    const int midX = 800, midY = 550;

    // The lines are T's outline in the picture, selected or not.
    for (const qint64 before : {qint64(-1), qint64(0)}) {
        SCOPED_TRACE(selectedBefore(before));
        m.load(zones);
        selectBefore(m, before);
        m.w.ZeichneNeu();
        const QColor black = rgb(0, 0, 0);
        for (const QPoint p : {QPoint(t.keyLow, midY), QPoint(t.keyHigh, midY), QPoint(midX, t.veloHigh),
                               QPoint(midX, t.veloLow)})
            EXPECT_EQ(m.at(p.x(), p.y()), black) << p.x() << "," << p.y();
        for (const QPoint p : {QPoint(t.keyLow - 1, midY), QPoint(t.keyLow + 1, midY), QPoint(t.keyHigh - 1, midY),
                               QPoint(t.keyHigh + 1, midY), QPoint(midX, t.veloHigh - 1),
                               QPoint(midX, t.veloHigh + 1), QPoint(midX, t.veloLow - 1),
                               QPoint(midX, t.veloLow + 1)})
            EXPECT_NE(m.at(p.x(), p.y()), black) << p.x() << "," << p.y();
    }

    const struct {
        const char* line;
        qint64 edge;
        QPoint at, across; // a point of the line, one pixel across it
        int inward;        // the sign of the offsets that lie inside T
    } lines[] = {
        {"left", KeyLow, {t.keyLow, midY}, {1, 0}, +1},
        {"right", KeyHigh, {t.keyHigh, midY}, {1, 0}, -1},
        {"top", VeloHigh, {midX, t.veloHigh}, {0, 1}, +1},
        {"bottom", VeloLow, {midX, t.veloLow}, {0, 1}, -1},
    };
    for (const qint64 before : {qint64(-1), qint64(0), qint64(1), qint64(3)})
        for (const auto& l : lines)
            for (int offset = -5; offset <= 5; ++offset) {
                const QPoint p = l.at + offset * l.across;
                SCOPED_TRACE(testing::Message() << selectedBefore(before) << ", " << l.line << " line "
                                                << offset << " (" << p.x() << "," << p.y() << ")");
                m.load(zones);
                selectBefore(m, before);
                const Press r = pressAt(m, p);
                EXPECT_EQ(r.finger, r.held != None);
                if (std::abs(offset) <= 4) {
                    EXPECT_EQ(r.held, l.edge);
                    EXPECT_EQ(r.selected, std::vector<qint64>{0});
                } else {
                    EXPECT_EQ(r.held, None);
                    EXPECT_EQ(r.selected, offset * l.inward > 0 ? std::vector<qint64>{0} : std::vector<qint64>{});
                }
            }
}

// In a gap of 6 pixels between two zones, the upper 3 pixels catch the upper
// zone's bottom edge and the lower 3 the lower zone's top edge; the same
// across a gap of one key column. The selection before changes nothing.
TEST(ZoneEdgeDrag, ANarrowGapGoesToTheNearerLine)
{
    SelectionWindow m;
    // 0 above 1 at keys 60..64; 2 left of 3 at velocities 0..127; 4 far off.
    const std::vector<Z> zones = {
        {60, 64, 30, 127}, {60, 64, 0, 25}, {90, 99, 0, 127}, {101, 110, 0, 127}, {10, 20, 0, 127}};
    m.load(zones);
    const int upperBottom = drawnLines(m, 0).veloLow, lowerTop = drawnLines(m, 1).veloHigh;
    const int leftRight = drawnLines(m, 2).keyHigh, rightLeft = drawnLines(m, 3).keyLow;
    EXPECT_EQ(upperBottom, 198);
    EXPECT_EQ(lowerTop, 205);
    EXPECT_EQ(leftRight, 599);
    EXPECT_EQ(rightLeft, 606);

    // From 5 pixels inside the first zone's line to 5 inside the second's:
    // which zone the press selects and whether it catches that zone's edge.
    const struct {
        int second;
        bool caught;
    } across[] = {{0, false}, {0, true}, {0, true}, {0, true}, {0, true}, {0, true},
                  {0, true},  {0, true}, {0, true}, {1, true}, {1, true}, {1, true},
                  {1, true},  {1, true}, {1, true}, {1, true}, {1, true}, {1, false}};
    const struct {
        const char* gap;
        QPoint from, step;
        qint64 first, second;
        qint64 firstEdge, secondEdge;
    } gaps[] = {
        {"between a bottom and a top", {375, upperBottom - 5}, {0, 1}, 0, 1, VeloLow, VeloHigh},
        {"between a right and a left", {leftRight - 5, 150}, {1, 0}, 2, 3, KeyHigh, KeyLow},
    };
    for (const auto& g : gaps)
        for (const qint64 before : {qint64(-1), qint64(4), g.first, g.second})
            for (int i = 0; i < int(std::size(across)); ++i) {
                const QPoint p = g.from + i * g.step;
                SCOPED_TRACE(testing::Message() << g.gap << ", " << selectedBefore(before) << ", at " << p.x()
                                                << "," << p.y());
                const qint64 zone = across[i].second ? g.second : g.first;
                const qint64 edge = !across[i].caught ? None : across[i].second ? g.secondEdge : g.firstEdge;
                m.load(zones);
                selectBefore(m, before);
                const Press r = pressAt(m, p);
                EXPECT_EQ(r.finger, r.held != None);
                EXPECT_EQ(r.held, edge);
                EXPECT_EQ(r.selected, std::vector<qint64>{zone});
            }
}
