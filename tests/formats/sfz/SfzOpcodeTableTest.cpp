// Each opcode's value read as players read it, at every header level: words
// only from their exact lower-case list, a controller opcode only with its
// number, whole numbers from their sign and digits, decimals from their
// digits, point and lower-case "e", the later of two names of one value.
// Each text opens with the fields players use, names what a field cannot
// hold, and its save plays as the text, as the tests' own player reads both.
#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzReader.h"

#include "SfzEffective.h"
#include "SfzOpenAndSave.h"
#include "model/Instrument.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each zone with the values the panel shows of it and its own text.
QStringList zonePanel(const Instrument& in)
{
    QStringList out;
    for (const mp_Zones& z : in.ZoneSamples)
        out << QStringLiteral("%1-%2 r%3 v%4-%5 vol %6 pan %7 tune %8 tr %9 off %10%11%12 |")
                       .arg(z.KeyLow)
                       .arg(z.KeyHigh)
                       .arg(z.RootKey)
                       .arg(z.VeloLow)
                       .arg(z.VeloHigh)
                       .arg(z.Volume)
                       .arg(z.pan)
                       .arg(z.TuneOffset)
                       .arg(z.SemitoneOffset)
                       .arg(z.Samplestart)
                       .arg(z.OneShot ? " one-shot" : "")
                       .arg(z.ConstantPitch ? " constant" : "") +
                   (z.ExtendedParameters.trimmed().isEmpty() ? QString() : u' ' + z.ExtendedParameters.simplified());
    return out;
}

// What each region plays, as the tests' player reads the text.
QStringList played(const QString& text)
{
    return sfzeffective::eachRegion(text, [](const sfzeffective::Opcodes& r) {
        auto v = [&r](const char* name, const char* fallback) {
            return r.value(QLatin1String(name), QLatin1String(fallback));
        };
        QString out = QStringLiteral("%1-%2 r%3 v%4-%5 vol %6 pan %7 tune %8 tr %9 off %10 loop %11 trigger %12 track %13")
                          .arg(v("lokey", "0"), v("hikey", "127"), v("pitch_keycenter", "60"), v("lovel", "0"),
                               v("hivel", "127"), v("volume", "0"), v("pan", "0"), v("tune", "0"), v("transpose", "0"))
                          .arg(v("offset", "0"), v("loop_mode", "-"), v("trigger", "attack"), v("pitch_keytrack", "100"));
        if (const QString cc = sfzeffective::controllerRanges(r); !cc.isEmpty())
            out += u' ' + cc;
        if (r.contains(QStringLiteral("lorand")) || r.contains(QStringLiteral("hirand")))
            out += QStringLiteral(" rand %1-%2").arg(v("lorand", "0"), v("hirand", "1"));
        return out;
    });
}

struct Case {
    const char* text;
    QStringList zones;
    QStringList groups;
    QStringList notes;  // what the open names
    QStringList plays;  // what the text plays
    QStringList saved = {}; // what its save plays, where the open names a change; else plays
};

// A group of no value of its own but its text.
QString plainGroup(const char* text)
{
    return QStringLiteral("vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc -1:-1--1 rand - | ") +
           QLatin1String(text);
}

void check(const Case& c)
{
    checkOpenSaveReopen(c, zonePanel, played, c.saved.isEmpty() ? c.plays : c.saved);
}

const char kZone60[] = "60-60 r60 v0-127 vol 0 pan 0 tune 0 tr 0 off -1";
const char kPlays60[] = "60-60 r60 v0-127 vol 0 pan 0 tune 0 tr 0 off 0 loop - trigger attack track 100";

QString zone60(const char* tail = " |")
{
    return QLatin1String(kZone60) + QLatin1String(tail);
}

QString plays60(const char* what, const char* instead)
{
    return QString::fromLatin1(kPlays60).replace(QLatin1String(what), QLatin1String(instead));
}

} // namespace

// A word counts only as its exact lower-case self, at every level: a trigger
// the group has no field for stays as text where <master> and <global> give
// it too; any other spelling is the default to players, and stays so.
TEST(SfzOpcodeTable, WordsOnlyFromTheirExactList)
{
    const Case cases[] = {
        {"<group> trigger=release_key\n<region> sample=a.wav key=60", {zone60()},
         {plainGroup("trigger=release_key")}, {}, {plays60("attack", "release_key")}},
        {"<master> trigger=release_key\n<group>\n<region> sample=a.wav key=60", {zone60()},
         {plainGroup("trigger=release_key")}, {}, {plays60("attack", "release_key")}},
        {"<global> trigger=release_key\n<group>\n<region> sample=a.wav key=60", {zone60()},
         {plainGroup("trigger=release_key")}, {}, {plays60("attack", "release_key")}},
        {"<group> trigger=Release\n<region> sample=a.wav key=60", {zone60()}, {plainGroup("trigger=Release")},
         {"group 1 (Group 1 LoVel: 0 HiVel: 127): trigger=Release is no trigger players know; they play it on the "
          "note, kept so"},
         {kPlays60}},
        {"<region> sample=a.wav key=60 loop_mode=ONE_SHOT", {zone60(" | loop_mode=ONE_SHOT")},
         {plainGroup("")},
         {"zone 0 (a.wav): loop_mode=ONE_SHOT is no loop mode players know; they play the sample's own loop, "
          "kept so"},
         {kPlays60}},
        // The region's word, known or not, wins over its group's one_shot.
        {"<group> loop_mode=one_shot\n<region> sample=a.wav key=60 loopmode=One_Shot\n<region> sample=b.wav key=62",
         {zone60(" | loopmode=One_Shot"), "62-62 r62 v0-127 vol 0 pan 0 tune 0 tr 0 off -1 one-shot |"},
         {plainGroup("")},
         {"zone 0 (a.wav): loopmode=One_Shot is no loop mode players know; they play the sample's own loop, "
          "kept so"},
         {kPlays60, "62-62 r62 v0-127 vol 0 pan 0 tune 0 tr 0 off 0 loop one_shot trigger attack track 100"}},
        {"<master> loop_mode=One_Shot\n<group>\n<region> sample=a.wav key=60", {zone60()},
         {plainGroup("loop_mode=One_Shot")}, {}, {kPlays60}},
        {"<region> sample=a.wav lokey=50 hikey=70 pitch_keycenter=Sample",
         {"50-70 r60 v0-127 vol 0 pan 0 tune 0 tr 0 off -1 |"}, {plainGroup("")},
         {"zone 0 (a.wav): pitch_keycenter=Sample is no number; players play the default 60"},
         {"50-70 r60 v0-127 vol 0 pan 0 tune 0 tr 0 off 0 loop - trigger attack track 100"}},
    };
    for (const Case& c : cases)
        check(c);
}

// locc and hicc name a controller by the number behind them: a name without
// one is no opcode players know and stays as text, at group level as at
// region level, with no condition on controller 0.
TEST(SfzOpcodeTable, ControllerOpcodesNeedTheirNumber)
{
    const Case cases[] = {
        {"<group> loccabc=1\n<region> sample=a.wav key=60", {zone60()}, {plainGroup("loccabc=1")}, {}, {kPlays60}},
        {"<group> hicc_x=20 locc=5\n<region> sample=a.wav key=60", {zone60()}, {plainGroup("hicc_x=20 locc=5")}, {},
         {kPlays60}},
        {"<group> locc1a=5 locc64=10\n<region> sample=a.wav key=60", {zone60()},
         {"vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc 64:10-127 rand - | locc1a=5"}, {},
         {plays60("track 100", "track 100 cc64 10-127")}},
    };
    for (const Case& c : cases)
        check(c);
}

// Whole numbers from their sign and digits, decimals from their digits, point
// and lower-case "e"; a value a field holds otherwise than players play it is
// named, and a bound players take up to the next whole number is shown so.
TEST(SfzOpcodeTable, NumbersAsPlayersReadThem)
{
    const Case cases[] = {
        {"<region> sample=a.wav key=1e1", {"1-1 r1 v0-127 vol 0 pan 0 tune 0 tr 0 off -1 |"}, {plainGroup("")}, {},
         {"1-1 r1 v0-127 vol 0 pan 0 tune 0 tr 0 off 0 loop - trigger attack track 100"}},
        {"<region> sample=a.wav lokey=40 hikey=80 pitch_keycenter=6e1",
         {"40-80 r6 v0-127 vol 0 pan 0 tune 0 tr 0 off -1 |"}, {plainGroup("")}, {},
         {"40-80 r6 v0-127 vol 0 pan 0 tune 0 tr 0 off 0 loop - trigger attack track 100"}},
        {"<control> octave_offset=1.5\n<region> sample=a.wav key=60",
         {"72-72 r72 v0-127 vol 0 pan 0 tune 0 tr 0 off -1 |"}, {plainGroup("")}, {},
         {"72-72 r72 v0-127 vol 0 pan 0 tune 0 tr 0 off 0 loop - trigger attack track 100"}},
        {"<control> note_offset=1e1\n<region> sample=a.wav key=60",
         {"61-61 r61 v0-127 vol 0 pan 0 tune 0 tr 0 off -1 |"}, {plainGroup("")}, {},
         {"61-61 r61 v0-127 vol 0 pan 0 tune 0 tr 0 off 0 loop - trigger attack track 100"}},
        {"<region> sample=a.wav key=60 offset=1e3", {"60-60 r60 v0-127 vol 0 pan 0 tune 0 tr 0 off 1 |"},
         {plainGroup("")}, {}, {plays60("off 0", "off 1")}},
        {"<region> sample=a.wav key=60 volume=1E1 pan=-6,5", {"60-60 r60 v0-127 vol 1 pan -6 tune 0 tr 0 off -1 |"},
         {plainGroup("")}, {}, {plays60("vol 0 pan 0", "vol 1 pan -6")}},
        {"<group> volume=-6,5 pan=2e1\n<region> sample=a.wav key=60", {zone60()},
         {"vel 0-127 vol -6 pan 20 voices 0 release off note -1 cc -1:-1--1 rand - | "}, {},
         {plays60("vol 0 pan 0", "vol -6 pan 20")}},
        // A fractional velocity bound plays from, and up to, the next whole velocity.
        {"<region> sample=a.wav key=60 lovel=10.7 hivel=20.2", {"60-60 r60 v11-21 vol 0 pan 0 tune 0 tr 0 off -1 |"},
         {plainGroup("")},
         {"zone 0 (a.wav): lovel=10.7 plays as 11, shown and saved so",
          "zone 0 (a.wav): hivel=20.2 plays as 21, shown and saved so"},
         {plays60("v0-127", "v11-21")}},
        {"<group> locc1=10.5 hicc1=20.5\n<region> sample=a.wav key=60", {zone60()},
         {"vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc 1:11-21 rand - | "},
         {"group 1 (Group 1 LoVel: 0 HiVel: 127): locc1=10.5 plays as 11, shown and saved so",
          "group 1 (Group 1 LoVel: 0 HiVel: 127): hicc1=20.5 plays as 21, shown and saved so"},
         {plays60("track 100", "track 100 cc1 11-21")}},
        // A fraction the field cannot hold is named, and the save plays the field.
        {"<region> sample=a.wav key=60 transpose=1.5 tune=10.5", {"60-60 r60 v0-127 vol 0 pan 0 tune 10 tr 1 off -1 |"},
         {plainGroup("")},
         {"zone 0 (a.wav): transpose=1.5 shown and saved as 1", "zone 0 (a.wav): tune=10.5 shown and saved as 10"},
         {plays60("tune 0 tr 0", "tune 10.5 tr 1.5")}, {plays60("tune 0 tr 0", "tune 10 tr 1")}},
        {"<group> lorand=0,5 hirand=1E-1\n<region> sample=a.wav key=60", {zone60()},
         {"vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc -1:-1--1 rand 0-1 | "},
         {}, {plays60("track 100", "track 100 rand 0-1")}},
        {"<group> polyphony=1e2\n<region> sample=a.wav key=60", {zone60()},
         {"vel 0-127 vol 0 pan 0 voices 1 release off note -1 cc -1:-1--1 rand - | "}, {}, {kPlays60}},
    };
    for (const Case& c : cases)
        check(c);
}

// pitch and tune, gain and volume are one value each: the later line wins,
// in a region and over the levels, and the save writes the value that plays.
TEST(SfzOpcodeTable, TwoNamesOfOneValueInFileOrder)
{
    const Case cases[] = {
        {"<region> sample=a.wav key=60 pitch=50 tune=10", {"60-60 r60 v0-127 vol 0 pan 0 tune 10 tr 0 off -1 |"},
         {plainGroup("")}, {}, {plays60("tune 0", "tune 10")}},
        {"<region> sample=a.wav key=60 tune=10 pitch=50", {"60-60 r60 v0-127 vol 0 pan 0 tune 50 tr 0 off -1 |"},
         {plainGroup("")}, {}, {plays60("tune 0", "tune 50")}},
        {"<region> sample=a.wav key=60 gain=-6 volume=-3", {"60-60 r60 v0-127 vol -3 pan 0 tune 0 tr 0 off -1 |"},
         {plainGroup("")}, {}, {plays60("vol 0", "vol -3")}},
        {"<region> sample=a.wav key=60 volume=-3 gain=-6", {"60-60 r60 v0-127 vol -6 pan 0 tune 0 tr 0 off -1 |"},
         {plainGroup("")}, {}, {plays60("vol 0", "vol -6")}},
        // A region's own default over its group's value of the other name.
        {"<group> gain=-6\n<region> sample=a.wav key=60 volume=0\n<region> sample=b.wav key=62",
         {zone60(" | volume=0"), "62-62 r62 v0-127 vol 0 pan 0 tune 0 tr 0 off -1 |"},
         {"vel 0-127 vol -6 pan 0 voices 0 release off note -1 cc -1:-1--1 rand - | "}, {},
         {kPlays60, "62-62 r62 v0-127 vol -6 pan 0 tune 0 tr 0 off 0 loop - trigger attack track 100"}},
        {"<group> pitch=20\n<region> sample=a.wav key=60 tune=0\n<region> sample=b.wav key=62",
         {zone60(" | tune=0"), "62-62 r62 v0-127 vol 0 pan 0 tune 0 tr 0 off -1 |"}, {plainGroup("pitch=20")}, {},
         {kPlays60, "62-62 r62 v0-127 vol 0 pan 0 tune 20 tr 0 off 0 loop - trigger attack track 100"}},
        {"<global> gain=-6\n<group> volume=-3\n<region> sample=a.wav key=60", {zone60()},
         {"vel 0-127 vol -3 pan 0 voices 0 release off note -1 cc -1:-1--1 rand - | "}, {},
         {plays60("vol 0", "vol -3")}},
    };
    for (const Case& c : cases)
        check(c);
}

// A zone shows what players use: its own velocities where they lie outside
// its group's, and constant pitch for every tracking that reads as 0.
TEST(SfzOpcodeTable, FieldsShowWhatPlayersUse)
{
    const Case cases[] = {
        {"<group> lovel=50\n<region> sample=a.wav key=60 lovel=20 hivel=100",
         {"60-60 r60 v20-100 vol 0 pan 0 tune 0 tr 0 off -1 |"},
         {"vel 50-127 vol 0 pan 0 voices 0 release off note -1 cc -1:-1--1 rand - | "}, {},
         {plays60("v0-127", "v20-100")}},
        {"<region> sample=a.wav key=60 pitch_keytrack=0.0", {zone60(" constant |")}, {plainGroup("")}, {},
         {plays60("track 100", "track 0")}},
        {"<region> sample=a.wav key=60 pitch_keytrack=00", {zone60(" constant |")}, {plainGroup("")}, {},
         {plays60("track 100", "track 0")}},
    };
    for (const Case& c : cases)
        check(c);
}

// The entries of no model value (round robins, keyswitches, crossfades,
// read by the export and the key offsets) stay as text at every level, as
// written, and their save plays as the text.
TEST(SfzOpcodeTable, EntriesOfNoFieldStayText)
{
    const Case cases[] = {
        {"<master> seq_length=2 sw_default=40\n<group> seq_position=1.5 sw_lokey=24 sw_hikey=48 sw_up=30 "
         "sw_down=c2 sw_previous=32 sw_lolast=33 sw_hilast=34\n<region> sample=a.wav key=60",
         {zone60()},
         {plainGroup("seq_length=2 sw_default=40 seq_position=1.5 sw_lokey=24 sw_hikey=48 sw_up=30 sw_down=c2 "
                     "sw_previous=32 sw_lolast=33 sw_hilast=34")},
         {}, {kPlays60}},
        {"<region> sample=a.wav key=60 xfin_lokey=10 xfin_hikey=20 xfout_lokey=30 xfout_hikey=40 xfin_lovel=1.5 "
         "xfin_hivel=2 xfout_lovel=3 xfout_hivel=4 seq_length=3 seq_position=2",
         {zone60(" | xfin_lokey=10 xfin_hikey=20 xfout_lokey=30 xfout_hikey=40 xfin_lovel=1.5 xfin_hivel=2 "
                 "xfout_lovel=3 xfout_hivel=4 seq_length=3 seq_position=2")},
         {plainGroup("")}, {}, {kPlays60}},
    };
    for (const Case& c : cases)
        check(c);
}

// The reader's numbers are the player's: every value reads as the tests'
// player, derived from the player's own source, reads it.
TEST(SfzOpcodeTable, TheReadersNumbersAreThePlayers)
{
    const char* const values[] = {"60", "-3", "+5", "1e1", "1E1", "6e1", "1.5", "-6,5", ".5", "5.", "-.5", "1e",
                                  "1e+", "1e-2", "2e+1", "e4", "-", "+", ".", "", "abc", "12abc", "0x10", "1.2.3",
                                  "99999999999999999999", "-0", "00", "0.0", " 7"};
    const SfzOpcodeEntry* whole = sfzOpcodeEntry(u"offset");
    const SfzOpcodeEntry* decimal = sfzOpcodeEntry(u"volume");
    ASSERT_TRUE(whole && decimal);
    for (const char* v : values) {
        const QString value = QString::fromUtf8(v);
        double number = 0;
        const auto i = sfzeffective::leadingInt(value);
        EXPECT_EQ(sfzEntryNumber(*whole, value, number), i.has_value()) << v;
        if (i) {
            EXPECT_EQ(number, static_cast<double>(*i)) << v;
        }
        const auto d = sfzeffective::leadingFloat(value);
        EXPECT_EQ(sfzEntryNumber(*decimal, value, number), d.has_value()) << v;
        if (d) {
            EXPECT_EQ(number, *d) << v;
        }
    }
    // A name with its number, and one without.
    qint64 n = -1;
    EXPECT_NE(sfzOpcodeEntry(u"locc64", &n), nullptr);
    EXPECT_EQ(n, 64);
    for (const char16_t* name : {u"locc", u"loccabc", u"hicc_x", u"locc1a", u"locc512", u"lo1cc1"})
        EXPECT_EQ(sfzOpcodeEntry(name), nullptr) << QString::fromUtf16(name).toStdString();
}
