// What the preset plays of the SFZ: keyswitches, notes, turns, sound and
// voice limits, and the messages that name what it plays otherwise.
#include "DspresetExportFixture.h"

#include "formats/dspreset/DspresetExporter.h"
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "notenames/RootkeyNameConv.h"

#include "QtPrint.h"
#include "ScriptedHost.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

using namespace dspresettest;

namespace {

// Each group's enabled attribute ("" for none), then each note block with
// its bindings, "position value".
QStringList switching(const QString& t)
{
    QStringList out;
    QXmlStreamReader r(t);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement) {
            if (r.name() == QLatin1String("group"))
                out << "group " + r.attributes().value("enabled").toString();
            else if (r.name() == QLatin1String("note"))
                out << "note " + r.attributes().value("note").toString();
            else if (r.name() == QLatin1String("binding"))
                out << r.attributes().value("position").toString() + " " +
                           r.attributes().value("translationValue").toString();
        }
    return out;
}

} // namespace

// Keyswitches as players take them, from <master> and <global> too: a
// keyswitched group starts off unless its key is the one the instrument
// starts on, and only keyswitched groups are switched. What the preset's
// groups cannot hold (a zone's own keyswitch, a crossfade) is named, as the
// layers that now sound with others.
TEST(DspresetExport, KeyswitchesAndCrossfadesAsTheyPlay)
{
    const struct {
        const char* sfz;
        QStringList switching;
        const char* named; // the zones named, one a line; "" for no message
        const char* kind = "";
    } cases[] = {
        {"<global> sw_default=41\n<master> sw_last=40\n<group>\n<region> sample=a.wav key=60\n"
         "<master> sw_last=41\n<group>\n<region> sample=b.wav key=60\n<master>\n<group>\n<region> sample=c.wav key=72",
         {"group false", "group ", "group ", "note 40", "0 true", "1 false", "note 41", "1 true", "0 false"}, ""},
        {"<master> sw_last=36\n<group> locc1=0 hicc1=63\n<region> sample=a.wav key=60",
         {"group false", "note 36", "0 true"}, ""},
        {"<group> sw_last=36\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62 sw_last=38",
         {"group false", "note 36", "0 true"},
         "zone 1 (b.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): sw_last=38 (its group's: 36)", "a keyswitch of the zone's own (the preset switches whole groups)"},
        {"<group> <region> sample=a.wav hivel=80 xfout_lovel=60 xfout_hivel=80\n"
         "<region> sample=b.wav lovel=60 xfin_lovel=60 xfin_hivel=80",
         {"group "},
         "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): xfout_lovel=60 xfout_hivel=80\n"
         "zone 1 (b.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): xfin_lovel=60 xfin_hivel=80", "velocity crossfades"},
        // Keys by their note names, a sign for the sharp too.
        {"<group> sw_last=c\u266F2\n<region> sample=a.wav key=60", {"group false", "note 37", "0 true"}, ""},
        // The later line wins; one that names no key sets none.
        {"<group> sw_last=36 sw_last=40\n<region> sample=a.wav key=60", {"group false", "note 40", "0 true"}, ""},
        {"<group> sw_last=36 sw_last=abc\n<region> sample=a.wav key=60", {"group "}, ""},
        // A keyswitch players read as optional sets none where it names no
        // key; sw_default reads such a value as the default key, 60.
        {"<group> sw_last=36\n<region> sample=a.wav key=60 sw_up=abc sw_previous=x", {"group false", "note 36", "0 true"},
         ""},
        {"<group>\n<region> sample=a.wav key=60 sw_last=abc", {"group "}, ""},
        {"<group> sw_last=36\n<region> sample=a.wav key=60 sw_last=abc", {"group false", "note 36", "0 true"},
         "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): sw_last=abc (its group's: 36)", "a keyswitch of the zone's own (the preset switches whole groups)"},
        // Crossfades and keyswitches of another kind set at a group, <master>
        // or <global> are named for each zone they reach.
        {"<master> xfin_lovel=60 xfin_hivel=80\n<group>\n<region> sample=a.wav key=60", {"group "}, "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): xfin_lovel=60 xfin_hivel=80", "velocity crossfades"},
        {"<global> xfout_lokey=70 xfout_hikey=72\n<group>\n<region> sample=a.wav lokey=60 hikey=72", {"group "},
         "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): xfout_lokey=70 xfout_hikey=72", "key crossfades"},
        {"<group> sw_up=40\n<region> sample=a.wav key=60", {"group "}, "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): sw_up=40", "keyswitches of other kinds"},
        {"<global> sw_down=40\n<group>\n<region> sample=a.wav key=60", {"group "}, "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): sw_down=40", "keyswitches of other kinds"},
        {"<global> sw_default=abc\n<group> sw_last=60\n<region> sample=a.wav key=60\n"
         "<group> sw_last=61\n<region> sample=b.wav key=62",
         {"group ", "group false", "note 60", "0 true", "1 false", "note 61", "1 true", "0 false"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        Fixture f;
        open(f, c.sfz);
        const QString t = f.text();
        EXPECT_EQ(switching(t), c.switching) << t.toStdString();
        const QStringList named = QString::fromUtf8(c.named).split(u'\n', Qt::SkipEmptyParts);
        if (named.isEmpty()) {
            EXPECT_EQ(f.host.messages, QStringList());
            continue;
        }
        EXPECT_EQ(f.host.messages,
                  QStringList(QStringLiteral("%1 zone(s) sound otherwise in the DecentSampler preset than an SFZ "
                                             "player sounds them, together with the others.")
                                  .arg(named.size())));
        EXPECT_TRUE(f.host.messageExplanations.value(0).endsWith(QStringLiteral(":\n%1: %2 zone(s):\n  ")
                                                                     .arg(QString::fromUtf8(c.kind))
                                                                     .arg(named.size()) +
                                                                 named.join(QStringLiteral("\n  "))))
            << f.host.messageExplanations.value(0).toStdString();
    }
}

// Keys by their note names as players read them, c4 being 60, whichever
// naming of the octaves the editor shows.
TEST(DspresetExport, NoteNamesAsPlayersReadThemWhateverTheEditorShows)
{
    const struct {
        const char* sfz;
        QStringList switching;
    } cases[] = {
        {"<group> sw_last=c2\n<region> sample=a.wav key=60", {"group false", "note 36", "0 true"}},
        {"<group> sw_last=c 2\n<region> sample=a.wav key=c4", {"group false", "note 36", "0 true"}},
        // The region's own keyswitch is its group's: nothing to name.
        {"<group> sw_last=36\n<region> sample=a.wav key=60 sw_last=c2", {"group false", "note 36", "0 true"}},
        {"<group> sw_last=36\n<region> sample=a.wav key=60 sw_last=c+2", {"group false", "note 36", "0 true"}},
    };
    for (const bool c4is60 : {true, false}) {
        RootkeyNameConv::FillNoteListAtStart(c4is60);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.sfz) + (c4is60 ? " | C4 = 60" : " | C3 = 60"));
            Fixture f;
            open(f, c.sfz);
            const QString t = f.text();
            EXPECT_EQ(switching(t), c.switching) << t.toStdString();
            EXPECT_EQ(f.host.messages, QStringList());
            EXPECT_TRUE(t.contains(QLatin1String("rootNote=\"60\" hiNote=\"60\" loNote=\"60\""))) << t.toStdString();
        }
    }
    RootkeyNameConv::FillNoteListAtStart(true);
}

// A region players start on no note is left out and counted, however its
// key line says so; a region they play on keys is exported.
TEST(DspresetExport, ZonesNoNotePlaysAreLeftOutAndCounted)
{
    Fixture f;
    open(f, "<region> sample=a.wav key=60\n"
            "<region> sample=pedal.wav key=-1 on_locc64=64 on_hicc64=127\n"
            "<region> sample=b.wav hikey=200\n"
            "<group> key=-1 <region> sample=c.wav\n"
            "<group> <region> sample=d.wav lokey=200 hikey=62\n");
    const QStringList lines = f.sampleLines(f.text());
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("/a.wav\"")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("/d.wav\"")) << lines[1].toStdString();
    EXPECT_EQ(f.host.messages,
              QStringList("3 zone(s) that no note plays were left out of the DecentSampler preset."));

    // The export leaves out what the map leaves out, by the one rule of the
    // open, whichever key line it is: a key players read as no number too.
    const struct {
        const char* keys;
        bool played;
    } shapes[] = {{"key=abc", false},        {"hikey=", false},           {"hikey=abc", false},
                  {"key=-1 lokey=3", false}, {"lokey=-1 hikey=70", true}, {"key=c4", true},
                  {"lokey=70 hikey=60", false}, {"key=c#4 lokey=b4", false}, {"lokey=61 hikey=61", true}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.keys);
        Fixture one;
        open(one, (QByteArray("<region> sample=a.wav ") + shape.keys).constData());
        ASSERT_EQ(one.in.ZoneSamples.size(), 1u);
        EXPECT_EQ(!one.in.playsOnNoNote(one.in.ZoneSamples[0]), shape.played);
        EXPECT_EQ(one.sampleLines(one.text()).size(), shape.played ? 1 : 0);
        EXPECT_EQ(one.host.messages.size(), shape.played ? 0 : 1);
    }
}

// Each sample's turn in the preset, "mode length position", or "-" where it
// sounds on every note.
QStringList turnsIn(const QString& t)
{
    QStringList out;
    QXmlStreamReader r(t);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("sample")) {
            const QXmlStreamAttributes a = r.attributes();
            out << (a.hasAttribute(QLatin1String("seqMode"))
                        ? QStringLiteral("%1 %2 %3")
                              .arg(a.value(QLatin1String("seqMode")), a.value(QLatin1String("seqLength")),
                                   a.value(QLatin1String("seqPosition")))
                        : QStringLiteral("-"));
        }
    return out;
}

// Round robins are exported as the preset's round robins, random layers
// whose ranges split 0 to 1 in even parts as random positions, each drawn
// on its own as players draw; only what the preset cannot hold is named, a
// zone no turn plays is left out.
TEST(DspresetExport, RoundRobinsAndRandomLayersAsThePresetHoldsThem)
{
    const char* const who0 = "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127)";
    const struct {
        const char* sfz;
        QStringList turns;
        QStringList messages = {};
        QStringList explanations = {};
    } cases[] = {
        {"<group> seq_length=2 <region> sample=a.wav seq_position=1 <region> sample=b.wav seq_position=2",
         {"round_robin 2 1", "round_robin 2 2"}},
        {"<global> seq_length=3 <group> seq_position=3 <region> sample=a.wav", {"round_robin 3 3"}},
        // Players sound it on every other note.
        {"<group> seq_length=2 <region> sample=a.wav", {"round_robin 2 1"}},
        // One draw a note for every region, whatever its group.
        {"<group> lorand=0 hirand=0.5 <region> sample=a.wav <group> lorand=0.5 <region> sample=b.wav",
         {"true_random 2 1", "true_random 2 2"}},
        {"<region> sample=a.wav hirand=0.33 <region> sample=b.wav lorand=0.33 hirand=0.66 "
         "<region> sample=c.wav lorand=0.66 <region> sample=d.wav",
         {"true_random 3 1", "true_random 3 2", "true_random 3 3", "-"}},
        {"<group> hirand=0.5 <region> sample=a.wav key=60 <region> sample=b.wav key=62\n"
         "<group> lorand=0.5 <region> sample=c.wav key=60 <region> sample=d.wav key=62",
         {"true_random 2 1", "true_random 2 1", "true_random 2 2", "true_random 2 2"}},
        // What the preset cannot hold sounds on every note, named.
        {"<master> hirand=0.25 <group> <region> sample=a.wav",
         {"-"},
         {"1 zone(s) that an SFZ player sounds only in turn or by chance sound on every note in the DecentSampler "
          "preset, together with the others."},
         {QStringLiteral("The preset holds round robins, and random layers whose ranges split 0 to 1 in even parts; "
                         "these are not exported so:\nrandom ranges that do not split 0 to 1 in even parts: 1 "
                         "zone(s):\n  %1: lorand=0 hirand=0.25")
              .arg(who0)}},
        {"<region> sample=a.wav hirand=0.5 <region> sample=b.wav lorand=0.4",
         {"-", "-"},
         {"2 zone(s) that an SFZ player sounds only in turn or by chance sound on every note in the DecentSampler "
          "preset, together with the others."},
         {QStringLiteral("The preset holds round robins, and random layers whose ranges split 0 to 1 in even parts; "
                         "these are not exported so:\nrandom ranges that do not split 0 to 1 in even parts: 2 "
                         "zone(s):\n  %1: lorand=0 hirand=0.5\n  zone 1 (b.wav) in group 1 (Group 1 LoVel: 0 HiVel: "
                         "127): lorand=0.4 hirand=1")
              .arg(who0)}},
        {"<group> <region> sample=a.wav lorand=0.75 seq_length=2 seq_position=2",
         {"-"},
         {"1 zone(s) that an SFZ player sounds only in turn or by chance sound on every note in the DecentSampler "
          "preset, together with the others."},
         {QStringLiteral("The preset holds round robins, and random layers whose ranges split 0 to 1 in even parts; "
                         "these are not exported so:\na round robin with a random range: 1 zone(s):\n  %1: "
                         "seq_position=2 seq_length=2 lorand=0.75 hirand=1")
              .arg(who0)}},
        {"<group> seq_length=2 <region> sample=a.wav seq_position=3 <region> sample=b.wav",
         {"round_robin 2 1"},
         {"1 zone(s) that no turn of their round robin plays were left out of the DecentSampler preset."},
         {QStringLiteral("SFZ players never sound them:\nseq_position beyond seq_length: 1 zone(s):\n  %1: "
                         "seq_position=3 seq_length=2")
              .arg(who0)}},
        {"<group> lorand=0.5 <region> sample=a.wav lorand=0", {"-"}},
        {"<group> lorand=0 hirand=1 seq_position=1 <region> sample=a.wav", {"-"}},
        // Whole numbers as players read them: a fraction cut, a number
        // beyond 1 to 100 the default 1; a decimal's exponent only behind a
        // lower-case "e".
        {"<group> <region> sample=a.wav seq_position=1.5", {"-"}},
        {"<group> seq_length=1.9 <region> sample=a.wav seq_position=1", {"-"}},
        {"<group> <region> sample=a.wav seq_position=200", {"-"}},
        {"<group> <region> sample=a.wav lorand=5E-1",
         {"-"},
         {"1 zone(s) that an SFZ player sounds only in turn or by chance sound on every note in the DecentSampler "
          "preset, together with the others."},
         {QStringLiteral("The preset holds round robins, and random layers whose ranges split 0 to 1 in even parts; "
                         "these are not exported so:\nrandom ranges that do not split 0 to 1 in even parts: 1 "
                         "zone(s):\n  %1: lorand=5 hirand=1")
              .arg(who0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        Fixture f;
        open(f, c.sfz);
        const QString t = f.text();
        EXPECT_EQ(turnsIn(t), c.turns) << t.toStdString();
        EXPECT_EQ(f.host.messages, c.messages);
        EXPECT_EQ(f.host.messageExplanations, c.explanations);
    }

    // One group exported: only its zones are named, and the split is that
    // of its own zones.
    Fixture f;
    open(f, "<group> seq_position=2 seq_length=2 <region> sample=a.wav <group> <region> sample=b.wav");
    EXPECT_EQ(turnsIn(f.text(1)), QStringList{"-"});
    EXPECT_EQ(f.host.messages, QStringList());
    Fixture half;
    open(half, "<group> hirand=0.5 <region> sample=a.wav <group> lorand=0.5 <region> sample=b.wav");
    EXPECT_EQ(turnsIn(half.text(1)), QStringList{"-"});
    EXPECT_EQ(half.host.messages.size(), 1);
}

// A message names each kind once, with its count and its first zones.
TEST(DspresetExport, AMessageNamesEachKindOnceWithItsFirstZones)
{
    QByteArray sfz("<group> sw_last=36\n");
    for (int k = 0; k < 225; ++k)
        sfz += "<region> sample=z" + QByteArray::number(k) + ".wav key=60 xfin_lokey=10 xfin_hikey=20\n";
    sfz += "<region> sample=s.wav key=62 sw_last=38 xfout_lovel=100\n";
    Fixture f;
    open(f, sfz.constData());
    f.text();
    EXPECT_EQ(f.host.messages,
              QStringList("226 zone(s) sound otherwise in the DecentSampler preset than an SFZ player sounds them, "
                          "together with the others."));
    const QString who = QStringLiteral("in group 1 (Group 1 LoVel: 0 HiVel: 127)");
    EXPECT_EQ(f.host.messageExplanations,
              QStringList(QStringLiteral(
                              "The preset switches whole groups by their keys, fades no layer into another and has no "
                              "place for the rest: these are not exported as they play:\n"
                              "key crossfades: 225 zone(s), the first:\n"
                              "  zone 0 (z0.wav) %1: xfin_lokey=10 xfin_hikey=20\n"
                              "  zone 1 (z1.wav) %1: xfin_lokey=10 xfin_hikey=20\n"
                              "  zone 2 (z2.wav) %1: xfin_lokey=10 xfin_hikey=20\n"
                              "  and 222 more\n"
                              "a keyswitch of the zone's own (the preset switches whole groups): 1 zone(s):\n"
                              "  zone 225 (s.wav) %1: sw_last=38 (its group's: 36)\n"
                              "velocity crossfades: 1 zone(s):\n"
                              "  zone 225 (s.wav) %1: xfout_lovel=100")
                              .arg(who)));
}

namespace {

// What each sample plays by its attributes, "volume pan loop | attack decay
// sustain release": a stage the sample states not taken from <groups>, "-"
// for an attribute neither states. Fails where a <group> carries a volume
// or a pan, which the preset would add to its samples'.
QStringList playedBySamples(const QString& t)
{
    QStringList out;
    QXmlStreamAttributes all;
    QXmlStreamReader r(t);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = r.attributes();
        const auto value = [&a](const char* name, const QXmlStreamAttributes& above = {}) {
            const QString n = QString::fromLatin1(name);
            return a.hasAttribute(n) ? a.value(n).toString()
                                     : above.hasAttribute(n) ? above.value(n).toString() : QStringLiteral("-");
        };
        if (r.name() == QLatin1String("groups"))
            all = a;
        if (r.name() == QLatin1String("group")) {
            EXPECT_TRUE(value("volume") == "-" && value("pan") == "-") << t.toStdString();
        }
        if (r.name() != QLatin1String("sample"))
            continue;
        QString loop = value("loopEnabled");
        if (a.hasAttribute(QLatin1String("loopStart")))
            loop += u' ' + value("loopStart") + u'-' + value("loopEnd");
        out << QStringList{value("volume"), value("pan"), loop, QStringLiteral("|"), value("attack", all),
                           value("decay", all), value("sustain", all), value("release", all)}
                   .join(u' ');
    }
    return out;
}

} // namespace

// A region's volume, pan, loop mode and envelope stages replace its group's
// (which hold <master>'s and <global>'s): each sample carries the values it
// plays, SFZ's default envelope standing on <groups>.
TEST(DspresetExport, VolumePanLoopAndEnvelopeAsEachZonePlaysThem)
{
    const struct {
        const char* sfz;
        QStringList played;
    } cases[] = {
        {"<group> volume=-6\n<region> sample=a.wav volume=-3", {"-3dB - - | 0 0 1 0.001"}},
        // Kept as text because it is the default, and still the zone's own.
        {"<group> volume=-6 pan=20\n<region> sample=a.wav volume=0 pan=0", {"- - - | 0 0 1 0.001"}},
        {"<global> volume=-12\n<group>\n<region> sample=a.wav volume=-1", {"-1dB - - | 0 0 1 0.001"}},
        {"<global> volume=-12 pan=-40\n<master> pan=10\n<group>\n<region> sample=a.wav\n<region> sample=b.wav gain=2",
         {"-12dB 10 - | 0 0 1 0.001", "2dB 10 - | 0 0 1 0.001"}},
        {"<group> gain=-6 pan=-30\n<region> sample=a.wav pan=15", {"-6dB 15 - | 0 0 1 0.001"}},
        // Loop modes: without one, or with a word players do not know, both
        // loop as the sample file says.
        {"<region> sample=a.wav loop_mode=loop_continuous loop_start=10 loop_end=900",
         {"- - true 10-900 | 0 0 1 0.001"}},
        {"<group> loop_mode=loop_sustain\n<region> sample=a.wav", {"- - true | 0 0 1 0.001"}},
        {"<region> sample=a.wav loopmode=no_loop", {"- - false | 0 0 1 0.001"}},
        {"<group> loop_mode=loop_continuous\n<region> sample=a.wav loop_mode=one_shot", {"- - false | 0 0 1 1000"}},
        {"<global> loop_mode=one_shot\n<group>\n<region> sample=a.wav loop_mode=loop_continuous",
         {"- - true | 0 0 1 0.001"}},
        {"<group> loop_mode=loop_continuous\n<region> sample=a.wav loop_mode=forever\n<region> sample=b.wav",
         {"- - - | 0 0 1 0.001", "- - true | 0 0 1 0.001"}},
        {"<global> loop_mode=one_shot\n<group> loop_mode=loop_continuous\n<region> sample=a.wav\n"
         "<global> loop_mode=loop_continuous\n<group> loop_mode=one_shot\n<region> sample=b.wav",
         {"- - true | 0 0 1 0.001", "- - false | 0 0 1 1000"}},
        {"<region> sample=a.wav", {"- - - | 0 0 1 0.001"}},
        // Envelope stages: seconds as seconds, the sustain's percentage as
        // 0 to 1; a value players read no number in is the default.
        {"<region> sample=a.wav ampeg_release=0.8", {"- - - | 0 0 1 0.8"}},
        {"<global> ampeg_attack=0.2 ampeg_sustain=50\n<group> ampeg_decay=1.5\n<region> sample=a.wav ampeg_sustain=75",
         {"- - - | 0.2 1.5 0.75 0.001"}},
        {"<group> ampeg_release=2\n<region> sample=a.wav ampeg_release=abc\n<region> sample=b.wav",
         {"- - - | 0 0 1 0.001", "- - - | 0 0 1 2"}},
        {"<region> sample=a.wav ampeg_attack=-1 ampeg_sustain=150 ampeg_decay=0.5e1", {"- - - | 0 5 1 0.001"}},
        {"<master> ampeg_release=1\n<group> ampeg_release=0.3\n<region> sample=a.wav", {"- - - | 0 0 1 0.3"}},
        {"<master> ampeg_release=1\n<group>\n<region> sample=a.wav ampeg_sustain=0", {"- - - | 0 0 0 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        Fixture f;
        open(f, c.sfz);
        const QString t = f.text();
        EXPECT_EQ(playedBySamples(t), c.played) << t.toStdString();
    }
}

// What changes the sound and has no place in the preset is named for each
// zone it reaches, and nothing else.
TEST(DspresetExport, WhatThePresetCannotCarryIsNamed)
{
    const char* const who = "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127)";
    const struct {
        const char* sfz;
        const char* kind; // "" for no message
        const char* detail = "";
    } cases[] = {
        {"<region> sample=a.wav ampeg_release=0.8 ampeg_sustain=20 loop_mode=loop_continuous volume=-3", ""},
        {"<region> sample=a.wav ampeg_hold=0.5 ampeg_depth=3 ampeg_release=1",
         "amplitude envelope opcodes the preset has no attribute for", "ampeg_hold=0.5"},
        {"<global> ampeg_delay=0.1 ampeg_start=20\n<group>\n<region> sample=a.wav ampeg_delay=0.2 ampeg_vel2attack=1",
         "amplitude envelope opcodes the preset has no attribute for",
         "ampeg_delay=0.2 ampeg_vel2attack=1 ampeg_start=20"},
        {"<group> loop_mode=loop_sustain\n<region> sample=a.wav",
         "sustain loops (the preset loops on after the key is let go)", "loop_mode=loop_sustain"},
        {"<control> set_cc64=127\n<group> locc64=64 hicc64=127\n<region> sample=a.wav",
         "controller start values of <control> (the preset starts no controller at a value)",
         "set_cc64=127, on which its group's range of controller 64 depends"},
        {"<control> set_cc1=10\n<group> locc64=64 hicc64=127\n<region> sample=a.wav", ""},
        {"<control> set_cc64=0 /* set_cc64=1 */ set_cc64=127 // set_cc64=5\n#define $X 1\n"
         "<group> locc64=64 hicc64=127\n<region> sample=a.wav",
         "controller start values of <control> (the preset starts no controller at a value)",
         "set_cc64=127, on which its group's range of controller 64 depends"},
        // A sample holds ranges of its own beside its group's.
        {"<group>\n<region> sample=a.wav locc1=64 hicc1=127", ""},
        {"<group> locc64=64 hicc64=127 lohdcc1=0.5\n<region> sample=a.wav",
         "controller ranges of fine values the preset leaves out", "lohdcc1=0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        Fixture f;
        open(f, c.sfz);
        const QString t = f.text();
        if (!*c.kind) {
            EXPECT_EQ(f.host.messages, QStringList()) << f.host.messageExplanations.join('\n').toStdString();
            continue;
        }
        EXPECT_EQ(f.host.messages, QStringList("1 zone(s) sound otherwise in the DecentSampler preset than an SFZ "
                                               "player sounds them, together with the others."));
        EXPECT_TRUE(f.host.messageExplanations.value(0).endsWith(
            QStringLiteral(":\n%1: 1 zone(s):\n  %2: %3").arg(QString::fromUtf8(c.kind), who, c.detail)))
            << f.host.messageExplanations.value(0).toStdString();
    }
}

namespace {

// Each group's voice limits as "N: the groups counted together", from the
// preset's tags.
QStringList voiceLimits(const QString& t)
{
    QMap<QString, QString> polyphony;
    static const QRegularExpression tagLine(QStringLiteral("<tag name=\"([^\"]+)\" polyphony=\"(\\d+)\""));
    for (auto m = tagLine.globalMatch(t); m.hasNext();) {
        const auto match = m.next();
        polyphony[match.captured(1)] = match.captured(2);
    }
    QList<QStringList> groupTags;
    static const QRegularExpression groupLine(QStringLiteral("<group(?: [^>]*)?>"));
    for (auto m = groupLine.globalMatch(t); m.hasNext();) {
        static const QRegularExpression tags(QStringLiteral(" tags=\"([^\"]*)\""));
        const auto found = tags.match(m.next().captured(0));
        groupTags << (found.hasMatch() ? found.captured(1).split(u',') : QStringList());
    }
    QStringList out;
    for (qsizetype g = 0; g < groupTags.size(); ++g) {
        QStringList limits;
        for (const QString& tag : groupTags[g]) {
            QStringList sharing;
            for (qsizetype other = 0; other < groupTags.size(); ++other)
                if (groupTags[other].contains(tag))
                    sharing << QString::number(other);
            limits << polyphony.value(tag, QStringLiteral("?")) + u':' + sharing.join(u' ');
        }
        limits.sort();
        out << limits.join(QStringLiteral(", "));
    }
    return out;
}

} // namespace

// A limit of a <global> or <master> counts the voices of all the groups
// under it together, as players count them: one tag they all carry.
TEST(DspresetExport, APolyphonySharedByGroupsStaysShared)
{
    const struct {
        const char* sfz;
        QStringList limits;
    } cases[] = {
        {"<global> polyphony=1\n<group>\n<region> sample=a.wav key=60\n<group>\n<region> sample=b.wav key=62",
         {"1:0, 1:0 1", "1:0 1, 1:1"}},
        {"<master> polyphony=1\n<group>\n<region> sample=a.wav key=60\n<group>\n<region> sample=b.wav key=62\n"
         "<master> polyphony=2\n<group>\n<region> sample=c.wav key=64",
         {"1:0, 1:0 1", "1:0 1, 1:1", "2:2, 2:2"}},
        {"<global> polyphony=4\n<master> polyphony=2\n<group> polyphony=1\n<region> sample=a.wav key=60\n"
         "<master>\n<group>\n<region> sample=b.wav key=62",
         {"1:0, 2:0, 4:0 1", "4:0 1, 4:1"}},
        {"<group> polyphony=3\n<region> sample=a.wav key=60\n<group>\n<region> sample=b.wav key=62", {"3:0", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        Fixture f;
        open(f, c.sfz);
        const QString t = f.text();
        EXPECT_EQ(voiceLimits(t), c.limits) << t.toStdString();
    }
}
