// The zone commands that walk every zone once, against the walks they
// replaced (one zone erased at a time, a pass over all zones per key asked),
// on random instruments: keys and velocities out of range or the wrong way
// round, several groups, zones selected here and there.
#include "EditingFixture.h"

#include "model/VeloSplits.h"
#include "settings/Preferences.h"

#include <algorithm>
#include <random>

namespace {

// ---- the walks as they were ----

void fillEmptyKeysAsBefore(Instrument& ins, const QString& mode, const Preferences& prefs)
{
    const QString m = mode.trimmed().toLower();
    const bool upOnly = m == QLatin1String("up");
    const bool downOnly = m == QLatin1String("down");
    const bool both = !upOnly && !downOnly;
    if (ins.ZoneSamples.empty())
        return;
    qint64 p = prefs.prefs_distributeEvenly;
    if (p < 0 || p > 6)
        p = 1;
    std::vector<bool> stoppedUp(ins.ZoneSamples.size(), false);
    std::vector<bool> stoppedDown(ins.ZoneSamples.size(), false);
    auto step = [&](bool up) {
        std::vector<bool>& stopped = up ? stoppedUp : stoppedDown;
        qint64 grown = 0;
        for (size_t k = 0; k < ins.ZoneSamples.size(); ++k) {
            mp_Zones& z = ins.ZoneSamples[k];
            // A zone no note plays lies on no key: the tool leaves it alone.
            if (z.GroupNumber != ins.SelectedGroup || ins.playsOnNoNote(z))
                continue;
            z.Selected = false;
            if (stopped[k])
                continue;
            if (!ins.IstNochPlatzFreiNebenZone(static_cast<qint64>(k), up ? QStringLiteral("rechts")
                                                                           : QStringLiteral("links"))) {
                stopped[k] = true;
                continue;
            }
            if (up)
                ++z.KeyHigh;
            else
                --z.KeyLow;
            ++grown;
        }
        return grown;
    };
    for (;;) {
        qint64 grown = 0;
        if ((upOnly || both) && p != 4)
            grown += step(true);
        if (both && (p == 0 || p == 5))
            grown += step(true);
        if (both && p == 0)
            grown += step(true);
        if (both && (p == 2 || p == 6))
            grown += step(false);
        if (both && p == 2)
            grown += step(false);
        if ((downOnly || both) && p != 3)
            grown += step(false);
        if (grown == 0)
            break;
    }
    if ((upOnly || downOnly) && (p == 3 || p == 4))
        while (step(upOnly) > 0) {
        }
}

void deleteAllZonesOfGroupAsBefore(Instrument& ins)
{
    if (!ins.GroupHasSamples())
        return;
    ins.GeraedeLaeuftUpdate = true;
    ins.SelectNone();
    for (qint64 i = static_cast<qint64>(ins.ZoneSamples.size()) - 1; i >= 0; --i)
        if (ins.ZoneSamples[static_cast<size_t>(i)].GroupNumber == ins.SelectedGroup)
            ins.DeleteSingleSample(i);
    ins.GeraedeLaeuftUpdate = false;
}

void trimGroupVelocityAsBefore(Instrument& ins)
{
    QString deletedList;
    qint64 deletedCount = 0;
    if (!ins.ZoneSamples.empty() && !ins.mapGroups.empty()) {
        const qint64 shown = ins.SelectedGroup;
        if (shown >= 0 && shown < static_cast<qint64>(ins.mapGroups.size())) {
            const mp_Groups& g = ins.mapGroups[static_cast<size_t>(shown)];
            for (qint64 i = static_cast<qint64>(ins.ZoneSamples.size()) - 1; i >= 0; --i) {
                const mp_Zones& z = ins.ZoneSamples[static_cast<size_t>(i)];
                if (z.GroupNumber != shown)
                    continue;
                if (z.VeloHigh < g.VeloLow || g.VeloHigh < z.VeloLow) {
                    deletedList += QStringLiteral("\r\n") + z.Samplename;
                    ++deletedCount;
                    ins.DeleteSingleSample(i);
                }
            }
            for (mp_Zones& z : ins.ZoneSamples) {
                if (z.GroupNumber != shown)
                    continue;
                if (z.VeloLow < g.VeloLow)
                    z.VeloLow = g.VeloLow;
                if (z.VeloHigh > g.VeloHigh)
                    z.VeloHigh = g.VeloHigh;
            }
        }
        ins.SelectNone();
    }
    if (deletedCount > 0)
        ins.host().showMessage(QStringLiteral("The following zones have been deleted from this group: ") +
                               QStringLiteral("\r\n") + deletedList);
}

void sortZonesAsBefore(Instrument& ins)
{
    std::stable_sort(ins.ZoneSamples.begin(), ins.ZoneSamples.end(), [](const mp_Zones& a, const mp_Zones& b) {
        if (a.KeyLow != b.KeyLow)
            return a.KeyLow < b.KeyLow;
        return a.VeloLow < b.VeloLow;
    });
}

std::vector<VeloSplitRow> buildSplitRowsAsBefore(const Instrument& ins, qint64 group, bool allGroups)
{
    std::vector<VeloSplitRow> rows;
    auto addOnce = [&rows](qint64 low, qint64 high, const char* kind) {
        for (const VeloSplitRow& r : rows)
            if (r.oldLow == low && r.oldHigh == high && r.kind == QLatin1String(kind))
                return;
        VeloSplitRow row;
        row.oldLow = low;
        row.oldHigh = high;
        row.kind = QLatin1String(kind);
        rows.push_back(row);
    };
    for (const mp_Zones& z : ins.ZoneSamples)
        if (allGroups || z.GroupNumber == group)
            addOnce(z.VeloLow, z.VeloHigh, VeloSplits::kZone);
    if (allGroups)
        for (const mp_Groups& g : ins.mapGroups)
            addOnce(g.VeloLow, g.VeloHigh, VeloSplits::kGroup);
    return rows;
}

void applySplitRowsAsBefore(Instrument& ins, const std::vector<VeloSplitRow>& rows, qint64 group, bool allGroups)
{
    auto rowFor = [&rows](qint64 low, qint64 high, const char* kind) -> const VeloSplitRow* {
        for (const VeloSplitRow& r : rows)
            if (r.oldLow == low && r.oldHigh == high &&
                (r.kind.isEmpty() || r.kind.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0))
                return &r;
        return nullptr;
    };
    for (mp_Zones& z : ins.ZoneSamples) {
        if (!allGroups && z.GroupNumber != group)
            continue;
        const VeloSplitRow* r = rowFor(z.VeloLow, z.VeloHigh, VeloSplits::kZone);
        if (!r || !r->changes())
            continue;
        z.VeloLow = r->resultLow();
        z.VeloHigh = r->resultHigh();
    }
    if (!allGroups)
        return;
    for (mp_Groups& g : ins.mapGroups) {
        const VeloSplitRow* r = rowFor(g.VeloLow, g.VeloHigh, VeloSplits::kGroup);
        if (!r || !r->changes())
            continue;
        if (r->newLow >= 0) {
            g.VeloLow = r->newLow;
            g.Name = VeloSplits::rewriteVelocityLabel(g.Name, QStringLiteral("LoVel:"), r->newLow);
        }
        if (r->newHigh >= 0) {
            g.VeloHigh = r->newHigh;
            g.Name = VeloSplits::rewriteVelocityLabel(g.Name, QStringLiteral("HiVel:"), r->newHigh);
        }
    }
}

// ---- random instruments ----

struct Random {
    std::mt19937 rng;
    explicit Random(unsigned seed) : rng(seed) {}
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // Mostly inside 0..127; now and then beyond either end.
    int midi() { return pick(0, 15) == 0 ? pick(-4, 132) : pick(0, 127); }
    // A range from low: mostly narrow, now and then the wrong way round.
    int above(int low, int spread) { return pick(0, 7) == 0 ? midi() : low + pick(0, spread); }
};

void fillRandomly(EditingFixture& f, Random& r, int zones, int groups)
{
    for (int i = 0; i < zones; ++i) {
        const int keyLow = r.midi();
        const int veloLow = r.pick(0, 3) == 0 ? r.midi() : 16 * r.pick(0, 7);
        mp_Zones& z = f.add(keyLow, r.above(keyLow, 6), veloLow, r.above(veloLow, 40), r.pick(0, groups - 1),
                            QStringLiteral("z%1.wav").arg(i));
        z.Selected = r.pick(0, 4) == 0;
    }
    f.ins.SampleNrWirdPerMausEditiert = zones > 0 ? r.pick(-1, zones - 1) : -1;
}

struct ZoneState {
    QString name;
    qint64 keyLow, keyHigh, veloLow, veloHigh, group;
    bool selected;
    bool operator==(const ZoneState&) const = default;
};

std::vector<ZoneState> stateOf(const Instrument& ins)
{
    std::vector<ZoneState> r;
    for (const mp_Zones& z : ins.ZoneSamples)
        r.push_back({z.Samplename, z.KeyLow, z.KeyHigh, z.VeloLow, z.VeloHigh, z.GroupNumber, z.Selected});
    return r;
}

} // namespace

TEST(ZoneCommandsReference, FillEmptyKeysGrowsAsAPassPerKeyWould)
{
    Random r(20261219);
    const char* modes[] = {"UpDown", "Up", "Down"};
    for (int round = 0; round < 300; ++round) {
        const int groups = r.pick(1, 3);
        EditingFixture a(groups, r.pick(0, groups - 1));
        fillRandomly(a, r, r.pick(0, 40), groups);
        EditingFixture b(groups, a.ins.SelectedGroup);
        b.ins.ZoneSamples = a.ins.ZoneSamples;
        Preferences prefs;
        prefs.prefs_distributeEvenly = r.pick(-1, 7);
        const QString mode = QString::fromLatin1(modes[r.pick(0, 2)]);
        a.ins.CorrectMapUpDown(mode, prefs);
        fillEmptyKeysAsBefore(b.ins, mode, prefs);
        ASSERT_TRUE(stateOf(a.ins) == stateOf(b.ins)) << "round " << round;
    }
}

TEST(ZoneCommandsReference, DeleteAllZonesOfGroupLeavesWhatErasingOneByOneLeft)
{
    Random r(7);
    for (int round = 0; round < 200; ++round) {
        const int groups = r.pick(1, 3);
        EditingFixture a(groups, r.pick(0, groups - 1));
        fillRandomly(a, r, r.pick(0, 30), groups);
        EditingFixture b(groups, a.ins.SelectedGroup);
        b.ins.ZoneSamples = a.ins.ZoneSamples;
        b.ins.SampleNrWirdPerMausEditiert = a.ins.SampleNrWirdPerMausEditiert;
        a.host.askAnswers = {1};
        a.ins.EditDeleteallzonesfromgroup_Action();
        deleteAllZonesOfGroupAsBefore(b.ins);
        ASSERT_TRUE(stateOf(a.ins) == stateOf(b.ins)) << "round " << round;
        EXPECT_EQ(a.ins.SampleNrWirdPerMausEditiert, b.ins.SampleNrWirdPerMausEditiert) << "round " << round;
    }
}

TEST(ZoneCommandsReference, TrimGroupVelocityDeletesAndNamesAsErasingOneByOneDid)
{
    Random r(11);
    for (int round = 0; round < 200; ++round) {
        const int groups = r.pick(1, 3);
        EditingFixture a(groups, r.pick(-1, groups));
        fillRandomly(a, r, r.pick(0, 30), groups);
        for (mp_Groups& g : a.ins.mapGroups) {
            g.VeloLow = r.midi();
            g.VeloHigh = r.above(int(g.VeloLow), 80);
        }
        EditingFixture b(groups, a.ins.SelectedGroup);
        b.ins.mapGroups = a.ins.mapGroups;
        b.ins.ZoneSamples = a.ins.ZoneSamples;
        b.ins.SampleNrWirdPerMausEditiert = a.ins.SampleNrWirdPerMausEditiert;
        a.ins.ToolsConvertGroupVelocitytoZones_Action();
        trimGroupVelocityAsBefore(b.ins);
        ASSERT_TRUE(stateOf(a.ins) == stateOf(b.ins)) << "round " << round;
        EXPECT_EQ(a.ins.SampleNrWirdPerMausEditiert, b.ins.SampleNrWirdPerMausEditiert) << "round " << round;
        EXPECT_EQ(a.host.messages, b.host.messages) << "round " << round;
    }
}

TEST(ZoneCommandsReference, SortZonesOrdersAsSortingTheRecordsDid)
{
    Random r(3);
    for (int round = 0; round < 200; ++round) {
        const int groups = r.pick(1, 3);
        EditingFixture a(groups, 0);
        // Few distinct keys, so that many zones tie and their order shows.
        const int zones = r.pick(0, 60);
        for (int i = 0; i < zones; ++i)
            a.add(r.pick(0, 4) == 0 ? r.midi() : r.pick(58, 61), 0, r.pick(0, 3) * 32, 127, r.pick(0, groups - 1),
                  QStringLiteral("z%1.wav").arg(i));
        EditingFixture b(groups, 0);
        b.ins.ZoneSamples = a.ins.ZoneSamples;
        a.ins.SortZones();
        sortZonesAsBefore(b.ins);
        ASSERT_TRUE(stateOf(a.ins) == stateOf(b.ins)) << "round " << round;
    }
}

TEST(ZoneCommandsReference, VelocitySplitsListAndRemapAsScanningTheTableDid)
{
    Random r(5);
    const QString kinds[] = {QStringLiteral("zone"), QStringLiteral("group"), QStringLiteral("Zone"), QString()};
    for (int round = 0; round < 200; ++round) {
        const int groups = r.pick(1, 3);
        EditingFixture a(groups, 0);
        fillRandomly(a, r, r.pick(0, 40), groups);
        for (mp_Groups& g : a.ins.mapGroups) {
            g.VeloLow = 16 * r.pick(0, 7);
            g.VeloHigh = r.above(int(g.VeloLow), 40);
            g.Name = QStringLiteral("G LoVel: %1 HiVel: %2").arg(g.VeloLow).arg(g.VeloHigh);
        }
        const qint64 group = r.pick(0, groups - 1);
        const bool allGroups = r.pick(0, 1) == 1;
        const std::vector<VeloSplitRow> listed = VeloSplits::buildRows(a.ins, group, allGroups);
        const std::vector<VeloSplitRow> listedBefore = buildSplitRowsAsBefore(a.ins, group, allGroups);
        ASSERT_EQ(listed.size(), listedBefore.size()) << "round " << round;
        for (size_t i = 0; i < listed.size(); ++i) {
            ASSERT_EQ(listed[i].oldLow, listedBefore[i].oldLow) << "round " << round;
            ASSERT_EQ(listed[i].oldHigh, listedBefore[i].oldHigh) << "round " << round;
            ASSERT_EQ(listed[i].kind, listedBefore[i].kind) << "round " << round;
        }
        // A table as the window hands it over: rows repeated, kinds in other
        // letters or missing, new bounds here and there.
        std::vector<VeloSplitRow> table = listed;
        for (int extra = r.pick(0, 4); extra > 0 && !listed.empty(); --extra)
            table.push_back(listed[size_t(r.pick(0, int(listed.size()) - 1))]);
        for (VeloSplitRow& row : table) {
            if (r.pick(0, 3) == 0)
                row.kind = kinds[r.pick(0, 3)];
            row.newLow = r.pick(0, 2) == 0 ? r.pick(0, 127) : -1;
            row.newHigh = r.pick(0, 2) == 0 ? r.pick(0, 127) : -1;
        }
        EditingFixture b(groups, 0);
        b.ins.mapGroups = a.ins.mapGroups;
        b.ins.ZoneSamples = a.ins.ZoneSamples;
        VeloSplits::applyRows(a.ins, table, group, allGroups);
        applySplitRowsAsBefore(b.ins, table, group, allGroups);
        ASSERT_TRUE(stateOf(a.ins) == stateOf(b.ins)) << "round " << round;
        EXPECT_EQ(a.groupNames(), b.groupNames()) << "round " << round;
        for (size_t g = 0; g < a.ins.mapGroups.size(); ++g) {
            EXPECT_EQ(a.ins.mapGroups[g].VeloLow, b.ins.mapGroups[g].VeloLow) << "round " << round;
            EXPECT_EQ(a.ins.mapGroups[g].VeloHigh, b.ins.mapGroups[g].VeloHigh) << "round " << round;
        }
    }
}
