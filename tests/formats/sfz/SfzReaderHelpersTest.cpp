#include "formats/sfz/SfzReaderHelpers.h"

#include "model/Instrument.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(SfzHelpers, OctOffset)
{
    EXPECT_EQ(OctOffset(200, 0), 200);
    EXPECT_EQ(OctOffset(60, 12), 72);
    EXPECT_EQ(OctOffset(120, 12), 127);
    EXPECT_EQ(OctOffset(5, -12), 0);
    EXPECT_EQ(OctOffset(0, -12), 0);
}

TEST(SfzHelpers, RemoveOpcode)
{
    struct Case {
        const char* text;
        const char* head;
        const char* out;
    };
    const Case cases[] = {
        {"\r\n lovel=10\r\n hivel=100\r\n", "lovel=", "\r\n hivel=100\r\n"},
        {" LOVEL=10 x=1", "lovel=", " x=1"},
        {" lovel=1 lovel=2", "lovel=", " lovel=2"},
        // An empty value ends at the blank.
        {" lovel= x=1", "lovel=", " x=1"},
        {" x=1 lovel=", "lovel=", " x=1 "},
        {" lovel==3", "lovel=", " lovel==3"},
        // Whole items only: "key" never cuts into "lokey".
        {"\r\n lokey=36\r\n key=60\r\n", "key=", "\r\n lokey=36\r\n "},
        {" lokey=36", "key=", " lokey=36"},
        {" note_polyphony=2 polyphony=4", "polyphony=", " note_polyphony=2 "},
        {"key=1 x=2", "key=", "x=2"},
        // The head is matched literally ("axb(=2" is no item of its own
        // inside a line: players take no "(" into an opcode's name).
        {" a.b(=1\r\n axb(=2", "a.b(=", " axb(=2"},
        {" a.b(=1 axb(=2", "a.b(=", " "},
        {" x=1", "", " x=1"},
        // The whole value goes, an "=" or a blank inside it too: what stays
        // must not join the item before it or cut off the one after it.
        {"\r\n ampeg_release=0hivel=\r\n", "ampeg_release=", "\r\n "},
        {" x=1 label_cc1=Mod Wheel y=2", "label_cc1=", " x=1 y=2"},
        {" label_cc1=Mod Wheel\r\n y=2", "label_cc1=", " y=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveOpcode(QString::fromUtf8(c.text), QString::fromUtf8(c.head)), QString::fromUtf8(c.out))
            << c.text << " / " << c.head;
    // A pattern character in the head can never make the pattern invalid.
    EXPECT_EQ(RemoveOpcode(QStringLiteral(" x=1"), QStringLiteral("[(*=")), QStringLiteral(" x=1"));
}

TEST(SfzHelpers, DefaultGroupNames)
{
    EXPECT_EQ(DefaultGroupName(0, 0, 127, false), "Group 1 LoVel: 0 HiVel: 127");
    EXPECT_EQ(DefaultGroupName(2, 64, 127, true), "Group 3 LoVel: 64 HiVel: 127 - Release");
    EXPECT_EQ(DefaultGroupName(11, 0, 63, false), "Group 12 LoVel: 0 HiVel: 63");
}

TEST(SfzHelpers, GroupNamesGoToTheirOwnHeader)
{
    Instrument ins;
    ins.mapGroups.resize(4);
    for (auto& g : ins.mapGroups)
        g.VeloHigh = 127;
    ins.mapGroups[1].Name = QStringLiteral("by opcode");
    ins.mapGroups[2].Name = QStringLiteral("by opcode too");
    ins.mapGroups[3].TriggerOnRelease = true;
    // Group 0 has no header; headers 0..2 are groups 1..3.
    const QStringList comments = {QString(), QStringLiteral(" Soft "), QString()};
    BenenneGruppenKorrekt(ins, comments, {-1, 0, 1, 2});
    EXPECT_EQ(ins.mapGroups[0].Name, "Group 1 LoVel: 0 HiVel: 127");
    EXPECT_EQ(ins.mapGroups[1].Name, "by opcode");
    EXPECT_EQ(ins.mapGroups[2].Name, "Soft");
    EXPECT_EQ(ins.mapGroups[3].Name, "Group 4 LoVel: 0 HiVel: 127 - Release");

    // A bare "//" wins over the name opcode and leaves the default name.
    BenenneGruppenKorrekt(ins, {QStringLiteral("")}, {0});
    EXPECT_EQ(ins.mapGroups[0].Name, "Group 1 LoVel: 0 HiVel: 127");
}

// The widening of the reader must give what growing key by key with
// IstNochPlatzFreiNebenZone gives; a zone no note plays does not grow.
void widenByAsking(Instrument& ins, const std::vector<bool>& lo, const std::vector<bool>& hi,
                   const std::vector<bool>& had)
{
    const qint64 n = static_cast<qint64>(ins.ZoneSamples.size());
    std::vector<bool> grows(static_cast<size_t>(n));
    for (qint64 i = 0; i < n; ++i)
        grows[size_t(i)] = !had[size_t(i)] && !ins.playsOnNoNote(ins.ZoneSamples[size_t(i)]);
    for (qint64 i = 0; i < n; ++i)
        if (hi[i] && grows[size_t(i)])
            while (ins.IstNochPlatzFreiNebenZone(i, QStringLiteral("Rechts")))
                ++ins.ZoneSamples[i].KeyHigh;
    for (qint64 i = 0; i < n; ++i)
        if (lo[i] && grows[size_t(i)])
            while (ins.IstNochPlatzFreiNebenZone(i, QStringLiteral("links")))
                --ins.ZoneSamples[i].KeyLow;
}

TEST(SfzHelpers, WideningMatchesTheFreeRoomTest)
{
    std::mt19937 rng(12345);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 400; ++round) {
        Instrument a;
        const int zones = pick(1, 14);
        std::vector<bool> lo, hi, had;
        for (int i = 0; i < zones; ++i) {
            mp_Zones z;
            z.GroupNumber = pick(0, 2);
            z.KeyLow = pick(0, 127);
            z.KeyHigh = pick(0, 5) == 0 ? pick(0, 127) : std::min(127, int(z.KeyLow) + pick(0, 12));
            z.VeloLow = pick(0, 127);
            // Now and then a velocity range that is the wrong way round.
            z.VeloHigh = pick(0, 6) == 0 ? pick(0, 127) : std::min(127, int(z.VeloLow) + pick(0, 127));
            a.ZoneSamples.push_back(z);
            lo.push_back(pick(0, 1));
            hi.push_back(pick(0, 1));
            had.push_back(pick(0, 4) == 0);
        }
        Instrument b;
        b.ZoneSamples = a.ZoneSamples;
        WidenOpenKeyRanges(a, lo, hi, had);
        widenByAsking(b, lo, hi, had);
        for (int i = 0; i < zones; ++i) {
            ASSERT_EQ(a.ZoneSamples[i].KeyLow, b.ZoneSamples[i].KeyLow) << "round " << round << " zone " << i;
            ASSERT_EQ(a.ZoneSamples[i].KeyHigh, b.ZoneSamples[i].KeyHigh) << "round " << round << " zone " << i;
        }
    }
}

} // namespace

// A #define's value is its first word up to a blank or a comment, as
// players read it: a save reads its kept line, comment and all, so.
TEST(SfzHelpers, DefineLineValueEndsAtAComment)
{
    const struct {
        const char* line;
        const char* value;
    } cases[] = {
        {"#define $K 62", "62"},
        {"#define $K 62 // high", "62"},
        {"#define $K 62// high", "62"},
        {"#define $K 62/* high */", "62"},
        {"#define $K // high", ""},
        {"#define $K a/b", "a/b"},
    };
    for (const auto& c : cases) {
        QString name, value;
        ASSERT_TRUE(sfzDefineLine(QString::fromUtf8(c.line), name, value)) << c.line;
        EXPECT_EQ(name, QStringLiteral("K")) << c.line;
        EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.line;
    }
}
