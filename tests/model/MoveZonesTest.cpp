#include "model/MoveZones.h"

#include "notenames/RootkeyNameConv.h"

#include "EditingFixture.h"

namespace {

using Kind = MoveCriterion::Kind;

MoveCriterion criterion(Kind kind, const QString& text, bool allGroups = false)
{
    return MoveCriterion{kind, text, allGroups};
}

// Two groups; group 0 shown. Names, root keys and velocities picked so that
// each criterion tells the zones apart.
struct SmallInstrument : EditingFixture {
    SmallInstrument() : EditingFixture(2, 0)
    {
        zone(0, "Piano-L.wav", 60, 0, 63);
        zone(0, "piano-r.wav", 62, 64, 127);
        zone(0, "Strings-L/long.wav", 42, 0, 64);
        zone(0, "Snare-Low.flac", 44, 100, 100);
        zone(0, "", 46, 90, 20); // inverted velocities never match
        zone(1, "Other-L.wav", 60, 0, 127);
        zone(0, "Hat open.wav", 0, 0, 127);
    }
    void zone(qint64 group, const char* name, qint64 root, qint64 veloLow, qint64 veloHigh)
    {
        add(0, 127, veloLow, veloHigh, group, QString::fromUtf8(name)).RootKey = root;
    }
    qint64 count(const MoveCriterion& c) const { return WievieleZonenSindBetroffen(ins, c); }
};

} // namespace

TEST(MoveZonesCriteria, FileNameTextIsFoundAnywhereIgnoringCase)
{
    SmallInstrument f;
    struct Case {
        const char* text;
        bool allGroups;
        qint64 expected;
    };
    const Case cases[] = {
        {"-L", false, 3},  // Piano-L, Strings-L/ (a folder part), Snare-Low
        {"-l", true, 4},   // and the other group's Other-L
        {"-R", false, 1},
        {" open", false, 1},
        {"open ", false, 0}, // untrimmed: the blank is sought too
        {"PIANO", false, 2},
        {".flac", false, 1},
        {"", false, 0},      // an empty text selects nothing
        {"zzz", true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.count(criterion(Kind::FileName, QString::fromLatin1(c.text), c.allGroups)), c.expected)
            << c.text << (c.allGroups ? " all groups" : "");
    EXPECT_EQ(f.count(criterion(Kind::None, QStringLiteral("-L"), true)), 0);
}

TEST(MoveZonesCriteria, VelocityLiesInsideTheZoneRangeBoundsIncluded)
{
    SmallInstrument f;
    struct Case {
        const char* text;
        qint64 expected;
    };
    const Case cases[] = {
        {"64", 3},  // 64..127, 0..64 and 0..127, not 0..63
        {"064", 3}, {" 64 ", 3},
        {"0", 3},   {"63", 3},   {"127", 2}, {"100", 3},
        {"", 0},    {"   ", 0}, {"128", 0}, {"999", 0}, {"-1", 0}, {"abc", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.count(criterion(Kind::Velocity, QString::fromLatin1(c.text))), c.expected) << c.text;
    EXPECT_EQ(MoveVelocityOf(QStringLiteral("64.9")), 64);
}

TEST(MoveZonesCriteria, RootKeyListOfNumbersAndNoteNames)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    SmallInstrument f;
    struct Case {
        const char* list;
        qint64 expected;
    };
    const Case cases[] = {
        {"42 44 46", 3},
        {"60", 1},
        {"60  62 ", 2},
        {"  62", 1},
        {"0", 1},
        {"-1 128 200", 0},
        {"60.9", 1},
        {"-0.5", 1},   // cuts to key 0
        {"c4", 1},
        {"C4 c4 60", 1}, // one key named three times, one zone
        {"d4 f#2", 2},   // 62 and 42
        {"h4 e#4 60a g#9", 0},
        {"", 0},
        {"   ", 0},
        // A comma separates as a blank does.
        {"42,44", 2},
        {"42, 44", 2},
        {",42 ,, 44,", 2},
        {"c4,d4", 2},
        // One item that cannot be read and the list matches nothing.
        {"60 abc", 0},
        {"42,4x4", 0},
        {"60;62", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.count(criterion(Kind::RootKeys, QString::fromLatin1(c.list))), c.expected) << c.list;

    const std::bitset<128> keys = RootKeysOfList(QStringLiteral("127.9 db4 c#4"));
    EXPECT_TRUE(keys.test(127));
    EXPECT_TRUE(keys.test(61));
    EXPECT_EQ(keys.count(), 2u);

    RootkeyNameConv::FillNoteListAtStart(false);
    EXPECT_TRUE(RootKeysOfList(QStringLiteral("c4")).test(72));
    RootkeyNameConv::FillNoteListAtStart(true);
}

TEST(MoveZonesCriteria, ZonesOutsideZeroTo127NeverMatchAKey)
{
    EditingFixture f(1, 0);
    f.add(0, 0).RootKey = 200;
    f.add(0, 0).RootKey = -3;
    EXPECT_EQ(WievieleZonenSindBetroffen(f.ins, criterion(Kind::RootKeys, QStringLiteral("0 127"))), 0);
}

TEST(MoveZonesNewGroupName, TheTrimmedFieldCutToEightCharacters)
{
    struct Case {
        Kind kind;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {Kind::FileName, "Violin Sustain", "New Group with Violin S"},
        {Kind::FileName, "Oboe ff vib", "New Group with Oboe ff "},
        {Kind::FileName, " -L", "New Group with -L"},
        {Kind::FileName, "   ", "New Group with "},
        {Kind::RootKeys, "42 44 46", "New Group with 42 44 46"},
        {Kind::Velocity, "064", "New Group with vel 064"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewGroupNameFor(criterion(c.kind, QString::fromLatin1(c.text))), QString::fromLatin1(c.expected));
}

TEST(MoveZonesToNewGroup, MatchingZonesMoveIntoANewShownGroup)
{
    SmallInstrument f;
    for (mp_Zones& z : f.ins.ZoneSamples)
        z.Selected = true;
    const qint64 made = MoveZonesToNewGroup(f.ins, criterion(Kind::FileName, QStringLiteral("-L")));
    ASSERT_EQ(made, 2);
    EXPECT_EQ(f.zoneGroups(), (std::vector<qint64>{2, 0, 2, 2, 0, 1, 0}));
    const mp_Groups& g = f.ins.mapGroups[2];
    EXPECT_EQ(g.Name, "New Group with -L");
    expectDefaultGroupSettings(g);
    EXPECT_EQ(f.ins.SelectedGroup, 2);
    EXPECT_FALSE(f.anySelected()); // every zone, also those that stayed
    EXPECT_FALSE(f.ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(f.host.groupRebuilds, 1);
    EXPECT_EQ(f.host.zoneImageRefreshes, 1);
    EXPECT_EQ(f.ins.mapGroups[0].Name, "G0"); // the source group stays
}

TEST(MoveZonesToNewGroup, AllGroupsAndTheCountAgree)
{
    for (const MoveCriterion& c : {criterion(Kind::FileName, QStringLiteral("-l"), true),
                                   criterion(Kind::Velocity, QStringLiteral("64"), true),
                                   criterion(Kind::RootKeys, QStringLiteral("60 46"), true),
                                   criterion(Kind::RootKeys, QStringLiteral("60 46"), false)}) {
        SmallInstrument f;
        const qint64 expected = f.count(c);
        ASSERT_GE(MoveZonesToNewGroup(f.ins, c), 0) << qPrintable(c.text);
        qint64 moved = 0;
        for (qint64 g : f.zoneGroups())
            moved += g == 2;
        EXPECT_EQ(moved, expected) << qPrintable(c.text);
    }
}

TEST(MoveZonesToNewGroup, NoMatchChangesNothing)
{
    SmallInstrument f;
    f.ins.ZoneSamples[3].Selected = true;
    const auto before = f.zoneGroups();
    EXPECT_EQ(MoveZonesToNewGroup(f.ins, criterion(Kind::Velocity, {})), -1);
    EXPECT_EQ(f.ins.mapGroups.size(), 2u);
    EXPECT_EQ(f.zoneGroups(), before);
    EXPECT_TRUE(f.ins.ZoneSamples[3].Selected);
    EXPECT_EQ(f.ins.SelectedGroup, 0);
    EXPECT_EQ(f.host.groupRebuilds, 0);

    EditingFixture empty(1, 0);
    EXPECT_EQ(MoveZonesToNewGroup(empty.ins, criterion(Kind::FileName, QStringLiteral("a"), true)), -1);
}

TEST(MoveZonesToNewGroup, UnreadableRootKeysAreNamedAndNothingMoves)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    SmallInstrument f;
    f.ins.ZoneSamples[0].Selected = true;
    const auto before = f.zoneGroups();
    EXPECT_EQ(MoveZonesToNewGroup(f.ins, criterion(Kind::RootKeys, QStringLiteral("60, 6O x 200 g#9 x"))),
              kUnreadableRootKeys);
    EXPECT_EQ(f.ins.mapGroups.size(), 2u);
    EXPECT_EQ(f.zoneGroups(), before);
    EXPECT_TRUE(f.ins.ZoneSamples[0].Selected);
    EXPECT_EQ(f.host.groupRebuilds, 0);
    ASSERT_EQ(f.host.messages.size(), 1);
    EXPECT_EQ(f.host.messages[0], "Nothing was moved: some root keys could not be read.");
    // A number out of range is read, only as no key; g#9 lies above 127.
    EXPECT_EQ(f.host.messageExplanations[0], "Neither a number nor a note name from 0 to 127:\n6O\nx\ng#9");

    EXPECT_EQ(MoveZonesToNewGroup(f.ins, criterion(Kind::RootKeys, QStringLiteral("60 200"))), 2);
    EXPECT_EQ(f.host.messages.size(), 1);
}

TEST(MoveZonesToNewGroup, TheUpdateFlagIsPutBackAsItWas)
{
    SmallInstrument f;
    f.ins.GeraedeLaeuftUpdate = true;
    ASSERT_GE(MoveZonesToNewGroup(f.ins, criterion(Kind::RootKeys, QStringLiteral("62"))), 0);
    EXPECT_TRUE(f.ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(f.ins.updateFlagHolds, 0);
}
