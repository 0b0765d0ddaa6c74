// Comments on lines of their own stay where they stood through open, save
// and open again; the lines a save writes itself are written once.
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"
#include "model/GroupOperations.h"

#include "QtPrint.h"
#include "SfzEffective.h"
#include "SfzOpenAndSave.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kFile = QStringLiteral("/nowhere/Lib.sfz");

// The comments, headers and #define lines of a saved text in their order,
// a header without what follows it on its line, the save's own heading
// (the first five lines) left out.
QStringList commentsAndHeaders(const QString& saved)
{
    QStringList lines = saved.split(u'\n');
    EXPECT_TRUE(lines.size() > 5 && lines[1].startsWith(QLatin1String("// sfz Definition File"))) << saved.toStdString();
    lines.remove(0, std::min<qsizetype>(5, lines.size()));
    QStringList out;
    bool inBlock = false;
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (inBlock || t.startsWith(QLatin1String("//")) || t.startsWith(QLatin1String("/*"))) {
            out << t;
            const qsizetype open = t.lastIndexOf(QLatin1String("/*"));
            if (!inBlock && open >= 0 && !t.startsWith(QLatin1String("//")))
                inBlock = !t.mid(open).contains(QLatin1String("*/"));
            else if (inBlock)
                inBlock = !t.contains(QLatin1String("*/"));
        } else if (t.startsWith(u'<')) {
            out << t.left(t.indexOf(u'>') + 1);
        } else if (t.startsWith(u'#')) {
            out << t;
        }
    }
    return out;
}

struct CommentCase {
    const char* what;
    const char* text;
    QStringList kept;               // commentsAndHeaders of the saved text
    const char* asItStands = nullptr; // a piece the saved text holds byte for byte
};

const CommentCase kCases[] = {
    {"a library's opening lines, and comments in front of regions",
     "// designer: Jane Roe\n"
     "// license: CC-SA-BY 4.0\n"
     "\n"
     "// (c) 2008 Example Sounds, All Rights Reserved\n"
     "<group> lovel=1\n"
     "// kick\n"
     "<region> sample=kick.wav key=36\n"
     "  /* snare,\n"
     "     two layers */\n"
     "<region> sample=snare.wav key=38\n"
     "// end of the kit\n",
     {"// designer: Jane Roe", "// license: CC-SA-BY 4.0", "// (c) 2008 Example Sounds, All Rights Reserved",
      "<group>", "// kick", "<region>", "/* snare,", "two layers */", "<region>", "// end of the kit"},
     "\n  /* snare,\n     two layers */\n"},
    {"comments in front of and among the opcodes of every level",
     "// top\n"
     "<control>\n"
     "// among control\n"
     "<global> volume=-3\n"
     "// among global\n"
     "pan=4\n"
     "// before master\n"
     "<master> hivel=100\n"
     "// before group\n"
     "<group> lovel=5\n"
     "// among the group's opcodes\n"
     "hivel=90\n"
     "<region> sample=a.wav\n"
     "// among the region's opcodes\n"
     "key=60\n",
     {"// top", "// among control", "// among global", "// before master", "// before group", "<group>",
      "// among the group's opcodes", "<region>", "// among the region's opcodes"}},
    // A save writes <global> and <master> anew: what stood behind them
    // stays in front of the group it stood before, not with the opening.
    {"a comment in front of the first group behind <master> settings",
     "// licence\n"
     "<master>\n"
     "polyphony=4\n"
     "\n"
     "// pedal up layer\n"
     "<group> lovel=1\n"
     "<region> sample=a.wav key=60\n"
     "// second layer\n"
     "<group> lovel=2\n"
     "<region> sample=b.wav key=62\n",
     {"// licence", "<master>", "// pedal up layer", "<group>", "<region>", "// second layer", "<group>", "<region>"}},
    {"a comment in front of the first group behind <global> settings",
     "// licence\n<global> polyphony=4\n// pedal up layer\n<group> lovel=1\n<region> sample=a.wav key=60\n",
     {"// licence", "<global>", "// pedal up layer", "<group>", "<region>"}},
    {"a comment block in front of the first group behind <global> settings the save writes into each group",
     "// licence\n"
     "<global> loprog=0 hiprog=0\n"
     "\n"
     "// looped maps\n"
     "// sustain pedal down\n"
     "<group> lovel=1\n"
     "<region> sample=a.wav key=60\n"
     "// release samples\n"
     "<group> trigger=release\n"
     "<region> sample=r.wav key=60\n",
     {"// licence", "// looped maps", "// sustain pedal down", "<group>", "<region>", "// release samples", "<group>",
      "<region>"},
     "// licence\n\n// looped maps\n// sustain pedal down\n\n<group>"},
    // Opcodes in front of every header are written right behind the
    // opening: a comment behind them stays behind them, in front of what
    // it stood before.
    {"a comment behind opcodes in front of every header and behind <global>",
     "g=<global>//\n<group><region>sample=i key=60", {"//", "<group>", "<region>"}, "g=\n\n\n//\n<group>"},
    {"a comment behind opcodes in front of every header, <global> and a group's sample",
     "r=<global>//\n<group>sample=e<region>key=60", {"//", "<group>", "<region>"}, "r=\n\n\n//\n<group>"},
    {"comments in front of and behind opcodes in front of every header",
     "// licence\ntune=3\n// layer\n<group>\n<region> sample=a.wav key=60\n",
     {"// licence", "// layer", "<group>", "<region>"}, "tune=3\n\n// layer\n<group>"},
    {"a comment behind opcodes in front of every header and <global>, in front of a kept section",
     "tune=3\n<global>\n// the curve\n<curve>\ncurve_index=7\n<group>\n<region> sample=a.wav key=60\n",
     {"// the curve", "<curve>", "<group>", "<region>"}, "tune=3\n\n// the curve\n<curve>"},
    // A heading of the save's own shape is the save's, but for a credit line
    // that is not the save's own: that one stays under the new heading.
    {"a heading of the save's shape with a designer's credit line",
     "//------------------------------------------------------------------------------------------------------------------------------------------------\n"
     "// sfz Definition File\n"
     "// Version 2\n"
     "// created by Jane Roe, CC-BY 4.0\n"
     "//------------------------------------------------------------------------------------------------------------------------------------------------\n"
     "\n"
     "<region> sample=a.wav key=60\n",
     {"// created by Jane Roe, CC-BY 4.0", "<group>", "<region>"}},
    {"a heading an earlier version of the save wrote",
     "//------------------------------------------------------------------------------------------------------------------------------------------------\n"
     "// sfz Definition File\n"
     "// Version 2\n"
     "// created by Zonaris 0.9  -  https://zonaris.org\n"
     "//------------------------------------------------------------------------------------------------------------------------------------------------\n"
     "\n"
     "// designer: Jane Roe\n"
     "<region> sample=a.wav key=60\n",
     {"// designer: Jane Roe", "<group>", "<region>"}},
    // Only the comment on the header's own line names the group.
    {"the comment behind a group's header on its line is its name, written anew; one below stays with its zone",
     "<group> // Strings\n"
     "// violin\n"
     "<region> sample=a.wav key=60\n"
     "<group>\n"
     "// cello\n"
     "<region> sample=b.wav key=40\n"
     "<group>\n"
     "\n"
     "// bass\n"
     "<region> sample=c.wav key=30\n",
     {"<group>", "// violin", "<region>", "<group>", "// cello", "<region>", "<group>", "// bass", "<region>"}},
    {"comments between #define lines stay in front of the line they stood before",
     "// kit\n"
     "#define $KICK 36\n"
     "// velmap\n"
     "#define $SOFT 40\n"
     "\n"
     "// midi cc\n"
     "#define $CC 64\n"
     "// the kick\n"
     "<group> lovel=$SOFT\n"
     "<region> sample=a.wav key=$KICK\n",
     {"// kit", "#define $KICK 36", "// velmap", "#define $SOFT 40", "// midi cc", "#define $CC 64",
      "// the kick", "<group>", "<region>"}},
    {"comments between #define lines with CR line ends, none in front of the first",
     "#define $KICK 36\r"
     "// velmap\r"
     "#define $SOFT 40\r"
     "/* cc */\r"
     "#define $CC 64\r"
     "<group> lovel=$SOFT\r"
     "<region> sample=a.wav key=$KICK\r",
     {"#define $KICK 36", "// velmap", "#define $SOFT 40", "/* cc */", "#define $CC 64", "<group>", "<region>"}},
    // Players read a "/*" that nothing closes as a comment up to the end.
    {"a block comment that nothing closes, holding an = on its lines",
     "<region> sample=a.wav key=60\n"
     "/* the end, lovel=1\n"
     "   more lines\n",
     {"<group>", "<region>", "/* the end, lovel=1", "more lines", ""}, "\n/* the end, lovel=1\n   more lines\n"},
    {"a block comment that nothing closes on the last lines",
     "<region> sample=a.wav key=60\n"
     "  /* the end,\n"
     "\t  never closed\n",
     {"<group>", "<region>", "/* the end,", "never closed", ""}, "\n  /* the end,\n\t  never closed\n"},
    {"comments in front of and inside kept sections and a #define",
     "<group>\n"
     "<region> sample=a.wav key=60\n"
     "// before the curve\n"
     "<curve>\n"
     "curve_index=7\n"
     "// inside the curve\n"
     "v000=0\n"
     "v127=1\n"
     "// before the define\n"
     "#define $K 62\n"
     "<region> sample=b.wav key=$K\n",
     {"<group>", "<region>", "// before the curve", "<curve>", "// inside the curve", "// before the define",
      "#define $K 62", "<region>"}},
    // Words that are no opcodes stay in the section's text, and the comments
    // in front of them too: neither is written twice.
    {"comments in front of words of a kept section that are no opcodes",
     "<region> sample=a.wav key=60\n"
     "<midi>\n"
     "// in front of a word\n"
     "v\n"
     "// in front of a word with a blank before its =\n"
     "x = 1\n"
     "// behind the section\n"
     "<region> sample=b.wav key=62\n",
     {"<group>", "<region>", "<midi>", "// in front of a word", "// in front of a word with a blank before its =",
      "// behind the section", "<region>"}},
    // The part of a kept section behind a #define begins where the line
    // behind it does: comments alone there go with what follows.
    {"comments behind a #define inside a kept section",
     "<region> sample=a.wav key=60\n"
     "<midi>\n"
     "#define $E 1\n"
     "// behind the define\n"
     "<region> sample=b.wav key=62\n"
     "<effect>\n"
     "#define $F 2\n"
     "\n"
     "// at the end\n",
     {"<group>", "<region>", "<midi>", "#define $E 1", "// behind the define", "<region>", "<effect>",
      "#define $F 2", "// at the end"}},
    // A "*/" in a line comment closes nothing; a block comment over lines
    // at a kept section's end goes with what follows, as a one-line one does.
    {"comment marks of the other kind at a kept section's end",
     "<region> sample=a.wav key=60\n"
     "<midi>\n"
     "v=1\n"
     "//*/\n"
     "#define $E 1\n"
     "<effect>\n"
     "w=2\n"
     "/* two,\n"
     "   lines */\n"
     "<region> sample=b.wav key=62\n",
     {"<group>", "<region>", "<midi>", "//*/", "#define $E 1", "<effect>", "/* two,", "lines */", "<region>"}},
    // Data that a "<" ends which begins no header: the section goes on as
    // any text, and a comment in front of the next header is that one's.
    {"a comment behind a kept section whose data a stray \"<\" ends",
     "<sample>data=<\n"
     "<global>\n"
     "//\n"
     "<group>\n"
     "<region> sample=a.wav key=60\n",
     {"<sample>", "//", "<group>", "<region>"}},
    {"comments holding comment marks, headers and opcodes",
     "// a */ and // and <region> and lovel=1\n"
     "/* a block with // and <group> and key=1 */\n"
     "<region> sample=a.wav key=60\n"
     "// lovel=100 <region> sample=ghost.wav\n"
     "/* <region> sample=ghost.wav */ // and=1 /* x */\n"
     "<region> sample=b.wav key=62\n",
     {"// a */ and // and <region> and lovel=1", "/* a block with // and <group> and key=1 */", "<group>",
      "<region>", "// lovel=100 <region> sample=ghost.wav", "/* <region> sample=ghost.wav */ // and=1 /* x */",
      "<region>"}},
};

// Comments with other text on their lines, and the pieces of a line the
// save holds: each comment behind what it stood behind.
struct OnLineCase {
    const char* what;
    const char* text;
    QStringList pieces; // each on one line of the saved text, that line ending with it
};

const OnLineCase kOnLineCases[] = {
    {"behind the opcodes of a region, one to a line",
     "<group>\n"
     "<region> sample=noise.wav key=60\n"
     "amp_veltrack=44 //Lower amount of velocity tracking than notes\n"
     "ampeg_release=0.4 // a short tail\n",
     {"amp_veltrack=44 //Lower amount of velocity tracking than notes", "ampeg_release=0.4 // a short tail"}},
    {"behind a field's opcode and inside a line",
     "<region> sample=a.wav key=60 // first\n"
     "lovel=1 /* low */ hivel=50\n",
     {"key=60 // first", "lovel=1 /* low */ hivel=50"}},
    {"behind a #define",
     "#define $B 62 // trailing\n"
     "<region> sample=a.wav key=$B\n",
     {"#define $B 62 // trailing"}},
    {"on a group's header line behind a block comment and an opcode",
     "<group> /* soft layer */ volume=-1 // tail\n"
     "<region> sample=a.wav key=60\n",
     {"/* soft layer */ volume=-1 // tail"}},
    {"behind a region's header, and in front of an opcode at a line's start",
     "<region> // the kick\n"
     "sample=kick.wav key=36\n"
     "/* soft */ lovel=1\n",
     {"<region> // the kick", "/* soft */ lovel=1"}},
    {"behind a group's opcodes kept as text, over lines",
     "<group> amp_veltrack=44 // less\n"
     "ampeg_attack=0.1 /* a\n"
     "   b */\n"
     "<region> sample=a.wav key=60\n",
     {"amp_veltrack=44 // less", "   b */"}},
};

// Opened, saved, opened and saved again: each comment stays on its line
// behind what it stood behind, the save names nothing, and the second save
// writes the same text.
TEST(SfzComments, StayOnTheirLinesThroughSaves)
{
    for (const OnLineCase& c : kOnLineCases) {
        SCOPED_TRACE(c.what);
        auto first = open(kFile, QString::fromUtf8(c.text));
        SavedAndReopened once = saveAndReopen(*first);
        const QStringList lines = once.text.split(u'\n');
        for (const QString& piece : c.pieces)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.endsWith(piece); }))
                << piece.toStdString() << "\n" << once.text.toStdString();
        EXPECT_EQ(once.messages, QStringList()) << once.text.toStdString();
        SavedAndReopened twice = saveAndReopen(*once.again);
        EXPECT_EQ(twice.text, once.text);
        EXPECT_EQ(twice.messages, QStringList()) << twice.text.toStdString();
    }
}

// Opened, saved, opened and saved again: the saved text keeps the comments
// in place and plays as the file did, the save names nothing, and the second
// save writes the same text, with one heading.
TEST(SfzComments, StayWhereTheyStoodThroughSaves)
{
    for (const CommentCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const QString original = QString::fromUtf8(c.text);
        auto first = open(kFile, original);
        SavedAndReopened once = saveAndReopen(*first);
        EXPECT_EQ(commentsAndHeaders(once.text), c.kept) << once.text.toStdString();
        if (c.asItStands) {
            EXPECT_TRUE(once.text.contains(QString::fromUtf8(c.asItStands))) << once.text.toStdString();
        }
        EXPECT_EQ(once.messages, QStringList()) << once.text.toStdString();
        // The samples are not there: the save names them by their whole paths.
        EXPECT_EQ(sfzeffective::describe(sfzeffective::effectiveRegions(once.text)).remove(QLatin1String("/nowhere/")),
                  sfzeffective::describe(sfzeffective::effectiveRegions(original)))
            << once.text.toStdString();
        SavedAndReopened twice = saveAndReopen(*once.again);
        EXPECT_EQ(twice.text, once.text);
        EXPECT_EQ(twice.messages, QStringList()) << twice.text.toStdString();
        EXPECT_EQ(twice.text.count(QLatin1String("// sfz Definition File")), 1) << twice.text.toStdString();
    }
}

// The zones keep their comments through edits: a sort takes them along, a
// removed zone takes its own, a copy gets none; a comment below a bare group
// header, even behind an empty line, is its zone's.
TEST(SfzComments, GoWithTheirZonesThroughEdits)
{
    auto o = open(kFile, QStringLiteral("<group>\n"
                                        "\n"
                                        "// high\n"
                                        "<region> sample=high.wav key=70\n"
                                        "// low\n"
                                        "<region> sample=low.wav key=40\n"
                                        "// last\n"
                                        "<region> sample=last.wav key=90\n"));
    ASSERT_EQ(o->in.ZoneSamples.size(), 3u);
    o->in.SortZones();
    o->in.LegeNeueZoneAnAusKopie(2, 0); // "last", now the third
    o->in.DeleteSingleSample(0);        // "low"
    SavedAndReopened s = saveAndReopen(*o);
    EXPECT_EQ(commentsAndHeaders(s.text),
              (QStringList{"<group>", "// high", "<region>", "// last", "<region>", "<region>"}))
        << s.text.toStdString();
    EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();
}

// A comment on an opcode's line stays behind that opcode when its value is
// edited and its zone sorted, and goes behind its zone's header when the
// opcode goes.
TEST(SfzComments, OnAnOpcodesLineStayWithItThroughEdits)
{
    auto o = open(kFile, QStringLiteral("<group>\n"
                                        "<region> sample=high.wav key=70 // high\n"
                                        "<region> sample=low.wav key=40\n"
                                        "amp_veltrack=44 // less tracking\n"
                                        "ampeg_release=2 // long\n"
                                        "xfin_lokey=1\n"));
    ASSERT_EQ(o->in.ZoneSamples.size(), 2u);
    o->in.SortZones();
    mp_Zones& low = o->in.ZoneSamples[0];
    ASSERT_EQ(low.Samplename, QStringLiteral("low.wav"));
    low.ExtendedParameters.replace(QStringLiteral("amp_veltrack=44"), QStringLiteral("amp_veltrack=50"));
    low.ExtendedParameters.replace(QStringLiteral("ampeg_release=2"), QString());
    low.Volume = -3;
    SavedAndReopened s = saveAndReopen(*o);
    const QStringList lines = s.text.split(u'\n');
    const auto lineEndingWith = [&](const char* piece) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& l) { return l.endsWith(QLatin1String(piece)); });
    };
    EXPECT_TRUE(lineEndingWith("key=70 // high")) << s.text.toStdString();
    EXPECT_TRUE(lineEndingWith("amp_veltrack=50 // less tracking")) << s.text.toStdString();
    EXPECT_TRUE(lineEndingWith("<region> // long")) << s.text.toStdString();
    EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();
    EXPECT_EQ(saveAndReopen(*s.again).text, s.text);
}

// A zone with thousands of opcodes, a comment behind each, saves in time
// that grows with its length.
TEST(SfzComments, OnManyOpcodesLinesSaveInLinearTime)
{
    const auto seconds = [](int items) {
        QString text = QStringLiteral("<region> sample=a.wav key=60");
        for (int k = 0; k < items; ++k)
            text += QStringLiteral(" label_cc%1=x /* c */").arg(k);
        auto o = open(kFile, text);
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            const QString saved = SFZTextOnly(o->in, Preferences{}, kFile, -1);
            best = std::min(best, timer.nsecsElapsed() / 1e9);
            EXPECT_EQ(saved.count(QLatin1String("/* c */")), items);
        }
        return best;
    };
    const double small = seconds(5000);
    const double large = seconds(15000);
    EXPECT_LT(large, 6 * small + 0.01) << small << " s, " << large << " s";
}

// A duplicated group gets no comments of the group or its zones.
TEST(SfzComments, AreNotCopiedWithAGroup)
{
    auto o = open(kFile, QStringLiteral("<group>\n"
                                        "<region> sample=a.wav key=10\n"
                                        "// strings\n"
                                        "<group> lovel=1\n"
                                        "// violin\n"
                                        "<region> sample=violin.wav key=70\n"));
    ASSERT_EQ(o->in.mapGroups.size(), 2u);
    ASSERT_GE(DuplicateGroup(o->in, 1, QString(), QString(), QString()), 0);
    SavedAndReopened s = saveAndReopen(*o);
    EXPECT_EQ(commentsAndHeaders(s.text),
              (QStringList{"<group>", "<region>", "// strings", "<group>", "// violin", "<region>", "<group>",
                           "<region>"}))
        << s.text.toStdString();
    EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();
}

// The notes a save writes itself (the heading, the loop tune warning and the
// note behind a region with a loop tune) are no comments of the file.
TEST(SfzComments, TheSavesOwnNotesAreNotKept)
{
    auto o = open(kFile, QStringLiteral("// mine\n<group>\n<region> sample=a.wav key=60\n"
                                        "<region> sample=b.wav key=62\n"));
    ASSERT_EQ(o->in.ZoneSamples.size(), 2u);
    o->in.ZoneSamples[0].looptune = 3;
    SavedAndReopened s = saveAndReopen(*o);
    ASSERT_TRUE(s.text.contains(QLatin1String("// unsupported loop_tune=3"))) << s.text.toStdString();
    ASSERT_TRUE(s.text.contains(QLatin1String("// Attention!!"))) << s.text.toStdString();
    EXPECT_EQ(s.again->in.openingComments, QStringLiteral("// mine\n"));
    ASSERT_EQ(s.again->in.ZoneSamples.size(), 2u);
    EXPECT_EQ(s.again->in.ZoneSamples[1].CommentsBefore, QString());
    EXPECT_EQ(s.again->in.closingComments, QString());
}

} // namespace
