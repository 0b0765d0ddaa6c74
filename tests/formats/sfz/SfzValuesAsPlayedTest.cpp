// Values players read otherwise than a field would hold them at first
// sight: silent regions, upper bounds near the top, a polyphony of none or
// shared by the groups of a <master> or <global>, lines a later one or an
// empty region would have overwritten, and the open's
// and save's words on them. Each text is opened, saved and opened again, and
// what it plays is read by the tests' own player model before and after.
#include "SfzOpenAndSave.h"

#include "model/GroupOperations.h"

#include <QTemporaryDir>

namespace {

// A zone's values: sample, keys, velocities, end, flags, and whether no note
// plays it, then its own text.
QStringList zoneLines(const Instrument& in)
{
    QStringList out;
    for (const mp_Zones& z : in.ZoneSamples)
        out << QStringLiteral("%1 %2-%3 v%4-%5 end %6%7%8%9 |")
                       .arg(z.Samplename)
                       .arg(z.KeyLow)
                       .arg(z.KeyHigh)
                       .arg(z.VeloLow)
                       .arg(z.VeloHigh)
                       .arg(z.Sampleend)
                       .arg(z.OneShot ? " one-shot" : "", z.ConstantPitch ? " constant" : "",
                            in.playsOnNoNote(z) ? " (no note)" : "") +
                   (z.ExtendedParameters.trimmed().isEmpty() ? QString() : u' ' + z.ExtendedParameters.simplified());
    return out;
}

// What each region plays, as another player reads the text: "silent", else
// its keys and velocities, its controller ranges, and the values below where
// the text gives them.
QStringList played(const QString& text)
{
    return sfzeffective::eachRegion(text, [](const sfzeffective::Opcodes& r) {
        if (r.value(QStringLiteral("(notes)")) == QLatin1String("none"))
            return QStringLiteral("silent");
        QString line = QStringLiteral("%1-%2 v%3-%4")
                           .arg(r.value(QStringLiteral("lokey"), QStringLiteral("0")),
                                r.value(QStringLiteral("hikey"), QStringLiteral("127")),
                                r.value(QStringLiteral("lovel"), QStringLiteral("0")),
                                r.value(QStringLiteral("hivel"), QStringLiteral("127")));
        if (const QString cc = sfzeffective::controllerRanges(r); !cc.isEmpty())
            line += u' ' + cc;
        for (const char* name : {"polyphony", "lorand", "hirand", "loop_mode", "trigger", "pitch_keytrack"})
            if (r.contains(QLatin1String(name)))
                line += u' ' + QLatin1String(name) + u'=' + r.value(QLatin1String(name));
        return line;
    });
}

struct Case {
    const char* text;
    QStringList zones;
    QStringList groups;
    QStringList notes; // what the open names
    QStringList plays; // what the text and its save play
};

void check(const Case& c)
{
    checkOpenSaveReopen(c, zoneLines, played, c.plays);
}

// The fields of a group that sets nothing, then its text.
QString group(const char* text = "", const char* values = "vel 0-127 vol 0 pan 0 voices 0")
{
    return QLatin1String(values) + QStringLiteral(" release off note -1 cc -1:-1--1 rand - | ") + QLatin1String(text);
}

} // namespace

// An end at or below 0 leaves nothing of the sample to play: the region
// stays silent through the save, and the zone says so.
TEST(SfzValuesAsPlayed, ARegionThatEndsBeforeItStartsStaysSilent)
{
    const Case cases[] = {
        {"<region> sample=a.wav key=60 end=-1", {"a.wav 60-60 v0-127 end -1 (no note) | end=-1"}, {group()}, {},
         {"silent"}},
        {"<region> sample=a.wav key=60 end=0", {"a.wav 60-60 v0-127 end -1 (no note) | end=0"}, {group()}, {},
         {"silent"}},
        {"<region> sample=a.wav key=36 end=-39625", {"a.wav 36-36 v0-127 end -1 (no note) | end=-39625"}, {group()},
         {}, {"silent"}},
        // The later line wins; one of no number plays the whole sample.
        {"<region> sample=a.wav key=60 end=100 end=-1", {"a.wav 60-60 v0-127 end -1 (no note) | end=-1"},
         {group()}, {}, {"silent"}},
        {"<region> sample=a.wav key=60 end=-1 end=100", {"a.wav 60-60 v0-127 end 100 |"}, {group()}, {},
         {"60-60 v0-127"}},
        {"<region> sample=a.wav key=60 end=abc", {"a.wav 60-60 v0-127 end -1 |"}, {group()}, {}, {"60-60 v0-127"}},
        // The levels above keep it in their text, and a region's own end wins.
        {"<group> end=-1\n<region> sample=a.wav key=60", {"a.wav 60-60 v0-127 end -1 (no note) |"},
         {group("end=-1")}, {}, {"silent"}},
        {"<global> end=-1\n<group>\n<region> sample=a.wav key=60 end=500", {"a.wav 60-60 v0-127 end 500 |"},
         {group("end=-1")}, {}, {"60-60 v0-127"}},
        // One of no number plays the whole sample under theirs too: its line
        // stays, where it wins over theirs.
        {"<group> end=-1\n<region> sample=a.wav key=60 end=abc", {"a.wav 60-60 v0-127 end -1 | end=abc"},
         {group("end=-1")}, {}, {"60-60 v0-127"}},
        {"<global> end=-1\n<group>\n<region> sample=a.wav key=60 end=\n<region> sample=b.wav key=62",
         {"a.wav 60-60 v0-127 end -1 | end=", "b.wav 62-62 v0-127 end -1 (no note) |"}, {group("end=-1")}, {},
         {"60-60 v0-127", "silent"}},
        {"<group> end=-1\n<region> sample=a.wav key=60 end=x end=200", {"a.wav 60-60 v0-127 end 200 |"},
         {group("end=-1")}, {}, {"60-60 v0-127"}},
        // A region without keys under a level's end=-1 is placed on no key,
        // and the open says nothing of every key.
        {"<group> end=-1\n<region> sample=a.wav\n<region> sample=b.wav key=62 end=100",
         {"a.wav 60-60 v0-127 end -1 (no note) |", "b.wav 62-62 v0-127 end 100 |"}, {group("end=-1")}, {},
         {"silent", "62-62 v0-127"}},
        // An end at or before the offset, at any level.
        {"<region> sample=a.wav key=60 offset=300 end=200\n<region> sample=b.wav key=62 offset=100 end=200",
         {"a.wav 60-60 v0-127 end 200 (no note) |", "b.wav 62-62 v0-127 end 200 |"}, {group()}, {},
         {"silent", "62-62 v0-127"}},
        {"<master> end=100\n<group> offset=200\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62 offset=50",
         {"a.wav 60-60 v0-127 end -1 (no note) |", "b.wav 62-62 v0-127 end -1 |"}, {group("end=100 offset=200")},
         {}, {"silent", "62-62 v0-127"}},
        {"<global> offset=500\n<group>\n<region> sample=a.wav key=60 end=500", {"a.wav 60-60 v0-127 end 500 (no note) |"},
         {group("offset=500")}, {}, {"silent"}},
    };
    for (const Case& c : cases)
        check(c);
}

// A low key above the high key leaves no note to play the region, however
// the levels and note names give the keys: the zone says so, and the save
// keeps the keys as they were.
TEST(SfzValuesAsPlayed, ALowKeyAboveTheHighKeyPlaysNoNote)
{
    const Case cases[] = {
        {"<region> sample=a.wav lokey=70 hikey=60", {"a.wav 70-60 v0-127 end -1 (no note) |"}, {group()}, {},
         {"silent"}},
        {"<region> sample=a.wav key=c#4 lokey=b4", {"a.wav 71-61 v0-127 end -1 (no note) |"}, {group()}, {},
         {"silent"}},
        {"<group> lokey=70\n<region> sample=a.wav hikey=60", {"a.wav 70-60 v0-127 end -1 (no note) |"}, {group()},
         {}, {"silent"}},
        {"<region> sample=a.wav lokey=61 hikey=61", {"a.wav 61-61 v0-127 end -1 |"}, {group()}, {}, {"61-61 v0-127"}},
    };
    for (const Case& c : cases)
        check(c);
}

// A sample point typed into a zone whose text keeps a line of no number
// (under a level's own) is what the save writes: the line goes.
TEST(SfzValuesAsPlayed, ASamplePointTypedInReplacesALineOfNoNumber)
{
    QTemporaryDir dir;
    auto o = open(dir.filePath(QStringLiteral("i.sfz")),
                  QStringLiteral("<group> end=-1 loop_end=900\n<region> sample=a.wav key=60 end=abc loop_end=x"));
    ASSERT_EQ(o->in.ZoneSamples.size(), 1u);
    o->in.ZoneSamples[0].Sampleend = 500;
    o->in.ZoneSamples[0].loopend = 400;
    SavedAndReopened s = saveAndReopen(*o);
    EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();
    ASSERT_EQ(s.again->in.ZoneSamples.size(), 1u);
    const mp_Zones& z = s.again->in.ZoneSamples[0];
    EXPECT_EQ(z.Sampleend, 500) << s.text.toStdString();
    EXPECT_EQ(z.loopend, 400) << s.text.toStdString();
    EXPECT_EQ(z.ExtendedParameters.trimmed(), QString()) << s.text.toStdString();
}

// A loop end players read as no number loops up to the sample's end, as
// none does, also where a level above sets one; the save keeps it so.
TEST(SfzValuesAsPlayed, ALoopEndOfNoNumberLoopsToTheSamplesEnd)
{
    struct LoopCase {
        const char* text;
        QStringList zones;
        QStringList groups;
        QStringList notes;
        QStringList plays;
    };
    const auto zones = [](const Instrument& in) {
        QStringList out;
        for (const mp_Zones& z : in.ZoneSamples)
            out << QStringLiteral("%1 loop %2-%3 |").arg(z.Samplename).arg(z.loopstart).arg(z.loopend) +
                       (z.ExtendedParameters.trimmed().isEmpty() ? QString()
                                                                 : u' ' + z.ExtendedParameters.simplified());
        return out;
    };
    const auto loops = [](const QString& text) {
        return sfzeffective::eachRegion(text, [](const sfzeffective::Opcodes& r) {
            return QStringLiteral("loop to ") + r.value(QStringLiteral("loop_end"), QStringLiteral("the end"));
        });
    };
    const LoopCase cases[] = {
        {"<region> sample=a.wav key=60 loop_end=x", {"a.wav loop -1--1 |"}, {group()}, {}, {"loop to the end"}},
        {"<region> sample=a.wav key=60 loop_start=10 loop_end=-", {"a.wav loop 10--1 |"}, {group()}, {},
         {"loop to the end"}},
        {"<region> sample=a.wav key=60 loopend=.", {"a.wav loop -1--1 |"}, {group()}, {}, {"loop to the end"}},
        {"<region> sample=a.wav key=60 loop_end=500 loop_end=x", {"a.wav loop -1--1 |"}, {group()}, {},
         {"loop to the end"}},
        {"<region> sample=a.wav key=60 loop_end=x loop_end=500", {"a.wav loop -1-500 |"}, {group()}, {},
         {"loop to 500"}},
        {"<group> loop_end=900\n<region> sample=a.wav key=60 loop_end=x\n<region> sample=b.wav key=62",
         {"a.wav loop -1--1 | loop_end=x", "b.wav loop -1--1 |"}, {group("loop_end=900")}, {},
         {"loop to the end", "loop to 900"}},
        // Below 0 players take the default too.
        {"<region> sample=a.wav key=60 loop_start=-5 loop_end=-8000", {"a.wav loop -1--1 |"}, {group()}, {},
         {"loop to the end"}},
        {"<group> loop_end=900\n<region> sample=a.wav key=60 loop_end=-1", {"a.wav loop -1--1 | loop_end=-1"},
         {group("loop_end=900")}, {}, {"loop to the end"}},
    };
    for (const LoopCase& c : cases)
        checkOpenSaveReopen(c, zones, loops, c.plays);
}

// Players fill the gap to the next whole value only for upper bounds up to
// 126: hivel=126.5 plays up to 126, at every level, and so does a hicc.
TEST(SfzValuesAsPlayed, UpperBoundsFillTheGapOnlyUpTo126)
{
    const char* const vel126 = "vel 0-126 vol 0 pan 0 voices 0";
    const Case cases[] = {
        {"<region> sample=a.wav key=60 hivel=126.5", {"a.wav 60-60 v0-126 end -1 |"}, {group()},
         {"zone 0 (a.wav): hivel=126.5 plays as 126, shown and saved so"}, {"60-60 v0-126"}},
        {"<region> sample=a.wav key=60 hivel=126.01", {"a.wav 60-60 v0-126 end -1 |"}, {group()},
         {"zone 0 (a.wav): hivel=126.01 plays as 126, shown and saved so"}, {"60-60 v0-126"}},
        {"<region> sample=a.wav key=60 hivel=125.5", {"a.wav 60-60 v0-126 end -1 |"}, {group()},
         {"zone 0 (a.wav): hivel=125.5 plays as 126, shown and saved so"}, {"60-60 v0-126"}},
        {"<group> hivel=126.5\n<region> sample=a.wav key=60", {"a.wav 60-60 v0-127 end -1 |"}, {group("", vel126)},
         {"group 1 (Group 1 LoVel: 0 HiVel: 126): hivel=126.5 plays as 126, shown and saved so"}, {"60-60 v0-126"}},
        {"<global> hivel=126.9\n<group>\n<region> sample=a.wav key=60", {"a.wav 60-60 v0-127 end -1 |"},
         {group("", vel126)},
         {"group 1 (Group 1 LoVel: 0 HiVel: 126): hivel=126.9 plays as 126, shown and saved so"}, {"60-60 v0-126"}},
        {"<master> hivel=126.5\n<group>\n<region> sample=a.wav key=60", {"a.wav 60-60 v0-127 end -1 |"},
         {group("", vel126)},
         {"group 1 (Group 1 LoVel: 0 HiVel: 126): hivel=126.5 plays as 126, shown and saved so"}, {"60-60 v0-126"}},
        {"<group> locc64=0 hicc64=126.5\n<region> sample=a.wav key=60", {"a.wav 60-60 v0-127 end -1 |"},
         {"vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc 64:0-126 rand - | "},
         {"group 1 (Group 1 LoVel: 0 HiVel: 127): hicc64=126.5 plays as 126, shown and saved so"},
         {"60-60 v0-127 cc64 0-126"}},
        // A region's controller bound is its text, which plays as it stands.
        {"<region> sample=a.wav key=60 hicc64=126.5", {"a.wav 60-60 v0-127 end -1 | hicc64=126.5"}, {group()}, {},
         {"60-60 v0-127 cc64 0-126"}},
    };
    for (const Case& c : cases)
        check(c);
}

// A bound beyond the far end of its range leaves players nothing to play;
// the value the field holds plays at that end, and the open says so. A
// polyphony of no number is the players' whole voice count, which no limit
// saves. (The tests' player reads each value as the field holds it.)
TEST(SfzValuesAsPlayed, WhatTheOpenChangesIsNamedAsItPlays)
{
    const char* const zone = "a.wav 60-60 v0-127 end -1 |";
    const Case cases[] = {
        {"<region> sample=a.wav key=60 lovel=130", {"a.wav 60-60 v127-127 end -1 |"}, {group()},
         {"zone 0 (a.wav): lovel=130 is above every value: players never play it; shown and saved as 127, which "
          "plays at 127"},
         {"60-60 v127-127"}},
        {"<group> lovel=200\n<region> sample=a.wav key=60", {zone}, {group("", "vel 127-127 vol 0 pan 0 voices 0")},
         {"group 1 (Group 1 LoVel: 127 HiVel: 127): lovel=200 is above every value: players never play it; shown and "
          "saved as 127, which plays at 127"},
         {"60-60 v127-127"}},
        {"<group> locc64=0 hicc64=-0.5\n<region> sample=a.wav key=60", {zone},
         {"vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc 64:0-0 rand - | "},
         {"group 1 (Group 1 LoVel: 0 HiVel: 127): hicc64=-0.5 is below every value: players never play it; shown "
          "and saved as 0, which plays at 0"},
         {"60-60 v0-127 cc64 0-0"}},
        {"<group> polyphony=abc\n<region> sample=a.wav key=60", {zone}, {group()},
         {"group 1 (Group 1 LoVel: 0 HiVel: 127): polyphony=abc is no number; players read the default 256 voices, "
          "shown and saved as no limit"},
         {"60-60 v0-127"}},
    };
    for (const Case& c : cases)
        check(c);
}

// A polyphony players read as none (0, or below it) stays where the field's
// 0 means no limit; a later line replaces it either way.
TEST(SfzValuesAsPlayed, APolyphonyOfNoneIsKept)
{
    const char* const zone = "a.wav 60-60 v0-127 end -1 |";
    const Case cases[] = {
        {"<group> polyphony=0\n<region> sample=a.wav key=60", {zone}, {group("polyphony=0")}, {},
         {"60-60 v0-127 polyphony=0"}},
        {"<group> polyphony=-3\n<region> sample=a.wav key=60", {zone}, {group("polyphony=-3")}, {},
         {"60-60 v0-127 polyphony=-3"}},
        {"<global> polyphony=0\n<group>\n<region> sample=a.wav key=60", {zone}, {group("polyphony=0")}, {},
         {"60-60 v0-127 polyphony=0"}},
        {"<master> polyphony=0\n<group> polyphony=5\n<region> sample=a.wav key=60", {zone},
         {group("", "vel 0-127 vol 0 pan 0 voices 5")}, {}, {"60-60 v0-127 polyphony=5"}},
        {"<group> polyphony=5 polyphony=0\n<region> sample=a.wav key=60", {zone}, {group("polyphony=0")}, {},
         {"60-60 v0-127 polyphony=0"}},
        {"<group> polyphony=0 polyphony=5\n<region> sample=a.wav key=60", {zone},
         {group("", "vel 0-127 vol 0 pan 0 voices 5")}, {}, {"60-60 v0-127 polyphony=5"}},
    };
    for (const Case& c : cases)
        check(c);
}

// A value the field shows otherwise than it stands, but which plays as the
// field does, is named neither by the open nor by the save.
TEST(SfzValuesAsPlayed, WhatPlaysTheSameIsNotNamed)
{
    const char* const zone = "a.wav 60-60 v0-127 end -1 |";
    const Case cases[] = {
        {"<region> sample=a.wav lokey=-1 hikey=70 pitch_keycenter=60", {"a.wav 0-70 v0-127 end -1 |"}, {group()}, {},
         {"0-70 v0-127"}},
        {"<group> lokey=-1 hikey=70\n<region> sample=a.wav pitch_keycenter=60", {"a.wav 0-70 v0-127 end -1 |"},
         {group()}, {}, {"0-70 v0-127"}},
        {"<region> sample=a.wav key=60 lovel=-5 hivel=-1", {"a.wav 60-60 v0-0 end -1 |"}, {group()}, {},
         {"60-60 v0-0"}},
        {"<region> sample=a.wav key=60 hivel=300", {zone}, {group()}, {}, {"60-60 v0-127"}},
        {"<group> lovel=-5 hivel=-1\n<region> sample=a.wav key=60", {zone}, {group("", "vel 0-0 vol 0 pan 0 voices 0")},
         {}, {"60-60 v0-0"}},
        {"<global> lovel=-5\n<group>\n<region> sample=a.wav key=60", {zone}, {group()}, {}, {"60-60 v0-127"}},
        {"<group> locc7=-3 hicc7=100\n<region> sample=a.wav key=60", {zone},
         {"vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc 7:0-100 rand - | "}, {},
         {"60-60 v0-127 cc7 0-100"}},
        {"<group> lorand=0,3 hirand=0.6E1\n<region> sample=a.wav key=60", {zone},
         {"vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc -1:-1--1 rand 0-0.6 | "}, {},
         {"60-60 v0-127 lorand=0 hirand=0.6"}},
        {"<global> lorand=0,3\n<group>\n<region> sample=a.wav key=60", {zone},
         {"vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc -1:-1--1 rand 0- | "}, {},
         {"60-60 v0-127 lorand=0"}},
        // A comma in front of any digit leaves players no number: the default.
        {"<group> lorand=,5 hirand=x,5\n<region> sample=a.wav key=60", {zone},
         {"vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc -1:-1--1 rand 0-1 | "}, {},
         {"60-60 v0-127 lorand=0 hirand=1"}},
        // Beyond 0..1 a random bound is saved as it stands: hirand=1.5 plays
        // as 1, lorand=-0.25 as 0, hirand=-0.5 never.
        {"<group> lorand=-0.25 hirand=1.5\n<region> sample=a.wav key=60", {zone},
         {"vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc -1:-1--1 rand -0.25-1.5 | "}, {},
         {"60-60 v0-127 lorand=-0.25 hirand=1.5"}},
        {"<group> hirand=-0.5\n<region> sample=a.wav key=60", {zone},
         {"vel 0-127 vol 0 pan 0 voices 0 release off note -1 cc -1:-1--1 rand --0.5 | "}, {},
         {"60-60 v0-127 hirand=-0.5"}},
    };
    for (const Case& c : cases)
        check(c);
}

// What a later line or an empty region could overwrite stays as the text
// plays it, and a flag is cleared only by an item of its whole name.
TEST(SfzValuesAsPlayed, LaterLinesAndEmptyRegionsKeepWhatTheTextPlays)
{
    const Case cases[] = {
        // A sample line sets no velocity, nor does a group's name.
        {"<region> hivel=0 sample=v.wav key=60", {"v.wav 60-60 v0-0 end -1 |"}, {group()}, {}, {"60-60 v0-0"}},
        {"<region> sample=v.wav hivel=0 key=60", {"v.wav 60-60 v0-0 end -1 |"}, {group()}, {}, {"60-60 v0-0"}},
        {"<group> hivel=0 name=Soft\n<region> sample=v.wav key=60", {"v.wav 60-60 v0-127 end -1 |"},
         {group("", "vel 0-0 vol 0 pan 0 voices 0")}, {}, {"60-60 v0-0"}},
        // A region of no line of its own plays as its group, one-shot too.
        {"<group> loop_mode=one_shot sample=v.wav\n<region>", {"v.wav 0-127 v0-127 end -1 one-shot |"}, {group()},
         {}, {"0-127 v0-127 loop_mode=one_shot"}},
        {"<global> loop_mode=one_shot\n<group> sample=v.wav\n<region>", {"v.wav 0-127 v0-127 end -1 one-shot |"},
         {group()}, {}, {"0-127 v0-127 loop_mode=one_shot"}},
        {"<master> loop_mode=one_shot sample=v.wav\n<region>\n<region> key=60 loop_mode=no_loop",
         {"v.wav 0-127 v0-127 end -1 one-shot |", "v.wav 60-60 v0-127 end -1 | loop_mode=no_loop"}, {group()}, {},
         {"0-127 v0-127 loop_mode=one_shot", "60-60 v0-127 loop_mode=no_loop"}},
        // Names that only end in a flag's opcode are other opcodes.
        {"<group> trigger=release xtrigger=1\n<region> sample=v.wav key=60", {"v.wav 60-60 v0-127 end -1 |"},
         {"vel 0-127 vol 0 pan 0 voices 0 release on note -1 cc -1:-1--1 rand - | xtrigger=1"}, {},
         {"60-60 v0-127 trigger=release"}},
        {"<region> sample=v.wav key=60 loop_mode=one_shot my_loop_mode=2 pitch_keytrack=0 xpitch_keytrack=1",
         {"v.wav 60-60 v0-127 end -1 one-shot constant | my_loop_mode=2 xpitch_keytrack=1"}, {group()}, {},
         {"60-60 v0-127 loop_mode=one_shot pitch_keytrack=0"}},
    };
    for (const Case& c : cases)
        check(c);
}

// The save heads each list of its message with what the list is: values
// that will not open as they are, and what the file is written without.
TEST(SfzValuesAsPlayed, TheSaveHeadsEachListWithWhatItIs)
{
    const QString differs = QStringLiteral(
        "Some sample names, folders, extra opcode texts, groups or zones cannot be written so that the SFZ file "
        "reads them back. The file is written, but these will not open as they are now:");
    const QString without = QStringLiteral("The SFZ file is written without these:");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString text = QStringLiteral("<region> sample=a.wav key=60\n<region> sample=b.wav key=62\n");

    auto o = open(file, text);
    o->in.ZoneSamples[1].Samplename.clear();
    SavedAndReopened s = saveAndReopen(*o);
    const QString noSample = QStringLiteral("zone 1 in group 1 (Group 1 LoVel: 0 HiVel: 127): has no sample, left out");
    EXPECT_EQ(s.messages, QStringList(without + u'\n' + noSample));

    o = open(file, text);
    o->in.ZoneSamples[0].ExtendedParameters = QStringLiteral(" justaword");
    o->in.ZoneSamples[1].Samplename.clear();
    s = saveAndReopen(*o);
    ASSERT_EQ(s.messages.size(), 1) << s.messages.join(u'|').toStdString();
    EXPECT_TRUE(s.messages[0].startsWith(differs + u'\n')) << s.messages[0].toStdString();
    EXPECT_TRUE(s.messages[0].endsWith(QStringLiteral("\n\n") + without + u'\n' + noSample)) << s.messages[0].toStdString();
}

// The save of a region no note plays says so without keys that claim
// otherwise: it states only the keys its no-note line leaves as they are.
TEST(SfzValuesAsPlayed, ARegionNoNotePlaysIsSavedWithoutKeysItDoesNotPlay)
{
    const struct {
        const char* text;
        const char* region; // as saved
        const char* zone;
        const char* note; // the open's, if any
    } cases[] = {
        {"<region> sample=a.wav hikey=-1", "<region> sample=a.wav hikey=-1", "a.wav 0-127 v0-127 end -1 (no note) | hikey=-1", "hikey=-1"},
        {"<region> sample=a.wav hikey=-1 lokey=40", "<region> sample=a.wav lokey=40 hikey=-1",
         "a.wav 40-127 v0-127 end -1 (no note) | hikey=-1", "hikey=-1"},
        {"<region> sample=a.wav pitch_keycenter=50 hikey=-1 on_locc64=64",
         "<region> sample=a.wav pitch_keycenter=50 on_locc64=64 hikey=-1",
         "a.wav 0-127 v0-127 end -1 (no note) | on_locc64=64 hikey=-1", "hikey=-1"},
        {"<group> lokey=20 hikey=-1\n<region> sample=a.wav", "<region> sample=a.wav lokey=20 hikey=-1",
         "a.wav 20-127 v0-127 end -1 (no note) | hikey=-1", "hikey=-1"},
        {"<region> sample=a.wav key=-1 on_locc64=64", "<region> sample=a.wav on_locc64=64 key=-1",
         "a.wav 60-60 v0-127 end -1 (no note) | on_locc64=64 key=-1", "key=-1"},
        {"<global> key=-1\n<group>\n<region> sample=a.wav pitch_keycenter=50",
         "<region> sample=a.wav key=-1 pitch_keycenter=50", "a.wav 60-60 v0-127 end -1 (no note) | key=-1 pitch_keycenter=50",
         "key=-1"},
        // Silent by its end, its keys are still what it would play.
        {"<region> sample=a.wav key=62 end=-1", "<region> sample=a.wav key=62 end=-1",
         "a.wav 62-62 v0-127 end -1 (no note) | end=-1", nullptr},
    };
    for (const auto& c : cases) {
        const QStringList notes =
            c.note ? QStringList(QStringLiteral("zone 0 (a.wav): no note plays it (%1)").arg(QLatin1String(c.note)))
                   : QStringList();
        check({c.text, {QLatin1String(c.zone)}, {group()}, notes, {"silent"}});
        QTemporaryDir dir;
        auto o = open(dir.filePath(QStringLiteral("i.sfz")), QString::fromUtf8(c.text));
        const SavedAndReopened s = saveAndReopen(*o);
        QStringList regions;
        for (const QString& line : s.text.split(u'\n'))
            if (line.startsWith(QLatin1String("<region>")))
                regions << line.simplified();
        EXPECT_EQ(regions, QStringList(QLatin1String(c.region))) << c.text << "\n" << s.text.toStdString();
    }
}

namespace {

struct SharedCase {
    const char* text;
    QStringList limits;         // voiceLimits of the text and of its save
    QStringList masterAndGlobal; // each group's shared limits as the open gives them
    QStringList notes = {};      // the open's
};

// Each group's <master> and <global> polyphony, with the headers' numbers.
QStringList sharedLimits(const Instrument& in)
{
    QStringList out;
    for (const mp_Groups& g : in.mapGroups)
        out << QStringLiteral("voices %1 master %2#%3 global %4#%5")
                   .arg(g.Voices)
                   .arg(g.MasterVoices)
                   .arg(g.MasterVoicesSet)
                   .arg(g.GlobalVoices)
                   .arg(g.GlobalVoicesSet);
    return out;
}

// The player's limits and the model's shared ones of the text, and of its
// save; the save of that save is the same text.
void expectSharedThroughASave(const SharedCase& c)
{
    QTemporaryDir dir;
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(sfzeffective::voiceLimits(text), c.limits) << "the player reads " << c.text;
    auto first = open(dir.filePath(QStringLiteral("i.sfz")), text);
    EXPECT_EQ(sharedLimits(first->in), c.masterAndGlobal) << c.text;
    EXPECT_EQ(openNotes(*first), c.notes) << c.text;
    SavedAndReopened s = saveAndReopen(*first);
    EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(sfzeffective::voiceLimits(s.text), c.limits) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(sharedLimits(s.again->in), c.masterAndGlobal) << c.text << "\n" << s.text.toStdString();
    SavedAndReopened again = saveAndReopen(*s.again);
    EXPECT_EQ(again.text, s.text) << c.text;
}

} // namespace

// A polyphony of <master> or <global> limits the voices of all the groups
// behind it together: the save writes it in such a header in front of them,
// so that they keep sharing it, and the save of that save is the same text.
TEST(SfzValuesAsPlayed, APolyphonyOfAMasterOrGlobalStaysSharedByItsGroups)
{
    const SharedCase cases[] = {
        {"<global> polyphony=1\n<group>\n<region> sample=a.wav key=60\n<group>\n<region> sample=b.wav key=62\n",
         {"1: 0 1"},
         {"voices 1 master 0#0 global 1#1", "voices 1 master 0#0 global 1#1"}},
        // Two snares that choke each other, and a kick that does not.
        {"// snares\n<master> polyphony=1\n<group> volume=-3\n<region> sample=s1.wav key=38\n<group>\n"
         "<region> sample=s2.wav key=40\n<master>\n<group>\n<region> sample=k.wav key=36\n",
         {"1: 0 1"},
         {"voices 1 master 1#1 global 0#0", "voices 1 master 1#1 global 0#0", "voices 0 master 0#0 global 0#0"}},
        // Two masters of one limit each, side by side: two limits.
        {"<master> polyphony=1\n<group>\n<region> sample=a.wav key=60\n<group>\n<region> sample=b.wav key=61\n"
         "<master> polyphony=1\n<group>\n<region> sample=c.wav key=62\n<group>\n<region> sample=d.wav key=63\n",
         {"1: 0 1", "1: 2 3"},
         {"voices 1 master 1#1 global 0#0", "voices 1 master 1#1 global 0#0", "voices 1 master 1#2 global 0#0",
          "voices 1 master 1#2 global 0#0"}},
        // A group's own limit within its master's, both levels, and a
        // <global> that ends the shared one.
        {"<global> polyphony=4\n<master> polyphony=3\n<group> polyphony=1\n<region> sample=a.wav key=60\n"
         "<region> sample=b.wav key=61\n<group>\n<region> sample=c.wav key=62\n<master>\n<group>\n"
         "<region> sample=d.wav key=63\n<global>\n<group>\n<region> sample=e.wav key=64\n",
         {"1: 0 1", "3: 0 1 2", "4: 0 1 2 3"},
         {"voices 1 master 3#1 global 4#1", "voices 3 master 3#1 global 4#1", "voices 4 master 0#0 global 4#1",
          "voices 0 master 0#0 global 0#0"}},
        // Regions behind a <master> without a <group>.
        {"<master> polyphony=2\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62\n", {"2: 0 1"},
         {"voices 2 master 2#1 global 0#0"}},
        // A group's polyphony of no number sets no limit of its own: the
        // shared one holds.
        {"<global> polyphony=3\n<group> polyphony=abc\n<region> sample=a.wav key=60\n<group>\n"
         "<region> sample=b.wav key=62\n",
         {"3: 0 1"},
         {"voices 3 master 0#0 global 3#1", "voices 3 master 0#0 global 3#1"}},
    };
    for (const SharedCase& c : cases)
        expectSharedThroughASave(c);
}

// A limit of 0 (or below, read as 0) stops one voice at every new note, as
// one of 1 does: under a <master> or <global>, one voice of all its groups
// together, through a save too.
TEST(SfzValuesAsPlayed, APolyphonyOfNoneOfAMasterStopsAVoiceAtEveryNote)
{
    const SharedCase cases[] = {
        {"<master> polyphony=0\n<group>\n<region> sample=a.wav key=60\n<group>\n<region> sample=b.wav key=62\n",
         {"1: 0 1"},
         {"voices 0 master 0#1 global 0#0", "voices 0 master 0#1 global 0#0"}},
        {"<global> polyphony=0\n<group>\n<region> sample=a.wav key=60\n<group>\n<region> sample=b.wav key=62\n",
         {"1: 0 1"},
         {"voices 0 master 0#0 global 0#1", "voices 0 master 0#0 global 0#1"}},
        {"<master> polyphony=-2\n<group>\n<region> sample=a.wav key=60\n<group>\n<region> sample=b.wav key=62\n"
         "<master>\n<group>\n<region> sample=c.wav key=64\n",
         {"1: 0 1"},
         {"voices 0 master 0#1 global 0#0", "voices 0 master 0#1 global 0#0", "voices 0 master 0#0 global 0#0"}},
        // A polyphony of no number sets no limit.
        {"<master> polyphony=abc\n<group>\n<region> sample=a.wav key=60\n<group>\n<region> sample=b.wav key=62\n",
         {},
         {"voices 0 master 0#0 global 0#0", "voices 0 master 0#0 global 0#0"},
         {"group 1 (Group 1 LoVel: 0 HiVel: 127): polyphony=abc is no number; players read the default 256 voices, "
          "shown and saved as no limit",
          "group 2 (Group 2 LoVel: 0 HiVel: 127): polyphony=abc is no number; players read the default 256 voices, "
          "shown and saved as no limit"}},
    };
    for (const SharedCase& c : cases)
        expectSharedThroughASave(c);
}

// Where a group that shared a limit no longer stands beside the groups it
// shared it with, the text cannot say so: the save names it.
TEST(SfzValuesAsPlayed, AGroupApartFromThoseItSharedALimitWithIsNamed)
{
    QTemporaryDir dir;
    auto o = open(dir.filePath(QStringLiteral("i.sfz")),
                  QStringLiteral("<master> polyphony=1\n<group> //Snare\n<region> sample=s1.wav key=38\n"
                                 "<group> //Rim\n<region> sample=s2.wav key=40\n<master>\n<group> //Kick\n"
                                 "<region> sample=k.wav key=36\n"));
    ASSERT_EQ(DuplicateGroup(o->in, 0, QStringLiteral("Snare 2"), QString(), QString()), 3);
    SavedAndReopened s = saveAndReopen(*o);
    EXPECT_EQ(s.messages, QStringList(QStringLiteral(
                              "The SFZ file is written without these:\ngroup 4 (Snare 2): shared the polyphony of 1 "
                              "of one <master> with group 1 (Snare), which it no longer stands beside; its voices now "
                              "count apart")))
        << s.text.toStdString();
    EXPECT_EQ(sfzeffective::voiceLimits(s.text), QStringList({"1: 0 1", "1: 3"})) << s.text.toStdString();
    // Beside them, a copy shares their limit.
    auto p = open(dir.filePath(QStringLiteral("j.sfz")),
                  QStringLiteral("<group>\n<region> sample=k.wav key=36\n<master> polyphony=1\n<group>\n"
                                 "<region> sample=s1.wav key=38\n"));
    ASSERT_EQ(DuplicateGroup(p->in, 1, QString(), QString(), QString()), 2);
    SavedAndReopened t = saveAndReopen(*p);
    EXPECT_EQ(t.messages, QStringList()) << t.text.toStdString();
    EXPECT_EQ(sfzeffective::voiceLimits(t.text), QStringList({"1: 1 2"})) << t.text.toStdString();
}

// Players read a header's number from its <master> and its own lines only:
// under a <global>'s number, a group's polyphony limits its own regions
// together, and the save keeps it so, at whichever level gives the limit.
TEST(SfzValuesAsPlayed, AGlobalsNumberLeavesAGroupsLimitToItsRegions)
{
    const struct {
        const char* text;
        QStringList limits; // of the text and of its save
    } cases[] = {
        {"<global> group=1\n<group> polyphony=2\n<region> sample=a.wav key=60\n<region> sample=b.wav key=61\n"
         "<group> polyphony=6\n<region> sample=c.wav key=62\n",
         {"2: 0 1", "6: 0 1 2"}},
        // A region's own number stays its own.
        {"<global> group=1\n<group> polyphony=2\n<region> sample=a.wav key=60\n"
         "<region> sample=b.wav key=61 group=3\n<group> polyphony=6\n<region> sample=c.wav key=62\n",
         {"2: 0 1", "6: 0 2"}},
        // The limit a <master> hands down to its groups.
        {"<global> group=1\n<master> polyphony=2\n<group>\n<region> sample=a.wav key=60\n<group> polyphony=6\n"
         "<region> sample=b.wav key=61\n<master>\n<group> polyphony=3\n<region> sample=c.wav key=62\n",
         {"2: 0 1", "3: 0 1 2"}},
        // A number of the <master> or the header is the header's.
        {"<master> group=1\n<group> polyphony=2\n<region> sample=a.wav key=60\n<region> sample=b.wav key=61\n"
         "<group> polyphony=6\n<region> sample=c.wav key=62\n",
         {"2: 0", "2: 1", "6: 0 1 2"}},
        {"<global> group=1\n<group> group=1 polyphony=2\n<region> sample=a.wav key=60\n"
         "<region> sample=b.wav key=61\n<group> polyphony=6\n<region> sample=c.wav key=62\n",
         {"2: 0", "2: 1", "6: 0 1 2"}},
        // Regions without a header of their own.
        {"<global> group=1 polyphony=3\n<region> sample=a.wav key=60\n<region> sample=b.wav key=61\n",
         {"3: 0 1"}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(sfzeffective::voiceLimits(text), c.limits) << "the player reads " << c.text;
        auto first = open(dir.filePath(QStringLiteral("i.sfz")), text);
        EXPECT_EQ(openNotes(*first), QStringList()) << c.text;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(sfzeffective::voiceLimits(s.text), c.limits) << c.text << "\n" << s.text.toStdString();
        SavedAndReopened again = saveAndReopen(*s.again);
        EXPECT_EQ(again.text, s.text) << c.text;
    }
}

// Pitch bend (128) and the bipolar random number (136) run below 0, and
// players hold the bounds of the controllers from 128 up as written: the
// open keeps a bound the field cannot hold as text, at every level.
TEST(SfzValuesAsPlayed, AControllerBoundBelowZeroFrom128UpStaysAsWritten)
{
    const struct {
        const char* text;
        const char* ranges; // of each region, before and after the save
    } cases[] = {
        {"<group> locc128=-127\n<region> sample=a.wav key=60\n", "cc128 -127-127"},
        {"<master> locc128=-127 hicc128=-1\n<group>\n<region> sample=a.wav key=60\n", "cc128 -127--1"},
        {"<global> hicc136=-64\n<group>\n<region> sample=a.wav key=60\n", "cc136 0--64"},
        // A bound the field took already goes with it.
        {"<group> hicc128=100 locc128=-64\n<region> sample=a.wav key=60\n", "cc128 -64-100"},
        {"<group> locc128=-64 hicc128=100\n<region> sample=a.wav key=60\n", "cc128 -64-100"},
        {"<global> locc128=-127\n<group> hicc128=64\n<region> sample=a.wav key=60\n", "cc128 -127-64"},
        {"<group>\n<region> sample=a.wav key=60 locc128=-127\n", "cc128 -127-127"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString text = QString::fromUtf8(c.text);
        const std::vector<sfzeffective::Opcodes> played = sfzeffective::effectiveRegions(text);
        ASSERT_EQ(played.size(), 1u) << c.text;
        EXPECT_EQ(sfzeffective::controllerRanges(played[0]), QString::fromUtf8(c.ranges)) << c.text;
        auto first = open(dir.filePath(QStringLiteral("i.sfz")), text);
        EXPECT_EQ(openNotes(*first), QStringList()) << c.text;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
        const std::vector<sfzeffective::Opcodes> saved = sfzeffective::effectiveRegions(s.text);
        ASSERT_EQ(saved.size(), 1u) << s.text.toStdString();
        EXPECT_EQ(sfzeffective::controllerRanges(saved[0]), QString::fromUtf8(c.ranges)) << s.text.toStdString();
        SavedAndReopened again = saveAndReopen(*s.again);
        EXPECT_EQ(again.text, s.text) << c.text;
    }
}
