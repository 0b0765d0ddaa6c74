#include "notenames/RootkeyNameConv.h"

#include <gtest/gtest.h>

using namespace RootkeyNameConv;

namespace {

struct NameCase {
    const char* name;
    qint64 c4is60;
    qint64 c3is60;
};

// Each name under both conventions; -1 = no note.
const NameCase kNames[] = {
    {"c4", 60, 72},   {"C4", 60, 72},   {"C#4", 61, 73},  {"Db4", 61, 73},  {"bB3", 58, 70},
    {"c3", 48, 60},   {"c-1", 0, 12},   {"c-2", -1, 0},   {"g9", 127, -1},  {"g8", 115, 127},
    {"g#9", -1, -1},  {"ab9", -1, -1},  {"b9", -1, -1},   {"g#8", 116, -1}, {"b8", 119, -1},
    {"c10", -1, -1},  {"c9", 120, -1},  {"c-3", -1, -1},  {"e#4", -1, -1},  {"fb4", -1, -1},
    {"b#3", -1, -1},  {"cb4", -1, -1},  {"c##4", -1, -1}, {" c4", -1, -1},  {"c4 ", -1, -1},
    {"c 4", -1, -1},  {"c+4", -1, -1},  {"c04", -1, -1},  {"", -1, -1},     {"60", -1, -1},
};

} // namespace

TEST(RootkeyNameConv, NamesToNumbersUnderBothConventions)
{
    FillNoteListAtStart(true);
    for (const auto& c : kNames)
        EXPECT_EQ(NoteName2NoteNr(QString::fromUtf8(c.name)), c.c4is60) << c.name << " with C4 = 60";
    FillNoteListAtStart(false);
    for (const auto& c : kNames)
        EXPECT_EQ(NoteName2NoteNr(QString::fromUtf8(c.name)), c.c3is60) << c.name << " with C3 = 60";
    FillNoteListAtStart(true);
}

TEST(RootkeyNameConv, NumbersToNames)
{
    FillNoteListAtStart(true);
    EXPECT_EQ(NoteNr2NoteName(0), "c-1");
    EXPECT_EQ(NoteNr2NoteName(21), "a0");
    EXPECT_EQ(NoteNr2NoteName(59), "b3");
    EXPECT_EQ(NoteNr2NoteName(61), "c#4");
    EXPECT_EQ(NoteNr2NoteName(127), "g9");
    for (qint64 n : {128, 131, 1000, -1})
        EXPECT_EQ(NoteNr2NoteName(n), "") << n;
    FillNoteListAtStart(false);
    EXPECT_EQ(NoteNr2NoteName(0), "c-2");
    EXPECT_EQ(NoteNr2NoteName(60), "c3");
    EXPECT_EQ(NoteNr2NoteName(127), "g8");
    FillNoteListAtStart(true);
    EXPECT_EQ(NoteNr2NoteName(60), "c4") << "switching back gives the default table";
}

TEST(RootkeyNameConv, EveryNoteRoundTripsUnderBothConventions)
{
    for (bool c4 : {true, false}) {
        FillNoteListAtStart(c4);
        for (qint64 n = 0; n <= 127; ++n) {
            const QString name = NoteNr2NoteName(n);
            ASSERT_FALSE(name.isEmpty()) << n;
            EXPECT_FALSE(name.contains(u'b') && name.size() > 1 && name.at(1) == u'b') << "never a flat";
            EXPECT_EQ(NoteName2NoteNr(name), n) << name.toStdString();
        }
    }
    FillNoteListAtStart(true);
}

TEST(RootkeyNameConv, TolerantParseOfFileNameStretches)
{
    FillNoteListAtStart(true);
    const struct {
        const char* stretch;
        qint64 note;
    } cases[] = {
        {"C4", 60},       {"c#_3.wav", 49}, {"db4", 61}, {"Bb3", 58},   {"a-r3", 57},
        {" c 4 ", 60},    {"c-1", 0},       {"c#-1", -1}, {"g10", 31},  {"piano", -1},
        {"abc4", -1},     {"", -1},         {"x4", -1},   {"e#4", -1},  {"cb4", -1},
        {"g9", 127},      {"g#9", -1},      {"C4-L.wav", 60}, {"F-S2", 41}, {"60", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnscharfNoteName2NoteNr(QString::fromUtf8(c.stretch)), c.note) << c.stretch;

    FillNoteListAtStart(false);
    EXPECT_EQ(UnscharfNoteName2NoteNr("C4"), 72);
    EXPECT_EQ(UnscharfNoteName2NoteNr("c-1"), 12);
    EXPECT_EQ(UnscharfNoteName2NoteNr("g9"), -1) << "octave 9 does not exist with C3 = 60";
    FillNoteListAtStart(true);
}
