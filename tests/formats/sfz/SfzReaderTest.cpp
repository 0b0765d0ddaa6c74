// The open of SFZ text: what it refuses and changes nothing for, its
// sections, control and global, and a consistent model whatever the text.
#include "formats/sfz/SfzReader.h"

#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include "QtPrint.h"
#include "ScriptedHost.h"
#include "SfzReaderFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

using namespace sfzreadertest;

namespace {

QString crlf(const char* s)
{
    return QString::fromUtf8(s).replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

// ---- the open: sections, control and global ----

TEST(SfzOpen, TextWithoutEqualsChangesNothing)
{
    ScriptedHost host;
    Instrument ins(&host);
    ins.InitClearMultisample();
    ins.mapGroups[0].Name = QStringLiteral("Mine");
    ins.ZoneSamples.push_back(mp_Zones{});
    ins.OriginalOpenSFZFile = QStringLiteral("/old/Old.sfz");
    ins.OriginalSFZFileText = QStringLiteral("old text");
    ins.GlobalAdditionals = QStringLiteral(" x=1\r\n");
    ins.FrageMerkDirDieAntwort = QStringLiteral("keep");
    ins.setInstrumentName(QStringLiteral("Old"));
    host.titles.clear();

    for (const char* text : {"", "// only a comment\n<region>\n", "// a=b\n"}) {
        EXPECT_FALSE(OpenSFZText(ins, QStringLiteral("/new/New.sfz"), QString::fromUtf8(text), Preferences{}));
        EXPECT_EQ(ins.mapGroups.size(), 1u);
        EXPECT_EQ(ins.mapGroups[0].Name, "Mine");
        EXPECT_EQ(ins.ZoneSamples.size(), 1u);
        EXPECT_EQ(ins.OriginalOpenSFZFile, "/old/Old.sfz");
        EXPECT_EQ(ins.OriginalSFZFileText, "old text");
        EXPECT_EQ(ins.GlobalAdditionals, " x=1\r\n");
        EXPECT_EQ(ins.FrageMerkDirDieAntwort, "keep");
        EXPECT_EQ(ins.instrumentName(), "Old");
        EXPECT_TRUE(host.titles.isEmpty());
    }
    EXPECT_EQ(host.messages.size(), 3);
    EXPECT_TRUE(host.messages.first().contains(QLatin1String("New.sfz")));
}

// A binary file, or a text that yields no zone, is refused like one without
// "=": the instrument and its bookkeeping stay, the user is told why, and
// what the reader could not take is shown with it.
TEST(SfzOpen, BinaryOrRegionlessTextIsRefusedWithItsReason)
{
    const QString notText = QStringLiteral("The file \"New.sfz\" is not an SFZ text file. Nothing was loaded.");
    const QString noRegions = QStringLiteral("The file \"New.sfz\" holds no regions. Nothing was loaded.");
    struct Case {
        QString text;
        QString message;
        QString explanation;
    } cases[] = {
        {QString::fromLatin1("RIFF\x24\0\0\0WAVEfmt <region> sample=a.wav", 37), notText, QString()},
        // A single NUL anywhere, early, late or in a comment, is enough.
        {QStringLiteral("<region> sample=a.wav") + QChar(0), notText, QString()},
        {QStringLiteral("<region> sample=a.wav // x") + QChar(0) + QStringLiteral("y\n"), notText, QString()},
        {QChar(0) + QStringLiteral("<region> sample=abcdefgh.wav pitch_keycenter=60"), notText, QString()},
        {QStringLiteral("<region> sample=abcdefgh.wav pitch") + QChar(0) + QStringLiteral("_keycenter=60"), notText, QString()},
        {QStringLiteral("<group> volume=-3\n<global> pan=4\n"), noRegions, QString()},
        // A control opcode without a field is kept as text: nothing to name.
        {QStringLiteral("<control> set_cc7=2\n<group> volume=1\n"), noRegions, QString()},
    };
    for (const Case& c : cases) {
        ScriptedHost host;
        Instrument ins(&host);
        ins.InitClearMultisample();
        ins.ZoneSamples.push_back(mp_Zones{});
        ins.OriginalOpenSFZFile = QStringLiteral("/old/Old.sfz");
        ins.OriginalSFZFileText = QStringLiteral("old text");
        host.titles.clear();
        EXPECT_FALSE(OpenSFZText(ins, QStringLiteral("/new/New.sfz"), c.text, Preferences{})) << c.message.toStdString();
        EXPECT_EQ(ins.ZoneSamples.size(), 1u);
        EXPECT_EQ(ins.OriginalOpenSFZFile, "/old/Old.sfz");
        EXPECT_EQ(ins.OriginalSFZFileText, "old text");
        EXPECT_FALSE(ins.KeinSpeichernDaUnsupportedParams);
        EXPECT_TRUE(host.titles.isEmpty());
        EXPECT_TRUE(host.originalSfzShown.isEmpty());
        EXPECT_EQ(host.messages, QStringList{c.message});
        EXPECT_EQ(host.messageExplanations, QStringList{c.explanation});
    }

    // The same from a file on disk: a sample file opened as an instrument.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("New.sfz"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0 data=1", 30));
    f.close();
    ScriptedHost host;
    Instrument ins(&host);
    EXPECT_FALSE(OpenSFZFile(ins, path, Preferences{}));
    EXPECT_EQ(host.messages, QStringList{notText});

    // Large files are read a piece at a time: a NUL far in, at a piece's
    // edge or behind a byte that makes the file Windows-1252, is found too.
    QByteArray region("<region> sample=a.wav\r\n");
    QByteArray body;
    while (body.size() < 600000)
        body += region;
    for (qsizetype at : {qsizetype(262143), qsizetype(262144), qsizetype(500000), body.size() - 1}) {
        for (const QByteArray& before : {QByteArray(), QByteArray("// \xfc\r\n")}) {
            QByteArray bytes = before + body;
            bytes[before.size() + at] = '\0';
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            ScriptedHost large;
            Instrument other(&large);
            EXPECT_FALSE(OpenSFZFile(other, path, Preferences{})) << at;
            EXPECT_EQ(large.messages, QStringList{notText});
        }
    }
}

TEST(SfzOpen, UnreadableFileChangesNothing)
{
    ScriptedHost host;
    Instrument ins(&host);
    ins.OriginalOpenSFZFile = QStringLiteral("/old/Old.sfz");
    QTemporaryDir dir;
    EXPECT_FALSE(OpenSFZFile(ins, dir.filePath(QStringLiteral("missing.sfz")), Preferences{}));
    EXPECT_FALSE(OpenSFZFile(ins, dir.path(), Preferences{}));
    EXPECT_FALSE(OpenSFZFile(ins, QString(), Preferences{}));
    EXPECT_EQ(ins.OriginalOpenSFZFile, "/old/Old.sfz");
    EXPECT_EQ(host.messages.size(), 2);
}

TEST(SfzOpen, ControlSection)
{
    // default_path with backslashes; the offset path takes the common folder.
    auto o = open("<control> default_path=..\\Samples\\\n<region> sample=Piano\\a.wav\n<region> sample=b.wav");
    EXPECT_EQ(o->ins.offsetPath(), "../Samples/");
    EXPECT_EQ(o->zone(0).Samplename, "Piano/a.wav");
    EXPECT_EQ(o->zone(1).Samplename, "b.wav");

    // A second <control> empties the prefix; the octave offset holds, as
    // players keep it until a <control> sets it again.
    o = open("<control> default_path=x/ octave_offset=1 <control> <region> sample=a.wav");
    EXPECT_EQ(o->zone(0).Samplename, "a.wav");
    EXPECT_EQ(o->zone(0).RootKey, 72);
    EXPECT_EQ(o->ins.offsetPath(), "");

    struct Oct {
        const char* text;
        qint64 root;
    };
    for (const Oct& c : {Oct{"<control> octave_offset=-1 <region> sample=a.wav", 48},
                         Oct{"<control> octave_offset=abc <region> sample=a.wav", 60},
                         Oct{"<control> OCTAVE_OFFSET=2 <region> sample=a.wav", 84},
                         Oct{"<control> octave_offset=0.05 <region> sample=a.wav", 60},
                         Oct{"<control> octave_offset=1 <region> sample=a.wav key=60", 72},
                         Oct{"<control> octave_offset=1 <region> sample=a.wav key=120", 127},
                         // The root key a region gets by the offset alone stays a MIDI note.
                         Oct{"<control> octave_offset=6 <region> sample=a.wav", 127},
                         Oct{"<control> octave_offset=-6 <region> sample=a.wav", 0}}) {
        o = open(c.text);
        EXPECT_EQ(o->zone(0).RootKey, c.root) << c.text;
    }
}

TEST(SfzOpen, ReportOfWhatCannotBeTakenAndSaveRefusal)
{
    // Control opcodes and a region that ends before it starts are kept as
    // text: nothing is reported, and the plain save stays allowed.
    auto o = open("<control>\nset_cc1=64\nlabel_cc1=Mod\n<region> sample=a.wav end=-1\n");
    EXPECT_FALSE(o->ins.KeinSpeichernDaUnsupportedParams);
    EXPECT_TRUE(o->host.originalSfzShown.isEmpty()) << o->host.originalSfzShown.join(u'\n').toStdString();
    EXPECT_EQ(o->zone(0).Sampleend, -1);
    EXPECT_EQ(o->zone(0).ExtendedParameters, " end=-1") << "players play nothing of it, kept so";

    // An #include it does not expand refuses the plain save.
    o = open("#include \"more.sfz\"\n<region> sample=a.wav\n");
    EXPECT_TRUE(o->ins.KeinSpeichernDaUnsupportedParams);
    ASSERT_EQ(o->host.originalSfzShown.size(), 1);
    EXPECT_TRUE(o->ins.OriginalSFZFileText.endsWith(crlf("#include \"more.sfz\"\n<region> sample=a.wav\n")));

    // A clean file after a reported one allows saving again.
    Opened& again = *o;
    EXPECT_TRUE(OpenSFZText(again.ins, QStringLiteral("/x/B.sfz"), QStringLiteral("<region> sample=a.wav"),
                            Preferences{}));
    EXPECT_FALSE(again.ins.KeinSpeichernDaUnsupportedParams);
    EXPECT_EQ(again.ins.OriginalSFZFileText, "<region> sample=a.wav");
}

// Names a #define makes are not expanded: each value that uses one is kept
// as text where it stood, and named with its section; the fields hold what
// they would without it. A control line that cannot be taken is reported.
TEST(SfzOpen, DefinedNamesExpandWhereTheFileIsRead)
{
    auto o = open("<region> sample=Cash$Money.wav\n"
                  "#define $VOL -6\n"
                  "#define $DIR s\n"
                  "<control> default_path=$DIR/ label_cc1=$L\n"
                  "<global> cutoff=$CUT\n"
                  "<group> volume=$VOL\n"
                  "<region> sample=a.wav volume=$VOL pan=10 tune=5$ hikey=$_HI\n"
                  "<curve> v000=$CUT\n");
    ASSERT_TRUE(o->ok);
    EXPECT_FALSE(o->ins.KeinSpeichernDaUnsupportedParams); // label_cc1 stays as text
    const QString report = o->ins.OriginalSFZFileText.section(QString(45, u'/'), 0, 0);
    EXPECT_TRUE(report.startsWith("This file uses $ names that no #define before them defines: players read each as "
                                  "nothing, and so do the fields:\r\n\r\n"
                                  "Control: label_cc1=$L\r\nGlobal: cutoff=$CUT\r\n"
                                  "Region: tune=5$\r\nRegion: hikey=$_HI\r\n"))
        << report.toStdString();
    EXPECT_EQ(o->group(1).Volume, -6);
    EXPECT_EQ(o->zone(1).Volume, -6);
    EXPECT_EQ(o->zone(1).pan, 10);
    EXPECT_EQ(o->zone(1).TuneOffset, 5);
    EXPECT_TRUE(o->ins.playsOnNoNote(o->zone(1))) << "hikey= is no key";
    EXPECT_EQ(o->ins.GetCompleteSamplePath(1), "/data/inst/s/a.wav");
    EXPECT_EQ(o->zone(0).Samplename, "Cash$Money.wav") << "no #define before it";

    // Only #define, every name known: nothing to say, the zone on its key.
    o = open("<control>\n#define $KICK 36\n<region> key=$KICK sample=kick.wav\n");
    EXPECT_FALSE(o->ins.KeinSpeichernDaUnsupportedParams);
    EXPECT_EQ(o->host.originalSfzShown.size(), 0);
    EXPECT_EQ(o->zone(0).KeyLow, 36);
    ASSERT_EQ(o->ins.keptSfzSections.size(), 1u);
    EXPECT_EQ(o->ins.keptSfzSections[0].text, "#define $KICK 36\r\n");

    // A name in a key offset, in an opcode name, a later #define of the name.
    o = open("<control> note_offset=2\n#define $N 5\n#define $CC 64\n<control> note_offset=$N\n"
             "<group> locc$CC=10\n<region> key=60 sample=a.wav\n#define $N 7\n<region> key=$N sample=b.wav");
    EXPECT_EQ(o->zone(0).RootKey, 65);
    EXPECT_EQ(o->zone(1).RootKey, 12);
    EXPECT_EQ(o->group(0).sw_controllernr, 64);
    EXPECT_EQ(o->group(0).sw_controllerlow, 10);
    EXPECT_FALSE(o->ins.KeinSpeichernDaUnsupportedParams);
}

TEST(SfzOpen, TextOutsideKnownSections)
{
    auto o = open("volume=1 pan=2\n<group> <curve> pan=10 <region> sample=a.wav");
    EXPECT_EQ(o->ins.GlobalAdditionals, " volume=1\r\n pan=2\r\n");
    ASSERT_EQ(o->ins.keptSfzSections.size(), 1u);
    EXPECT_EQ(o->ins.keptSfzSections[0].text, "<curve> pan=10");
    EXPECT_EQ(o->group(0).Pan, 0);
    EXPECT_EQ(o->zone(0).GroupNumber, 0);
}

TEST(SfzOpen, OtherHeadersStartSectionsOfTheirOwn)
{
    struct Case {
        const char* text;
        std::vector<SfzKeptSection> kept;
    };
    const Case cases[] = {
        // As libraries write it: never taken for control opcodes.
        {"<control> default_path=S/\n<curve> curve_index=11\nv000=0\nv127=1\n<region> sample=a.wav",
         {{"<curve> curve_index=11\r\nv000=0\r\nv127=1", -1, 0, false}}},
        {"<control> <curve> volume=-3 <region> sample=a.wav", {{"<curve> volume=-3", -1, 0, false}}},
        // The place: the group and how many of its regions came before, or
        // in front of every group and maybe of the <control>.
        {"<Effect> type=fverb <control> <group> <region> sample=a.wav <midi> x=1 <group> <region> sample=b.wav "
         "<foo_bar>bus=2 <region> sample=c.wav",
         {{"<Effect> type=fverb", -1, 0, true}, {"<midi> x=1", 0, 1, false}, {"<foo_bar>bus=2", 1, 1, false}}},
        // Each section as it stands, embedded data with its comment marks,
        // "=", lines and the blanks that begin them.
        {"<region> sample=s.wav\n<sample> name=s.wav base64data=\nUklG//8A\n  QUJD+/==\n<group>",
         {{"<sample> name=s.wav base64data=\r\nUklG//8A\r\n  QUJD+/==", 0, 1, true}}},
        // A base64data elsewhere is an opcode like any other; the comment stays too.
        {"<region> sample=s.wav <curve> base64data=a //b\nc=1", {{"<curve> base64data=a //b\r\nc=1", 0, 1, true}}},
    };
    for (const Case& c : cases) {
        auto o = open(c.text);
        ASSERT_TRUE(o->ok) << c.text;
        EXPECT_TRUE(o->ins.GlobalAdditionals.isEmpty()) << c.text;
        EXPECT_FALSE(o->ins.KeinSpeichernDaUnsupportedParams) << c.text;
        // Unkeyed regions are named as placed; nothing is reported unsupported.
        EXPECT_FALSE(o->host.originalSfzShown.join(u'\n').contains(QLatin1String("Unsupported"))) << c.text;
        ASSERT_EQ(o->ins.keptSfzSections.size(), c.kept.size()) << c.text;
        for (size_t k = 0; k < c.kept.size(); ++k) {
            const SfzKeptSection& got = o->ins.keptSfzSections[k];
            EXPECT_EQ(got.text, c.kept[k].text) << c.text;
            EXPECT_EQ(got.group, c.kept[k].group) << c.text;
            EXPECT_EQ(got.regionsBefore, c.kept[k].regionsBefore) << c.text;
            EXPECT_EQ(got.beforeControl, c.kept[k].beforeControl) << c.text;
            EXPECT_TRUE(got.asWritten) << c.text;
        }
    }
    // The control section before it still sets the folder.
    EXPECT_EQ(open(cases[0].text)->ins.offsetPath(), "S/");
}

TEST(SfzOpen, GlobalOpcodesInheritedByLaterGroups)
{
    auto o = open("<group> <global> Volume=-6 <group> <global> pan=10 <group> <group> volume=-3 <region>");
    ASSERT_EQ(o->ins.mapGroups.size(), 4u);
    EXPECT_EQ(o->group(0).Volume, 0);
    EXPECT_EQ(o->group(1).Volume, -6);
    EXPECT_EQ(o->group(2).Volume, 0);
    EXPECT_EQ(o->group(2).Pan, 10);
    EXPECT_EQ(o->group(3).Pan, 10);
    EXPECT_EQ(o->group(3).Volume, -3);
    for (size_t g = 0; g < 4; ++g)
        EXPECT_EQ(o->group(g).ExtendedParameters, "") << g;

    o = open("<global> volume=-6 <group> volume=-3 <group> lovel=1 <region>");
    EXPECT_EQ(o->group(0).Volume, -3);
    EXPECT_EQ(o->group(1).Volume, -6);
    EXPECT_EQ(o->group(1).VeloLow, 1);

    // An inherited lokey is a default of the regions, which a group key
    // line replaces.
    o = open("<global> lokey=36 <group> key=60 <region> sample=a.wav");
    EXPECT_EQ(o->group(0).ExtendedParameters, "");
    EXPECT_EQ(o->ins.ZoneSamples.at(0).KeyLow, 60);

    // Without any group the global opcodes still reach the one group made.
    o = open("<global> ampeg_release=1 <region>");
    ASSERT_EQ(o->ins.mapGroups.size(), 1u);
    EXPECT_EQ(o->group(0).ExtendedParameters, "\r\n ampeg_release=1\r\n");
}

TEST(SfzOpen, BlanksAroundEqualsAndLineEnds)
{
    auto o = open("<region>\r\nsample= Piano C4.wav\rlokey=60\nhikey=62\r\n\tpitch_keycenter\t=\t61");
    ASSERT_EQ(o->ins.ZoneSamples.size(), 1u);
    EXPECT_EQ(o->zone(0).Samplename, "Piano C4.wav");
    EXPECT_EQ(o->zone(0).KeyLow, 60);
    EXPECT_EQ(o->zone(0).KeyHigh, 62);
    // A blank or tab before "=" makes no opcode: players pass the line over,
    // and the root key stays at 60.
    EXPECT_EQ(o->zone(0).RootKey, 60);
    o = open("<region> sample=a.wav\nsample = Piano C4.wav");
    EXPECT_EQ(o->zone(0).Samplename, "a.wav");
}

TEST(SfzOpen, EveryZoneNamesAnExistingGroup)
{
    auto o = open("<region> <region> sample=a.wav <group> <region>");
    ASSERT_EQ(o->ins.mapGroups.size(), 2u);
    ASSERT_EQ(o->ins.ZoneSamples.size(), 3u);
    EXPECT_EQ(o->zone(0).GroupNumber, 0);
    EXPECT_EQ(o->zone(1).GroupNumber, 0);
    EXPECT_EQ(o->zone(2).GroupNumber, 1);
    EXPECT_EQ(o->zone(0).Samplename, "");

    o = open("<control> default_path=x/ <region>");
    ASSERT_EQ(o->ins.mapGroups.size(), 1u);
    EXPECT_EQ(o->group(0).Name, "Group 1 LoVel: 0 HiVel: 127");
}

} // namespace

namespace {

// Whatever the text, an open that loads leaves a consistent instrument.
TEST(SfzOpen, GarbageKeepsTheModelConsistent)
{
    const char* const tokens[] = {"<region>", "<group>", "<control>", "<global>", "<curve>", " ", "\n", "\r", "\t",
                                  "=", "sample=", "key=", "lokey=", "hikey=", "pitch_keycenter=", "lovel=", "hivel=",
                                  "octave_offset=", "default_path=", "sw_last=", "locc1=", "hicc", "end=", "-",
                                  "99999999999999999999", "c#4", "x", "//", "/*", "*/", ".", ",", "\\", "1.5", "0"};
    std::uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    RootkeyNameConv::FillNoteListAtStart(true);
    for (int round = 0; round < 1500; ++round) {
        QString text;
        const int count = 1 + next() % 40;
        for (int k = 0; k < count; ++k)
            text += QString::fromUtf8(tokens[next() % std::size(tokens)]);
        ScriptedHost host;
        Instrument ins(&host);
        if (!OpenSFZText(ins, QStringLiteral("/x/G.sfz"), text, Preferences{}))
            continue;
        ASSERT_FALSE(ins.mapGroups.empty()) << text.toStdString();
        for (const mp_Zones& z : ins.ZoneSamples) {
            ASSERT_GE(z.GroupNumber, 0) << text.toStdString();
            ASSERT_LT(z.GroupNumber, qint64(ins.mapGroups.size())) << text.toStdString();
            for (qint64 v : {z.RootKey, z.KeyLow, z.KeyHigh, z.VeloLow, z.VeloHigh}) {
                ASSERT_GE(v, 0) << text.toStdString();
                ASSERT_LE(v, 127) << text.toStdString();
            }
        }
        for (const mp_Groups& g : ins.mapGroups)
            ASSERT_FALSE(g.Name.trimmed().isEmpty());
        ASSERT_FALSE(ins.GeraedeLaeuftUpdate);
    }
}

} // namespace

namespace {

// A group of very many lines is not searched again for each of them.
// Unoptimised sanitizer builds run this reader several times slower; a
// quadratic walk would still be far beyond the limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kSanitizerSlowdown = 6;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr qint64 kSanitizerSlowdown = 6;
#else
constexpr qint64 kSanitizerSlowdown = 1;
#endif
#else
constexpr qint64 kSanitizerSlowdown = 1;
#endif

TEST(SfzOpen, GroupOfManyLinesOpensInTime)
{
    QString text = QStringLiteral("<global> cutoff=1 <group>\n");
    for (int i = 0; i < 60000; ++i)
        text += QStringLiteral("label_cc%1=x\n").arg(i);
    text += QStringLiteral("cutoff=2 label_cc7=y\n<region> sample=a.wav");
    ScriptedHost host;
    Instrument ins(&host);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(OpenSFZText(ins, QStringLiteral("/x/Big.sfz"), text, Preferences{}));
    EXPECT_LT(timer.elapsed(), 5000 * kSanitizerSlowdown);
    const QString& ext = ins.mapGroups[0].ExtendedParameters;
    EXPECT_TRUE(ext.startsWith(QLatin1String("\r\n label_cc0=x\r\n label_cc1=x")));
    EXPECT_TRUE(ext.endsWith(QLatin1String("label_cc59999=x\r\n cutoff=2 label_cc7=y")));
    EXPECT_TRUE(ext.contains(QLatin1String(" label_cc6=x\r\n label_cc8=x")));
}

} // namespace
