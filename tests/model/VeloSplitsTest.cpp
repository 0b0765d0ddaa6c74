/*
 * Checks the velocity-split table from listing to applying. buildRows collects the distinct
 * velocity ranges of the zones and, for all groups, of the groups too; applyRows moves records
 * from a row's old range to its new one, where a new bound of -1 leaves the old value. The kind of
 * a row decides whether it speaks for zones or groups. The helpers reduce rows and zones to plain
 * pairs, so that a whole table is compared in one expectation.
 */
#include "model/VeloSplits.h"

#include "EditingFixture.h"

#include <gtest/gtest.h>

namespace {

struct Pair {
    qint64 low, high;
    const char* kind;
    // Going through QByteArray compares the text; two plain char pointers would be compared by
    // address.
    bool operator==(const Pair& o) const { return low == o.low && high == o.high && QByteArray(kind) == o.kind; }
};

// Drops the new bounds after checking that a freshly built row has both at -1, which stands for no
// new value. A kind other than "zone" comes out as "group".
std::vector<Pair> pairsOf(const std::vector<VeloSplitRow>& rows)
{
    std::vector<Pair> out;
    for (const VeloSplitRow& r : rows) {
        EXPECT_EQ(r.newLow, -1);
        EXPECT_EQ(r.newHigh, -1);
        out.push_back({r.oldLow, r.oldHigh, r.kind == QLatin1String("zone") ? "zone" : "group"});
    }
    return out;
}

VeloSplitRow row(qint64 oldLow, qint64 oldHigh, qint64 newLow, qint64 newHigh, const char* kind = "zone")
{
    VeloSplitRow r;
    r.oldLow = oldLow;
    r.oldHigh = oldHigh;
    r.newLow = newLow;
    r.newHigh = newHigh;
    r.kind = QLatin1String(kind);
    return r;
}

// The ranges come in zone order, so a result also shows which zone took which range.
std::vector<std::pair<qint64, qint64>> velocities(const Instrument& ins)
{
    std::vector<std::pair<qint64, qint64>> out;
    for (const mp_Zones& z : ins.ZoneSamples)
        out.emplace_back(z.VeloLow, z.VeloHigh);
    return out;
}

using V = std::vector<std::pair<qint64, qint64>>;

} // namespace

TEST(VeloSplits, TableListsEachPairOncePerKindInFirstOccurrenceOrder)
{
    EditingFixture f(3, 1);
    f.ins.mapGroups[0].VeloLow = 0, f.ins.mapGroups[0].VeloHigh = 63;
    f.ins.mapGroups[1].VeloLow = 0, f.ins.mapGroups[1].VeloHigh = 127;
    f.ins.mapGroups[2].VeloLow = 0, f.ins.mapGroups[2].VeloHigh = 63;
    // The third and fourth arguments are the velocity bounds, the fifth is the group. Group 1 has
    // the range 0 to 63 twice, to be listed once.
    f.add(0, 10, 100, 127, 0);
    f.add(0, 10, 0, 63, 1);
    f.add(0, 10, 0, 63, 1);
    f.add(0, 10, 64, 127, 1);
    f.add(0, 10, 20, 10, 1); // inverted in the model: listed as it stands
    f.add(0, 10, 10, 20, 2);

    EXPECT_EQ(pairsOf(VeloSplits::buildRows(f.ins, 1, false)),
              (std::vector<Pair>{{0, 63, "zone"}, {64, 127, "zone"}, {20, 10, "zone"}}));
    // Duplicates are dropped within a kind: 0 to 63 stays once as a zone row and once as a group
    // row, although groups 0 and 2 both have it.
    EXPECT_EQ(pairsOf(VeloSplits::buildRows(f.ins, 1, true)),
              (std::vector<Pair>{{100, 127, "zone"}, {0, 63, "zone"}, {64, 127, "zone"}, {20, 10, "zone"},
                                 {10, 20, "zone"}, {0, 63, "group"}, {0, 127, "group"}}));
    // The shown group without zones lists nothing, its own range included.
    EXPECT_TRUE(VeloSplits::buildRows(f.ins, 3, false).empty());

    EditingFixture empty(1);
    EXPECT_TRUE(VeloSplits::buildRows(empty.ins, 0, false).empty());
    EXPECT_EQ(pairsOf(VeloSplits::buildRows(empty.ins, 0, true)), (std::vector<Pair>{{0, 127, "group"}}));
}

TEST(VeloSplits, EveryRecordIsMappedByTheRangeItHadBeforeWhateverTheRowOrder)
{
    struct Case {
        const char* what;
        std::vector<VeloSplitRow> rows;
        V expected;
    };
    // Applied one after the other, the swap rows would turn 0 to 63 into 64 to 127 and then back
    // again. In the chain, 0 to 63 must stop at 0 to 31 and not go on to 0 to 15. Both hold only
    // if the rows are matched against the old ranges.
    const Case cases[] = {
        {"swap", {row(0, 63, 64, 127), row(64, 127, 0, 63)}, {{64, 127}, {0, 63}, {0, 31}}},
        {"swap, rows the other way", {row(64, 127, 0, 63), row(0, 63, 64, 127)}, {{64, 127}, {0, 63}, {0, 31}}},
        {"chain is not followed", {row(0, 63, 0, 31), row(0, 31, 0, 15)}, {{0, 31}, {64, 127}, {0, 15}}},
        {"three layers", {row(0, 63, 0, 42), row(64, 127, 86, 127), row(0, 31, 43, 85)},
         {{0, 42}, {86, 127}, {43, 85}}},
        {"one bound only", {row(0, 63, -1, 50), row(64, 127, 51, -1)}, {{0, 50}, {51, 127}, {0, 31}}},
        {"a new value of 0", {row(64, 127, 0, -1)}, {{0, 63}, {0, 127}, {0, 31}}},
        {"nothing chosen", {row(0, 63, -1, -1)}, {{0, 63}, {64, 127}, {0, 31}}},
        {"pairs must match whole", {row(0, 64, 1, 2), row(10, 50, 1, 2)}, {{0, 63}, {64, 127}, {0, 31}}},
    };
    for (const Case& c : cases) {
        EditingFixture f(1);
        f.add(0, 10, 0, 63);
        // One zone is selected, yet the cases expect changes in all three: the selection does not
        // limit the scope.
        f.add(0, 10, 64, 127).Selected = true;
        f.add(0, 10, 0, 31);
        VeloSplits::applyRows(f.ins, c.rows, 0, false);
        EXPECT_EQ(velocities(f.ins), c.expected) << c.what;
    }
}

TEST(VeloSplits, ScopeIsTheShownGroupUnlessAllGroupsAndKindsStayApart)
{
    const std::vector<VeloSplitRow> rows = {row(0, 63, 10, 53), row(0, 127, 20, 100, "group")};
    {
        EditingFixture f(2, 0);
        f.ins.mapGroups[0].VeloLow = 0, f.ins.mapGroups[0].VeloHigh = 63;
        f.add(0, 10, 0, 63, 0);
        f.add(0, 10, 0, 63, 1);
        f.add(0, 10, 0, 127, 0);
        // The count returned is of changed records: here just zone 0, as zone 1 is in the other
        // group and zone 2 matches only the group row.
        EXPECT_EQ(VeloSplits::applyRows(f.ins, rows, 0, false), 1);
        EXPECT_EQ(velocities(f.ins), (V{{10, 53}, {0, 63}, {0, 127}}));
        // Without the all-groups scope no group changes, the shown one included.
        EXPECT_EQ(f.ins.mapGroups[0].VeloHigh, 63);
        EXPECT_EQ(f.ins.mapGroups[1].VeloHigh, 127);
    }
    {
        EditingFixture f(2, 0);
        f.ins.mapGroups[0].VeloLow = 0, f.ins.mapGroups[0].VeloHigh = 63;
        f.add(0, 10, 0, 63, 0);
        f.add(0, 10, 0, 63, 1);
        f.add(0, 10, 0, 127, 0);
        // Three changes: zones 0 and 1 by the zone row, and group 1 by the group row. Group 0 has
        // 0 to 63, which only the zone row names.
        EXPECT_EQ(VeloSplits::applyRows(f.ins, rows, 0, true), 3);
        EXPECT_EQ(velocities(f.ins), (V{{10, 53}, {10, 53}, {0, 127}})) << "a group row changes no zone";
        EXPECT_EQ(f.ins.mapGroups[0].VeloLow, 0) << "a zone row changes no group";
        EXPECT_EQ(f.ins.mapGroups[0].VeloHigh, 63);
        EXPECT_EQ(f.ins.mapGroups[1].VeloLow, 20);
        EXPECT_EQ(f.ins.mapGroups[1].VeloHigh, 100);
        EXPECT_EQ(f.ins.SelectedGroup, 0);
    }
}

TEST(VeloSplits, GroupsAreRemappedAlsoInAnInstrumentWithoutZones)
{
    EditingFixture f(2);
    // The numbers in a group's name follow its new range; the other group's name has no such
    // labels and stays as it is.
    f.ins.mapGroups[0].Name = QStringLiteral("Group 1 LoVel: 0 HiVel: 127 - Release");
    VeloSplits::applyRows(f.ins, {row(0, 127, 64, 100, "group")}, 0, true);
    EXPECT_EQ(f.ins.mapGroups[0].VeloLow, 64);
    EXPECT_EQ(f.ins.mapGroups[1].VeloHigh, 100);
    EXPECT_EQ(f.ins.mapGroups[0].Name, QStringLiteral("Group 1 LoVel: 64 HiVel: 100 - Release"));
    EXPECT_EQ(f.ins.mapGroups[1].Name, QStringLiteral("G1"));
}

TEST(VeloSplits, GroupNameLabelsTakeTheNewNumbers)
{
    struct Case {
        const char* name;
        const char* label;
        qint64 value;
        const char* expected;
    };
    // The whole run of digits after a label is replaced, so 007 becomes 0, while the space or tab
    // before it stays. The label is found in any case, keeps its spelling and may stand inside a
    // word; without digits after it nothing changes.
    const Case cases[] = {
        {"Group 01", "LoVel:", 5, "Group 01"},
        {"Group 2 LoVel: 0 HiVel: 127", "LoVel:", 64, "Group 2 LoVel: 64 HiVel: 127"},
        {"LoVel:007 and LoVel:\t12", "LoVel:", 0, "LoVel:0 and LoVel:\t0"},
        {"LoVel: x HiVel:9", "LoVel:", 3, "LoVel: x HiVel:9"},
        {"XHiVel:9", "HiVel:", 100, "XHiVel:100"},
        {"lovel: 9", "LoVel:", 1, "lovel: 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VeloSplits::rewriteVelocityLabel(QString::fromLatin1(c.name), QString::fromLatin1(c.label), c.value),
                  QString::fromLatin1(c.expected))
            << c.name;
}

TEST(VeloSplits, AnInvertedRowIsFoundButAnUnchangedOneIsNot)
{
    // A new bound is checked against the old one where its partner is -1: row 0 becomes 10 to 63
    // and is fine, row 1 is 90 to 80.
    EXPECT_EQ(VeloSplits::firstInvertedRow({row(0, 63, 10, -1), row(64, 127, 90, 80)}), 1);
    // The new low of 81 meets the old high of 80.
    EXPECT_EQ(VeloSplits::firstInvertedRow({row(40, 80, 81, -1)}), 0);
    // Equal bounds are a range of one velocity, not an inverted one: these rows give 80 to 80 and
    // 60 to 60.
    EXPECT_EQ(VeloSplits::firstInvertedRow({row(40, 80, 80, -1), row(60, 80, -1, 60)}), -1);
    EXPECT_EQ(VeloSplits::firstInvertedRow({row(80, 60, -1, -1)}), -1) << "an inverted model range left alone";
}
