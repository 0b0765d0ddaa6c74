// Texts split into opcodes, and "$" names expanded, as players do it: what
// the open reads, what it names, and what the saved text plays, read by the
// tests' own player model.
#include "formats/sfz/SfzNormaliser.h"
#include "QtPrint.h"
#include "notenames/RootkeyNameConv.h"

// Not every shared step is used here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "SfzOpenAndSave.h"
#pragma GCC diagnostic pop

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What each region plays of the values these cases touch, with the
// format's defaults where the text gives none ("-": no such opcode).
QStringList played(const QString& text)
{
    return sfzeffective::eachRegion(text, [](const sfzeffective::Opcodes& r) {
        QStringList words{QFileInfo(r.value(QStringLiteral("sample"))).fileName()};
        static const std::pair<const char*, const char*> kValues[] = {
            {"lovel", "0"}, {"hivel", "127"}, {"volume", "0"},       {"pan", "0"},
            {"tune", "0"},  {"hirand", "-"},  {"amp_veltrack", "-"},
        };
        for (const auto& [name, fallback] : kValues)
            words << QLatin1String(name) + u'=' + r.value(QLatin1String(name), QLatin1String(fallback));
        return words.join(u' ');
    });
}

const char kPassedOver[] =
    "This file holds text that players pass over, from a word that is no opcode to the line end; left out:";
const char kKeptPassedOver[] =
    "This file holds text that players pass over, from a word that is no opcode to the line end, in sections kept "
    "as text; a save keeps it there on one line, which players pass over as they do here:";
const char kUndefined[] =
    "This file uses $ names that no #define before them defines: players read each as nothing, and so do the "
    "fields:";

struct Case {
    const char* text;
    QStringList zones;      // zoneValues at each open
    QStringList plays;      // played, of the text and of its save
    QStringList passedOver = {}; // what the open names as passed over
    QStringList undefined = {};  // what it names as "$" names no #define gave
    QStringList passedOverAgain = {}; // what the open of the save names as passed over
    // The same of sections kept as text, which the save keeps on one line.
    QStringList keptPassedOver = {};
    QStringList keptPassedOverAgain = {};
};

// Opens, saves and opens again: the fields, the report and what the text
// and its save play, each as the case says, and no word from the save.
void check(const Case& c)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(played(text), c.plays) << "the player model\n" << c.text;
    auto first = open(file, text);
    EXPECT_EQ(zoneValues(first->in), c.zones) << c.text;
    EXPECT_EQ(reportLines(*first, kPassedOver), c.passedOver) << c.text;
    EXPECT_EQ(reportLines(*first, kUndefined), c.undefined) << c.text;
    SavedAndReopened s = saveAndReopen(*first);
    EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(zoneValues(s.again->in), c.zones) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(played(s.text), c.plays) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(reportLines(*s.again, kPassedOver), c.passedOverAgain) << s.text.toStdString();
    EXPECT_EQ(reportLines(*first, kKeptPassedOver), c.keptPassedOver) << c.text;
    EXPECT_EQ(reportLines(*s.again, kKeptPassedOver), c.keptPassedOverAgain) << s.text.toStdString();
}

} // namespace

// An empty value ends at the blank in front of the next opcode; a word
// that is no opcode where one should begin ends the line; a word that is no
// opcode's name inside a line joins the value in front of it.
TEST(SfzPlayersSplit, LinesSplitAsPlayersSplitThem)
{
    const Case cases[] = {
        {"<region> sample=a.wav lovel= hivel=100 tune= volume=-3",
         {"a.wav 0-127 r60 v0-100 vol -3 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=100 volume=-3 pan=0 tune=0 hirand=- amp_veltrack=-"}},
        {"<region> sample=a.wav amp_veltrack= hirand=0.5",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 | amp_veltrack= hirand=0.5"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=0.5 amp_veltrack="}},
        {"<region> sample=a.wav\nfoo pan=50\n# pan=30\n\t x/y volume=-6\n<region> sample=b.wav pan=10",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "b.wav 60-60 r60 v0-127 vol 0 pan 10 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "b.wav lovel=0 hivel=127 volume=0 pan=10 tune=0 hirand=- amp_veltrack=-"},
         {"Region: foo pan=50", "Region: # pan=30", "Region: x/y volume=-6"}},
        // Behind a header, a directive and a comment an opcode should begin too.
        {"<group> sample=g.wav <region> foo sample=a.wav pan=50\n"
         "<region> sample=b.wav /* c */ 60 volume=-3\n"
         "#define $X 1 foo pan=40\n<region> sample=c.wav",
         {"g.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "b.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "c.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"g.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "b.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "c.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {"Region: foo sample=a.wav pan=50", "Region: 60 volume=-3", "Region: foo pan=40"}},
        // A directive players refuse takes its line with it; a #define's
        // value is one word.
        {"<region> sample=a.wav\n#define pan=50\n#include a.sfz volume=-3\n#define $X \"a b\" pan=40\n"
         "<region> sample=b.wav pan=10 #define tune=5",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "b.wav 60-60 r60 v0-127 vol 0 pan 10 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "b.wav lovel=0 hivel=127 volume=0 pan=10 tune=0 hirand=- amp_veltrack=-"},
         {"Region: #define pan=50", "Region: #include a.sfz volume=-3", "Region: b\" pan=40",
          "Region: #define tune=5"}},
        // A blank between a name and its "=" is no opcode: where one should
        // begin the line is passed over, inside a line it joins the value.
        // Blanks behind an "=" are trimmed off the value.
        {"<region> sample=a.wav\nsample = b.wav pan=20\nlovel =10 volume=-3\nhivel= 100 tune= 5\n"
         "<region> sample=c.wav amp_veltrack=5 pan = 30",
         {"a.wav 0-127 r60 v0-100 vol 0 pan 0 tune 5 loop -1--1 |",
          "c.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 | amp_veltrack=5 pan = 30"},
         {"a.wav lovel=0 hivel=100 volume=0 pan=0 tune=5 hirand=- amp_veltrack=-",
          "c.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=5 pan = 30"},
         {"Region: sample = b.wav pan=20", "Region: lovel =10 volume=-3"}},
        // A "/*" that nothing closes, where an opcode should begin, takes
        // the rest of the file, headers and all: the save keeps it at its end.
        {"<region> sample=a.wav\n/* x=1\ny=2 pan=30\n<region> sample=b.wav pan=10",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {"Region: /* x=1", "Region: y=2 pan=30", "Region: <region> sample=b.wav pan=10"},
         {},
         {"Region: /* x=1", "Region: y=2 pan=30", "Region: <region> sample=b.wav pan=10"}},
        // Right behind a header a comment begins too.
        {"<region>/* volume=-6 */sample=a.wav pan=5",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 5 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=5 tune=0 hirand=- amp_veltrack=-"}},
        // Behind a value too.
        {"<region> sample=a.wav pan=5 /* x=1\n<region> sample=b.wav pan=10",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 5 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=5 tune=0 hirand=- amp_veltrack=-"},
         {"Region: /* x=1", "Region: <region> sample=b.wav pan=10"},
         {},
         {"Region: /* x=1", "Region: <region> sample=b.wav pan=10"}},
        // An item whose name begins with "$" (no #define: kept as it stands)
        // is one only where a line begins, and the save writes it there.
        {"<region> sample=a.wav lokey=0 hikey=127\n$x=64",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 | $x=64"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}},
        // Players skip from such an item to the line end.
        {"<region> sample=a.wav lokey=0 hikey=127\n$x=64 pan=50\nvolume=-3",
         {"a.wav 0-127 r60 v0-127 vol -3 pan 0 tune 0 loop -1--1 | $x=64"},
         {"a.wav lovel=0 hivel=127 volume=-3 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {"Region: pan=50"}},
        // The item behind it on its own line stays there.
        {"<region> sample=a.wav lokey=0 hikey=127\n$x=64\namp_veltrack=5 hirand=0.5",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 | $x=64 amp_veltrack=5 hirand=0.5"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=0.5 amp_veltrack=5"}},
        {"<region> sample=a.wav lokey=0 hikey=127 amp_veltrack=5 $x=t",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 | amp_veltrack=5 $x=t"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=5 =t"}},
        // A "<" that begins no header ends the value, and the line.
        {"<region> sample=a.wav pan=5<x lovel=3\n<region> sample=b<c.wav hivel=100 amp_veltrack=5<",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 5 tune 0 loop -1--1 |",
          "b 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=5 tune=0 hirand=- amp_veltrack=-",
          "b lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {"Region: <x lovel=3", "Region: <c.wav hivel=100 amp_veltrack=5<"}},
        // An "=" with no name in front is part of the value, and saved so.
        {"<region> sample=a.wav lokey=0 hikey=127 amp_veltrack=5  =x",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 | amp_veltrack=5 =x"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=5  =x"}},
        {"<region> sample=a.wav lokey=0 hikey=127 amp_veltrack=a=   k/ey=36",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 | amp_veltrack=a= k/ey=36"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=a=   k/ey=36"}},
        // "-pan=5" is no opcode's name: it is part of the value in front.
        {"<region> sample=a.wav amp_veltrack=10 -pan=50 volume=-3",
         {"a.wav 0-127 r60 v0-127 vol -3 pan 0 tune 0 loop -1--1 | amp_veltrack=10 -pan=50"},
         {"a.wav lovel=0 hivel=127 volume=-3 pan=0 tune=0 hirand=- amp_veltrack=10 -pan=50"}},
        // An empty value reads as the default; a later line replaces it.
        {"<group> lovel=20\n<region> sample=a.wav lovel=\nlovel=30",
         {"a.wav 0-127 r60 v30-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=30 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}},
        // A word with an "=" that is no opcode's name stays in the value in
        // front of it, also when a later opcode of the same name drops it.
        {"<region> sample=a.wav loop_mode=x p*s=1 b.wav loop_mode=y pan=5",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 5 tune 0 loop -1--1 | loop_mode=y"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=5 tune=0 hirand=- amp_veltrack=-"}},
    };
    for (const Case& c : cases)
        check(c);
}

// Players end a value at "//" or "/*" wherever it stands, inside a word
// too; an opcode should begin behind a closed comment, and a "/*" that
// nothing closes takes the rest of the file. What is passed over is named
// where it holds an "=".
TEST(SfzPlayersSplit, CommentMarksInsideAValueEndIt)
{
    const Case cases[] = {
        {"<region> sample=a.wav key=62/*c*/lovel=6",
         {"a.wav 62-62 r62 v6-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=6 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}},
        {"<region> sample=a/*x*/.wav pan=5\nvolume=-3",
         {"a 0-127 r60 v0-127 vol -3 pan 0 tune 0 loop -1--1 |"},
         {"a lovel=0 hivel=127 volume=-3 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {"Region: .wav pan=5"}},
        {"<region> sample=a.wav key=60 lovel=2/* open\n<region> sample=b.wav key=61\n<region> sample=c.wav key=62",
         {"a.wav 60-60 r60 v2-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=2 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {"Region: <region> sample=b.wav key=61", "Region: <region> sample=c.wav key=62"},
         {},
         {"Region: <region> sample=b.wav key=61", "Region: <region> sample=c.wav key=62"}},
        // Right behind the "=": the value is empty.
        {"<region> sample=a.wav key=60 hivel=/*x*/ tune=5 pan=1/**/0",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 1 tune 5 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=1 tune=5 hirand=- amp_veltrack=-"}},
        // A comment over lines inside a folder's name.
        {"<region> sample=Kit/*soft\n*/loud/a.wav pan=5\nkey=60\n<region> sample=b.wav key=61",
         {"Kit 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "b.wav 61-61 r61 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"Kit lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "b.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {"Region: loud/a.wav pan=5"}},
        // A default_path and a sample end at "//" as every value does.
        {"<control> default_path=Kit//x/\n<region> sample=a.wav key=60\n<region> sample=b//c.wav\nkey=61",
         {"Kita.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "Kitb 61-61 r61 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"Kita.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "Kitb lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}},
        {"<control> default_path=Kit/*x*/Soft/\n<region> sample=a.wav key=60",
         {"Kita.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"Kita.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}},
        // A sample line left empty so keeps the sample in force.
        {"<group> sample=g.wav\n<region> sample=/*x*/ key=60\n<region> sample=//x\nkey=61",
         {"g.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "g.wav 61-61 r61 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"g.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "g.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}},
        {"<global> sample=g.wav\n<group> sample=/*x*/\n<region> key=60",
         {"g.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"g.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}},
        // A "*/" alone opens nothing, and a backslash in front of a star keeps the name whole.
        {"<region> sample=a*/b.wav key=60\n<region> sample=c\\*d.wav key=61",
         {"a*/b.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "c/*d.wav 61-61 r61 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"b.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "*d.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}},
    };
    for (const Case& c : cases)
        check(c);
}

// Players pass over from a word that is no opcode to the next LF, over line
// ends of a CR alone and the headers behind them: in every section the open
// names what they pass over there. A kept section keeps it as written, on
// one line, and the open says so.
TEST(SfzPlayersSplit, WhatRunsOnToTheNextLfIsNamedInEverySection)
{
    const Case cases[] = {
        {"<region> sample=a.wav key=60\r<effect> loud\rtype=x\r<region> sample=b.wav key=62\r\n"
         "<region> sample=c.wav key=64",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "c.wav 64-64 r64 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "c.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {},
         {},
         {},
         {"<effect>: loud type=x <region> sample=b.wav key=62"},
         {"<effect>: loud type=x <region> sample=b.wav key=62"}},
        // A <group> it takes in starts no group: the region behind stays in
        // the one before, with its velocity.
        {"<group> lovel=5\r<region> sample=a.wav key=60\r<curve>\rbend\r<group> hivel=9\r\n"
         "<region> sample=c.wav key=64",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "c.wav 64-64 r64 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=5 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "c.wav lovel=5 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {},
         {},
         {},
         {"<curve>: bend <group> hivel=9"},
         {"<curve>: bend <group> hivel=9"}},
        {"<midi> cc\r<region> sample=b.wav key=62\r\n<region> sample=a.wav key=60",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {},
         {},
         {},
         {"<midi>: cc <region> sample=b.wav key=62"},
         {"<midi>: cc <region> sample=b.wav key=62"}},
        // Players end data= as any value: the line behind it is no data to them.
        {"<region> sample=a.wav key=60\r<sample> data=\rx\r<group>\rvolume=-16\r\n<region> sample=b.wav key=62",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "b.wav 62-62 r62 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "b.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {},
         {},
         {},
         {"<sample>: x <group> volume=-16"},
         {"<sample>: x <group> volume=-16"}},
        {"<region> sample=a.wav key=60\n<sample> data=AA\nBB <region> sample=b.wav key=62\n",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {},
         {},
         {},
         {"<sample>: BB <region> sample=b.wav key=62"},
         {"<sample>: BB <region> sample=b.wav key=62"}},
        // A stray word or "<grp" behind a lone CR inside a kept section: on
        // the one line the save writes it goes without a word.
        {"<region> sample=a.wav key=60\n<effect> type=lofi\rloud\rbitred=90\r\n<region> sample=b.wav key=62\n"
         "<curve> v000=1\r<grp\rv127=1\r\n<region> sample=c.wav key=64",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "b.wav 62-62 r62 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "c.wav 64-64 r64 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "b.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "c.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {},
         {},
         {},
         {"<effect>: loud bitred=90", "<curve>: <grp v127=1"},
         {}},
        // A region that names nothing plays the group's sample: one passed over plays none.
        {"<group> sample=g.wav\r<region> key=60\rloud\r<region>\r\n<region> key=64",
         {"g.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
          "g.wav 64-64 r64 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"g.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-",
          "g.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {"Region: loud <region>"}},
    };
    for (const Case& c : cases)
        check(c);
}

// A "$" that begins no name is nothing to players, before any #define too;
// the open names it.
TEST(SfzPlayersSplit, ADollarThatBeginsNoNameIsNothing)
{
    const Case cases[] = {
        {"<control> default_path=$\n<region> sample=r key=60",
         {"r 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"r lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {},
         {"Control: default_path=$"}},
        {"<control> default_path=$\n#define$2\n<region> sample=r key=60",
         {"r 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"r lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {},
         {"Control: default_path=$"}},
        {"<region> sample=a$.wav pan=$ key=60",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {},
         {"Region: sample=a$.wav", "Region: pan=$"}},
    };
    for (const Case& c : cases)
        check(c);
}

// An empty sample ends at the blank too: the next opcode is no file name.
TEST(SfzPlayersSplit, AnEmptySampleTakesNoOpcode)
{
    QTemporaryDir dir;
    auto o = open(dir.filePath(QStringLiteral("i.sfz")),
                  QStringLiteral("<region> sample= hirand=0.5\n<region> sample=b.wav"));
    EXPECT_EQ(zoneValues(o->in), QStringList({" 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 | hirand=0.5",
                                              "b.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"}));
    EXPECT_EQ(played(QStringLiteral("<region> sample= hirand=0.5")),
              QStringList{" lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=0.5 amp_veltrack=-"});
}

// Sharps and flats written with their signs, "#define" only in lower case,
// and the shortest defined name the characters behind a "$" begin with.
TEST(SfzPlayersSplit, NoteSignsDirectivesAndNamesAsPlayersReadThem)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    EXPECT_EQ(RootkeyNameConv::NoteName2NoteNr(QString::fromUtf8("c\u266F4")), 61);
    EXPECT_EQ(RootkeyNameConv::NoteName2NoteNr(QString::fromUtf8("E\u266D4")), 63);
    EXPECT_EQ(RootkeyNameConv::NoteName2NoteNr(QString::fromUtf8("b\u266D-1")), 10);
    EXPECT_EQ(RootkeyNameConv::NoteName2NoteNr(QString::fromUtf8("e\u266F4")), -1); // no such name, as players read it

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString signs = QString::fromUtf8("<region> sample=a.wav key=c\u266F4\n"
                                            "<region> sample=b.wav lokey=d\u266D4 hikey=e\u266D4 pitch_keycenter=d\u266D4");
    auto o = open(file, signs);
    EXPECT_EQ(zoneValues(o->in), QStringList({"a.wav 61-61 r61 v0-127 vol 0 pan 0 tune 0 loop -1--1 |",
                                              "b.wav 61-63 r61 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"}));
    EXPECT_EQ(playedRanges(signs), QStringList({"61-61", "61-63"}));
    SavedAndReopened s = saveAndReopen(*o);
    EXPECT_EQ(zoneValues(s.again->in), zoneValues(o->in)) << s.text.toStdString();
    EXPECT_EQ(playedRanges(s.text), QStringList({"61-61", "61-63"})) << s.text.toStdString();

    const Case cases[] = {
        // "#DEFINE" is no directive: the name keeps the value the #define gave.
        {"#define $P 20\n#DEFINE $P 50\n<region> sample=a.wav pan=$P",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 20 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=20 tune=0 hirand=- amp_veltrack=-"}},
        {"#define $P 20\n#defines $P 50\n<region> sample=a.wav pan=$P",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 20 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=20 tune=0 hirand=- amp_veltrack=-"}},
        // $K before $KEY: "a" and the "EY" behind it.
        {"#define $KEY b\n#define $K a\n<region> sample=$KEY.wav",
         {"aEY.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"aEY.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}},
    };
    for (const Case& c : cases)
        check(c);
}

// Names that name names expand eight rounds deep, in the reader and in the
// tests' player alike; a name still standing after the eighth is nothing,
// and named.
TEST(SfzPlayersSplit, NamesExpandEightRoundsDeep)
{
    const auto chain = [](int names) {
        QString text;
        for (int i = 1; i < names; ++i)
            text += QStringLiteral("#define $N%1 $N%2\n").arg(i).arg(i + 1);
        return text + QStringLiteral("#define $N%1 30\n<region> sample=a.wav pan=$N1").arg(names);
    };
    const QByteArray eight = chain(8).toUtf8(), nine = chain(9).toUtf8();
    const Case cases[] = {
        {eight.constData(), {"a.wav 0-127 r60 v0-127 vol 0 pan 30 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=30 tune=0 hirand=- amp_veltrack=-"}},
        {nine.constData(), {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}, {}, {"Region: pan=$N1"}},
    };
    for (const Case& c : cases)
        check(c);
}

// A defined name may expand into a header, an opcode or a comment: players
// read it inside the value, and the save keeps it so, the name as written
// behind its #define. A name used in <global> or <master> before its
// #define is nothing there, and the save keeps that too.
TEST(SfzPlayersSplit, DefinedNamesKeepWhatPlayersRead)
{
    const Case cases[] = {
        {"#define $I pan=50\n<region> sample=a.wav amp_veltrack=50 $I",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 | amp_veltrack=50 $I"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=50 pan=50"}},
        {"#define $V <group>\n<region> sample=a.wav amp_veltrack=$V",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 | amp_veltrack=$V"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=<group>"}},
        {"#define $KIC<control>\n<group> amp_veltrack=$KIC\n<region> sample=a.wav",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=<control>"}},
        {"#define $S /\n<region> sample=a.wav amp_veltrack=$S$S pan=50",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 50 tune 0 loop -1--1 | amp_veltrack=$S$S"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=50 tune=0 hirand=- amp_veltrack=//"}},
        // A sample's name that holds a header through a name: the save
        // writes the name, not the header.
        {"#define $K 3<region>\n<region> sample=a$K.wav key=36",
         {"a3<region>.wav 36-36 r36 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a3<region>.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}},
        {"#define $K x<region>\n<control> default_path=$K/\n<region> sample=a.wav key=36",
         {"a.wav 36-36 r36 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}},
        // A key no note plays, its name giving a header: kept as written.
        {"#define $K x<effect>\n<region> sample=a.wav hikey=$K pan=5",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 5 tune 0 loop -1--1 | hikey=$K"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=5 tune=0 hirand=- amp_veltrack=-"}},
        {"<group> pan=10\n#define $K x<region>\n<region> sample=a$K.wav key=36",
         {"ax<region>.wav 36-36 r36 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"ax<region>.wav lovel=0 hivel=127 volume=0 pan=10 tune=0 hirand=- amp_veltrack=-"}},
        {"#define $I pan=50\n<region> sample=a $I.wav key=36",
         {"a pan=50.wav 36-36 r36 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a pan=50.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"}},
        // A #define value ends at a comment.
        {"#define $C 7//8\n<region> sample=a.wav amp_veltrack=$C pan=20",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 20 tune 0 loop -1--1 | amp_veltrack=7"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=20 tune=0 hirand=- amp_veltrack=7"}},
        {"<global> sample=$S.wav\n#define $S kick\n<group> <region> key=60",
         {".wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {".wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {},
         {"Global: sample=$S.wav"}},
        {"<master> amp_veltrack=$S pan=$S\n#define $S 20\n<group> <region> sample=a.wav key=60",
         {"a.wav 60-60 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack="},
         {},
         {"Master: amp_veltrack=$S", "Master: pan=$S"}},
        // What the names give is trimmed: an unknown one at the end leaves no blank.
        {"#define $R 1\n<region> sample=a.wav $X",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {},
         {"Region: sample=a.wav $X"}},
        // A name that expands into no opcode name: players pass the opcode over.
        {"#define $X foo.bar\n<region> sample=a.wav\n$X=5\npan=50",
         {"a.wav 0-127 r60 v0-127 vol 0 pan 50 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=0 pan=50 tune=0 hirand=- amp_veltrack=-"},
         {"Region: $X=5"}},
        // And the rest of its line with it, a header among it.
        {"#define $X foo.bar\n<region> sample=a.wav\n$X=5 pan=50 <region> sample=b.wav\nvolume=-3",
         {"a.wav 0-127 r60 v0-127 vol -3 pan 0 tune 0 loop -1--1 |"},
         {"a.wav lovel=0 hivel=127 volume=-3 pan=0 tune=0 hirand=- amp_veltrack=-"},
         {"Region: $X=5 pan=50 <region> sample=b.wav"}},
    };
    for (const Case& c : cases)
        check(c);
}

// A #define inside a section kept as text stays where it stood, save after save.
TEST(SfzPlayersSplit, ADefineInsideAKeptSectionStaysThere)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    auto first = open(file, QStringLiteral("<region> sample=a.wav key=60\n<curve> v000=0\n#define $X 1\nv001=1\n"
                                           "<curve> v000=1\n<region> sample=b.wav key=62"));
    SavedAndReopened s = saveAndReopen(*first);
    EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();
    const QString text = s.text.simplified();
    EXPECT_TRUE(text.contains(QLatin1String("<curve> v000=0 #define $X 1 v001=1 <curve> v000=1")))
        << s.text.toStdString();
    SavedAndReopened again = saveAndReopen(*s.again);
    EXPECT_EQ(again.text, s.text);
}

// A sample's name that a defined name made and that no #define written in
// front of it can carry (a directive behind a blank): the save names it.
TEST(SfzPlayersSplit, ASampleNoNameCanCarryIsNamedBySave)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    auto first = open(file, QStringLiteral("#define $K x\n<region> sample=a $U#define.wav key=36"));
    EXPECT_EQ(zoneValues(first->in), QStringList{"a #define.wav 36-36 r36 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"});
    SavedAndReopened s = saveAndReopen(*first);
    ASSERT_EQ(s.messages.size(), 1) << s.text.toStdString();
    EXPECT_TRUE(s.messages[0].contains(QLatin1String("\"a #define.wav\" (would read back from an SFZ file as \"a\")")))
        << s.messages[0].toStdString();

    // A "$" name read before any #define, written behind one.
    auto dollar = open(file, QStringLiteral("<control> default_path=$q\n#define $s 1\n<region> sample=a.wav key=36"));
    EXPECT_EQ(zoneValues(dollar->in), QStringList{"$qa.wav 36-36 r36 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"});
    s = saveAndReopen(*dollar);
    ASSERT_EQ(s.messages.size(), 1) << s.text.toStdString();
    EXPECT_TRUE(s.messages[0].contains(QLatin1String("\"$qa.wav\" (holds a \"$\", which the #define lines")))
        << s.messages[0].toStdString();
    // So in the folder the save writes in front of the names.
    auto folder = open(file, QStringLiteral("<control> default_path=$q\n#define $s 1\n<region> sample=/i key=36"));
    s = saveAndReopen(*folder);
    ASSERT_EQ(s.messages.size(), 1) << s.text.toStdString();
    EXPECT_TRUE(s.messages[0].contains(QLatin1String("the folder \"$q/\" (holds a \"$\", which the #define lines")))
        << s.messages[0].toStdString();
    // So in a generator's name, read in a group before the #define.
    auto generator = open(file, QStringLiteral("<group>sample=*$q #define$o\n<region>"));
    s = saveAndReopen(*generator);
    ASSERT_EQ(s.messages.size(), 1) << s.text.toStdString();
    EXPECT_TRUE(s.messages[0].contains(QLatin1String("\"*$q\" (holds a \"$\", which the #define lines")))
        << s.messages[0].toStdString();
}

// A name that stands for itself keeps players expanding without end: after
// a few rounds it is nothing, the open names it and the save keeps that.
TEST(SfzPlayersSplit, ANameThatStandsForItselfEnds)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    auto first = open(file, QStringLiteral("#define $R a$R\n<region> sample=$R.wav key=36"));
    const QStringList zones{"aaaaaaaa.wav 36-36 r36 v0-127 vol 0 pan 0 tune 0 loop -1--1 |"};
    EXPECT_EQ(zoneValues(first->in), zones);
    EXPECT_EQ(reportLines(*first, kUndefined), QStringList{"Region: sample=$R.wav"});
    SavedAndReopened s = saveAndReopen(*first);
    EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();
    EXPECT_EQ(zoneValues(s.again->in), zones) << s.text.toStdString();

    // One that names itself eight times grows eightfold each round: it ends
    // once it holds more than any value does, not when memory runs out.
    auto wide = open(file, QStringLiteral("#define $R x$R$R$R$R$R$R$R$R\n<region> sample=$R.wav key=36"));
    const QString name = wide->in.ZoneSamples.at(0).Samplename;
    EXPECT_LE(name.size(), (1 << 16) + 4);
    EXPECT_GT(name.size(), 1 << 12);
    EXPECT_EQ(QString(name).remove(u'x'), QStringLiteral(".wav"));
    EXPECT_EQ(reportLines(*wide, kUndefined), QStringList{"Region: sample=$R.wav"});
    s = saveAndReopen(*wide);
    EXPECT_EQ(s.again->in.ZoneSamples.at(0).Samplename, name);

    // Many short lines of such names grow the file no further than its
    // own size allows, however many each holds.
    QString many = QStringLiteral("#define $R x$R$R$R$R$R$R$R$R\n");
    for (int key = 36; key < 76; ++key)
        many += QStringLiteral("<region> sample=$R.wav key=%1\n").arg(key);
    auto grown = open(file, many);
    ASSERT_EQ(grown->in.ZoneSamples.size(), 40u);
    qsizetype total = 0;
    for (const auto& z : grown->in.ZoneSamples)
        total += z.Samplename.size();
    EXPECT_GT(grown->in.ZoneSamples.front().Samplename.size(), 1 << 12);
    EXPECT_LE(total, (1 << 16) + 16 * many.size() + (1 << 13));
    EXPECT_EQ(reportLines(*grown, kUndefined).size(), 40);
    s = saveAndReopen(*grown);
    EXPECT_EQ(s.messages, QStringList()) << s.text.left(2000).toStdString();
    EXPECT_EQ(zoneValues(s.again->in), zoneValues(grown->in));
}
