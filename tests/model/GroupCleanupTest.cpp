#include "model/Instrument.h"

#include "EditingFixture.h"

#include <gtest/gtest.h>

namespace {

struct Fixture {
    ScriptedHost host;
    Instrument ins{&host};

    Fixture(const QStringList& groups, const std::vector<qint64>& zoneGroups, qint64 shown)
    {
        for (const QString& name : groups) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = name;
            ins.mapGroups.push_back(g);
        }
        for (qint64 n : zoneGroups) {
            mp_Zones z;
            z.GroupNumber = n;
            ins.ZoneSamples.push_back(z);
        }
        ins.SelectedGroup = shown;
    }
    QStringList groupNames() const { return ::groupNames(ins); }
    std::vector<qint64> zoneGroups() const { return ::zoneGroups(ins); }
};

} // namespace

TEST(GroupCleanup, WorkedExample)
{
    Fixture f({"G0", "G1", "G2", "G3"}, {1, 3, 3}, 3);
    f.ins.ZoneSamples[2].Selected = true;
    f.ins.BereinigeUngenutzteGruppen();
    EXPECT_EQ(f.groupNames(), (QStringList{"G1", "G3"}));
    EXPECT_EQ(f.zoneGroups(), (std::vector<qint64>{0, 1, 1}));
    EXPECT_EQ(f.ins.SelectedGroup, 1);
    EXPECT_TRUE(f.ins.ZoneSamples[2].Selected);
    EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(f.host.timerStates, (QList<bool>{false, true}));
    EXPECT_EQ(f.host.groupRebuilds, 1);
}

TEST(GroupCleanup, EarlyReturnsTouchNothing)
{
    for (auto* f : {new Fixture({"A", "B", "C"}, {}, 2), new Fixture({"A"}, {5}, 0)}) {
        f->ins.GeraedeLaeuftUpdate = true;
        const QStringList before = f->groupNames();
        f->ins.BereinigeUngenutzteGruppen();
        EXPECT_EQ(f->groupNames(), before);
        EXPECT_TRUE(f->ins.GeraedeLaeuftUpdate);
        EXPECT_TRUE(f->host.timerStates.isEmpty());
        EXPECT_EQ(f->host.groupRebuilds, 0);
        delete f;
    }
}

TEST(GroupCleanup, Cases)
{
    const struct {
        const char* what;
        QStringList groups;
        std::vector<qint64> zones;
        qint64 shown;
        QStringList groupsAfter;
        std::vector<qint64> zonesAfter;
        qint64 shownAfter;
    } cases[] = {
        {"every group used", {"A", "B"}, {1, 0}, 1, {"A", "B"}, {1, 0}, 1},
        {"the shown group can change", {"A", "B", "C"}, {1, 2}, 1, {"B", "C"}, {0, 1}, 1},
        {"shown group past the end", {"A", "B", "C"}, {0, 1}, 2, {"A", "B"}, {0, 1}, 1},
        {"the last group stays", {"A", "B", "C"}, {7, -1}, 0, {"C"}, {5, -1}, 0},
        {"numbers outside the array", {"A", "B", "C"}, {2, 9, -3}, 0, {"C"}, {0, 7, -3}, 0},
    };
    for (const auto& c : cases) {
        Fixture f(c.groups, c.zones, c.shown);
        f.ins.BereinigeUngenutzteGruppen();
        EXPECT_EQ(f.groupNames(), c.groupsAfter) << c.what;
        EXPECT_EQ(f.zoneGroups(), c.zonesAfter) << c.what;
        EXPECT_EQ(f.ins.SelectedGroup, c.shownAfter) << c.what;
        EXPECT_EQ(f.host.groupRebuilds, 1) << c.what;
    }
}
