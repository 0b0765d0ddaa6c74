#include "EditingFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// ---- deleting a group ----

TEST(DeleteGroup, EmptyShownGroupGoesAndZonesKeepTheirGroups)
{
    struct Case {
        const char* what;
        int groups;
        qint64 shown;
        std::vector<qint64> zoneGroups;
        QStringList expGroups;
        std::vector<qint64> expZoneGroups;
        qint64 expShown;
    };
    const std::vector<Case> cases{
        {"middle group of four", 4, 1, {0, 3, 2, 3}, {"G0", "G2", "G3"}, {0, 2, 1, 2}, 2},
        {"five groups: the last becomes shown", 5, 1, {0, 4}, {"G0", "G2", "G3", "G4"}, {0, 3}, 3},
        {"first of two", 2, 0, {1, 1}, {"G1"}, {0, 0}, 0},
        {"the last group", 3, 2, {0, 1}, {"G0", "G1"}, {0, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditingFixture f(c.groups, c.shown);
        for (qint64 g : c.zoneGroups)
            f.add(0, 0, 0, 127, g).Selected = true;
        f.ins.SampleNrWirdPerMausEditiert = 0;
        f.ins.ActionDeleteGroup();
        EXPECT_EQ(groupNames(f.ins), c.expGroups);
        EXPECT_EQ(f.zoneGroups(), c.expZoneGroups);
        EXPECT_EQ(f.ins.SelectedGroup, c.expShown);
        EXPECT_TRUE(f.groupsConsistent());
        EXPECT_FALSE(f.anySelected());
        EXPECT_EQ(f.ins.SampleNrWirdPerMausEditiert, -1);
        EXPECT_EQ(f.host.groupRebuilds, 1);
        EXPECT_EQ(f.host.zoneImageRefreshes, 1);
        EXPECT_EQ(f.host.deleteGroupDialogOpenings, 0);
    }
}

TEST(DeleteGroup, NothingIsDeletedWithOneGroupOrNoZones)
{
    EditingFixture one(1, 0);
    one.add(0, 0).Selected = true;
    one.ins.ActionDeleteGroup();
    EXPECT_EQ(one.ins.mapGroups.size(), 1u);
    EXPECT_FALSE(one.anySelected());

    EditingFixture noZones(3, 1);
    noZones.ins.ActionDeleteGroup();
    EXPECT_EQ(noZones.ins.mapGroups.size(), 3u);
    EXPECT_EQ(noZones.ins.SelectedGroup, 1);

    EditingFixture notAGroup(3, 7);
    notAGroup.add(0, 0, 0, 127, 2);
    notAGroup.ins.ActionDeleteGroup();
    EXPECT_EQ(notAGroup.ins.mapGroups.size(), 3u);

    for (const EditingFixture* f : {&one, &noZones, &notAGroup}) {
        EXPECT_EQ(f->host.groupRebuilds + f->host.zoneImageRefreshes, 0);
        EXPECT_EQ(f->host.deleteGroupDialogOpenings, 0);
    }
}

TEST(DeleteGroup, ShownGroupWithZonesOpensTheDialog)
{
    EditingFixture f(3, 1);
    f.add(0, 0, 0, 127, 0);
    f.add(1, 1, 0, 127, 1).Selected = true;
    f.add(2, 2, 0, 127, 2);
    f.ins.ActionDeleteGroup();
    EXPECT_EQ(f.host.deleteGroupDialogOpenings, 1);
    EXPECT_EQ(f.ins.mapGroups.size(), 3u);
    EXPECT_EQ(f.zoneGroups(), (std::vector<qint64>{0, 1, 2}));
    EXPECT_EQ(f.ins.SelectedGroup, 1);
    EXPECT_FALSE(f.anySelected());
    EXPECT_EQ(f.host.groupRebuilds + f.host.zoneImageRefreshes, 0);
}

// ---- new zone and new group actions ----

TEST(NewZoneSample, ChoosesTheFolderToOpenOn)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString last = tmp.filePath("last");
    const QString zoneFolder = tmp.filePath("zones");
    ASSERT_TRUE(QDir().mkpath(last));
    ASSERT_TRUE(QDir().mkpath(zoneFolder));
    QFile file(tmp.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case {
        const char* what;
        QString lastFolder;
        QString zonePath; // folder of the active zone; empty = no active zone
        QString zoneName;
        QString expected;
    };
    const std::vector<Case> cases{
        {"last import folder wins over the active zone", last, zoneFolder, "a.wav", last},
        {"vanished last folder: file dialog, zone not tried", tmp.filePath("gone"), zoneFolder, "a.wav", {}},
        {"active zone's folder, sample missing", {}, zoneFolder, "missing.wav", zoneFolder},
        {"sample below a subfolder that is missing", {}, zoneFolder, "sub/a.wav", {}},
        {"parent is a file", {}, tmp.filePath("plain"), "a.wav", {}},
        {"relative sample path", {}, "relative", "a.wav", {}},
        {"no active zone", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditingFixture f(2, 0);
        f.add(0, 0, 0, 127, 1).Selected = true; // selected, but not in the shown group
        if (!c.zonePath.isEmpty()) {
            mp_Zones& z = f.add(1, 1);
            z.pathtosample = c.zonePath;
            z.Samplename = c.zoneName;
            z.Selected = true;
        }
        f.ins.tmpSampleZoneFolder = c.lastFolder;
        EXPECT_EQ(f.ins.sampleImportStartFolder(), c.expected);
        f.ins.ActionNewZoneSample();
        ASSERT_EQ(f.host.importWindowOpenings.size(), 1);
        EXPECT_EQ(f.host.importWindowOpenings[0].folder, c.expected);
        EXPECT_EQ(f.host.importWindowOpenings[0].importToNewGroup, !c.zonePath.isEmpty());
    }
}

TEST(NewZoneSample, ChangesNothingAndNewGroupOpensItsDialog)
{
    EditingFixture f(2, 1);
    f.add(0, 0, 0, 127, 1).Selected = true;
    f.ins.ActionNewZoneSample();
    f.ins.ActionNewGroup();
    EXPECT_EQ(f.host.newGroupDialogOpenings, 1);
    EXPECT_TRUE(f.ins.ZoneSamples[0].Selected);
    EXPECT_EQ(f.ins.mapGroups.size(), 2u);
    EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(f.host.groupRebuilds + f.host.zoneImageRefreshes, 0);
}
