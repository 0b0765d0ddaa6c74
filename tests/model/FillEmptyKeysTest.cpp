/*
 * Tests how CorrectMapUpDown widens zones over keys that no zone covers. Mode and
 * prefs_distributeEvenly decide who gets the free keys, and zones compete only when they are in
 * the shown group and share a velocity. A table gives the resulting ranges, and further tests
 * cover a repeated run, deselection, an instrument without zones and zones that no note plays.
 * Results are compared through keyRanges in the order the zones were added, not by key.
 */
#include "EditingFixture.h"

#include "settings/Preferences.h"

namespace {

using Ranges = std::vector<std::pair<qint64, qint64>>;

// The default covers all velocities, so zones given by keys alone stand in each other's way.
struct Zone {
    qint64 low, high;
    qint64 veloLow = 0, veloHigh = 127;
};

// One case runs once for each value in settings, and all of them must give the same expected
// ranges.
struct FillCase {
    const char* what;
    std::vector<Zone> zones;
    QString mode;
    std::vector<qint64> settings;
    Ranges expected;
};

Ranges runFill(const std::vector<Zone>& zones, const QString& mode, qint64 setting)
{
    // A new fixture for each run, because CorrectMapUpDown changes the zones and the next setting
    // must start from the original ranges.
    EditingFixture f;
    for (const Zone& z : zones)
        f.add(z.low, z.high, z.veloLow, z.veloHigh);
    Preferences prefs;
    prefs.prefs_distributeEvenly = setting;
    f.ins.CorrectMapUpDown(mode, prefs);
    return f.keyRanges();
}

} // namespace

TEST(FillEmptyKeys, ModesAndSettings)
{
    const std::vector<qint64> all{0, 1, 2, 3, 4, 5, 6};
    // Between 50 and 60 lie nine free keys, 51 to 59. Evenly, the lower zone takes five and ends
    // at 55, so the odd key is its own; setting 0 gives it seven, 5 gives six, 2 and 6 give three,
    // 3 all and 4 none. The outer sides grow to 0 and 127 unless the mode or settings 3 and 4
    // allow one direction only. A single shared velocity, 63, is enough to make two zones
    // neighbours.
    const std::vector<FillCase> cases{
        {"single key, both ways", {{60, 60}}, "UpDown", {0, 1, 2, 5, 6}, {{0, 127}}},
        {"single key, only upwards", {{60, 60}}, "UpDown", {3}, {{60, 127}}},
        {"single key, only downwards", {{60, 60}}, "UpDown", {4}, {{0, 60}}},
        {"single key, up", {{60, 60}}, "Up", all, {{60, 127}}},
        {"single key, down", {{60, 60}}, "Down", all, {{0, 60}}},
        {"nine free keys, evenly", {{48, 50}, {60, 62}}, "UpDown", {1}, {{0, 55}, {56, 127}}},
        {"nine free keys, more upwards", {{48, 50}, {60, 62}}, "UpDown", {0}, {{0, 57}, {58, 127}}},
        {"nine free keys, slightly upwards", {{48, 50}, {60, 62}}, "UpDown", {5}, {{0, 56}, {57, 127}}},
        {"nine free keys, more or slightly downwards", {{48, 50}, {60, 62}}, "UpDown", {2, 6},
         {{0, 53}, {54, 127}}},
        {"nine free keys, only upwards", {{48, 50}, {60, 62}}, "UpDown", {3}, {{48, 59}, {60, 127}}},
        {"nine free keys, only downwards", {{48, 50}, {60, 62}}, "UpDown", {4}, {{0, 50}, {51, 62}}},
        {"upper zone first", {{60, 62}, {48, 50}}, "UpDown", {1}, {{56, 127}, {0, 55}}},
        {"upper zone first, more upwards", {{60, 62}, {48, 50}}, "UpDown", {0}, {{58, 127}, {0, 57}}},
        {"eight free keys, evenly", {{48, 50}, {59, 61}}, "UpDown", {1}, {{0, 54}, {55, 127}}},
        {"one free key goes to the lower zone", {{48, 50}, {52, 54}}, "UpDown", {1}, {{0, 51}, {52, 127}}},
        {"one free key, lower zone with other settings", {{48, 50}, {52, 54}}, "UpDown", {0, 2, 5, 6},
         {{0, 51}, {52, 127}}},
        {"one free key, only upwards", {{48, 50}, {52, 54}}, "UpDown", {3}, {{48, 51}, {52, 127}}},
        {"one free key, only downwards", {{48, 50}, {52, 54}}, "UpDown", {4}, {{0, 50}, {51, 54}}},
        {"touching zones", {{48, 59}, {60, 72}}, "UpDown", {1}, {{0, 59}, {60, 127}}},
        {"two zones, up", {{48, 50}, {60, 62}}, "Up", all, {{48, 59}, {60, 127}}},
        {"two zones, down", {{48, 50}, {60, 62}}, "Down", all, {{0, 50}, {51, 62}}},
        {"three zones", {{36, 36}, {48, 48}, {72, 72}}, "UpDown", {1}, {{0, 42}, {43, 60}, {61, 127}}},
        {"separate velocity layers", {{60, 60, 0, 63}, {72, 72, 64, 127}}, "UpDown", {1},
         {{0, 127}, {0, 127}}},
        {"one shared velocity", {{60, 60, 0, 63}, {72, 72, 63, 127}}, "UpDown", {1},
         {{0, 66}, {67, 127}}},
        {"same range twice: the first grows", {{60, 60}, {60, 60}}, "UpDown", {1}, {{0, 127}, {60, 60}}},
        {"full range stays", {{0, 127}}, "UpDown", all, {{0, 127}}},
        {"setting out of range acts as evenly", {{48, 50}, {60, 62}}, "UpDown", {-1, 7, 99},
         {{0, 55}, {56, 127}}},
        {"mode text in any case with blanks", {{60, 60}}, "  uP ", {1}, {{60, 127}}},
        {"mode text down in capitals", {{60, 60}}, "DOWN\t", {1}, {{0, 60}}},
        {"empty mode means both ways", {{60, 60}}, "", {1}, {{0, 127}}},
        {"unknown mode means both ways", {{60, 60}}, "upwards", {1}, {{0, 127}}},
    };
    // The modes Up and Down ignore the setting, which is why their cases list all seven. Mode text
    // is trimmed and matched whole in any case, so "upwards" is not Up but falls back to both
    // ways.
    for (const FillCase& c : cases) {
        for (qint64 setting : c.settings) {
            SCOPED_TRACE(testing::Message() << c.what << ", setting " << setting);
            const Ranges first = runFill(c.zones, c.mode, setting);
            EXPECT_EQ(first, c.expected);
        }
    }
}

TEST(FillEmptyKeys, SecondRunChangesNothing)
{
    for (qint64 setting = 0; setting <= 6; ++setting) {
        for (const char* mode : {"UpDown", "Up", "Down"}) {
            SCOPED_TRACE(testing::Message() << mode << ", setting " << setting);
            EditingFixture f;
            f.add(10, 12);
            // This zone and the next touch at keys 40 and 41 and share velocities 60 to 80, so
            // they limit each other although their layers differ.
            f.add(40, 40, 0, 80);
            f.add(41, 50, 60, 127);
            f.add(90, 95);
            Preferences prefs;
            prefs.prefs_distributeEvenly = setting;
            f.ins.CorrectMapUpDown(QString::fromLatin1(mode), prefs);
            // A copy of the ranges after the first run. The second run starts from widened zones
            // and must find nothing left to share out, or repeated use would keep moving the
            // borders.
            const Ranges once = f.keyRanges();
            f.ins.CorrectMapUpDown(QString::fromLatin1(mode), prefs);
            EXPECT_EQ(f.keyRanges(), once);
            for (const auto& [low, high] : once) {
                EXPECT_GE(low, 0);
                EXPECT_LE(high, 127);
            }
        }
    }
}

TEST(FillEmptyKeys, OnlyTheShownGroupGrowsAndIsDeselected)
{
    EditingFixture f(2, 0);
    f.add(60, 60).Selected = true;
    // Same velocities but in group 1: it must not stop the first zone, which grows across key 72
    // to 127, and it keeps both its range and its selection.
    f.add(72, 72, 0, 127, 1).Selected = true;
    Preferences prefs;
    prefs.prefs_distributeEvenly = 1;
    f.ins.CorrectMapUpDown(QStringLiteral("UpDown"), prefs);
    EXPECT_EQ(f.keyRanges(), (Ranges{{0, 127}, {72, 72}}));
    EXPECT_FALSE(f.ins.ZoneSamples[0].Selected);
    EXPECT_TRUE(f.ins.ZoneSamples[1].Selected);
    // The caller owns the flag and the redraw.
    EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(f.host.zoneImageRefreshes, 0);
    EXPECT_EQ(f.host.groupRebuilds, 0);
}

TEST(FillEmptyKeys, DeselectsEvenWhenNothingGrowsAndIgnoresNoZones)
{
    EditingFixture f;
    // The zone already covers 0 to 127, so the run cannot change its range; deselecting must not
    // depend on a range having changed.
    f.add(0, 127).Selected = true;
    Preferences prefs;
    f.ins.CorrectMapUpDown(QStringLiteral("Up"), prefs);
    EXPECT_FALSE(f.ins.ZoneSamples[0].Selected);

    EditingFixture empty;
    empty.ins.CorrectMapUpDown(QStringLiteral("UpDown"), prefs);
    EXPECT_TRUE(empty.ins.ZoneSamples.empty());
}

// A zone no note plays (its text ends the keys with key=-1 or a bound no
// note has) lies on no key: it neither grows nor stops its neighbours, and
// fixing the ranges to the root keys leaves it as it is.
TEST(FillEmptyKeys, AZoneNoNotePlaysTakesNoKeys)
{
    for (const char* text : {" key=-1 on_locc64=0", " HIKEY=-1", " lokey=40 key=200"}) {
        SCOPED_TRACE(text);
        EditingFixture f;
        f.add(48, 50);
        f.add(52, 52).ExtendedParameters = QString::fromLatin1(text);
        f.add(60, 62);
        Preferences prefs;
        prefs.prefs_distributeEvenly = 1;
        f.ins.CorrectMapUpDown(QStringLiteral("UpDown"), prefs);
        // The outer zones share 51 to 59 as if the middle one were absent: the lower ends at 55,
        // right across key 52.
        EXPECT_EQ(f.keyRanges(), (Ranges{{0, 55}, {52, 52}, {56, 127}}));
        // Root key 70 lies away from key 52, so a range moved to the root key would show in the
        // checks below.
        f.ins.ZoneSamples[1].RootKey = 70;
        f.ins.ToolsFixkeyrangestorootkey_Action();
        EXPECT_EQ(f.ins.ZoneSamples[1].KeyLow, 52);
        EXPECT_EQ(f.ins.ZoneSamples[1].KeyHigh, 52);
    }
    // A later key or hikey line with a key plays it again: it takes keys as every zone.
    EditingFixture f;
    f.add(48, 50);
    f.add(52, 52).ExtendedParameters = QStringLiteral(" key=-1 hikey=52");
    f.add(60, 62);
    Preferences prefs;
    prefs.prefs_distributeEvenly = 1;
    f.ins.CorrectMapUpDown(QStringLiteral("UpDown"), prefs);
    // Now the middle zone splits the gap. Key 51 is a single free key and goes to the lower zone;
    // of the seven keys 53 to 59 the middle zone takes four, up to 56, and the upper zone three.
    EXPECT_EQ(f.keyRanges(), (Ranges{{0, 51}, {52, 56}, {57, 127}}));
}
