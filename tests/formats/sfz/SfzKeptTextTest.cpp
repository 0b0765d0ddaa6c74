// Text the editor has no field for, kept as it stood: what <control> sets up
// before any note, and the sections of other names, read by the tests' own
// player model before and after a save.
#include "QtPrint.h"

// Not every shared step is used here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "SfzOpenAndSave.h"
#pragma GCC diagnostic pop

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What each region plays of what these cases touch: its sample as the
// player finds it, its keys, and whether it sounds before the host sends
// any controller.
QStringList played(const QString& text)
{
    const QMap<QString, QString> settings = sfzeffective::controlSettings(text);
    return sfzeffective::eachRegion(text, [&](const sfzeffective::Opcodes& r) {
        return r.value(QStringLiteral("sample")) + u' ' + sfzeffective::playedKeys(r) +
               (sfzeffective::playsAtStart(r, settings) ? QString() : QStringLiteral(" silent until a controller"));
    });
}

// The control settings of a text, "name=value" each.
QStringList settingsOf(const QString& text)
{
    const QMap<QString, QString> settings = sfzeffective::controlSettings(text);
    QStringList out;
    for (auto i = settings.cbegin(); i != settings.cend(); ++i)
        out << i.key() + u'=' + i.value();
    return out;
}

// Opens, saves and opens again: the open names nothing and refuses no plain
// save, the saved text sets up and plays what the text does, and a second
// save writes the same text.
void expectKeptThroughASave(const QString& file, const char* text, const QStringList& settings,
                            const QStringList& plays, qsizetype controls)
{
    const QString original = QString::fromUtf8(text);
    ASSERT_EQ(settingsOf(original), settings) << text;
    ASSERT_EQ(played(original), plays) << text;
    auto first = open(file, original);
    EXPECT_FALSE(first->in.KeinSpeichernDaUnsupportedParams) << text;
    EXPECT_TRUE(first->host.originalSfzShown.isEmpty()) << text << first->host.originalSfzShown.join(u'\n').toStdString();
    SavedAndReopened s = saveAndReopen(*first);
    EXPECT_EQ(s.messages, QStringList()) << text << "\n" << s.text.toStdString();
    EXPECT_EQ(settingsOf(s.text), settings) << text << "\n" << s.text.toStdString();
    EXPECT_EQ(played(s.text), plays) << text << "\n" << s.text.toStdString();
    EXPECT_EQ(s.text.count(QLatin1String("<control>")), controls) << text << "\n" << s.text.toStdString();
    EXPECT_FALSE(s.again->in.KeinSpeichernDaUnsupportedParams) << s.text.toStdString();
    SavedAndReopened again = saveAndReopen(*s.again);
    EXPECT_EQ(again.text, s.text) << text;
}

struct ControlCase {
    const char* text;
    QStringList settings; // controlSettings, of the text and of its save
    QStringList plays;    // played, of the text and of its save
    qsizetype controls;   // the <control> sections of the save
};

TEST(SfzKeptText, ControlOpcodesWithoutAFieldStayWhereTheyStood)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kit.sfz"));
    const ControlCase cases[] = {
        // A drum kit whose master sections play only while the controllers
        // hold what <control> starts them from.
        {"<control> set_hdcc20=0.5 set_hdcc21=0.5 label_cc20=Kick Mic\n"
         "<master> locc20=1\n<group>\n<region> sample=kick.wav key=36\n"
         "<master> locc21=1 hicc21=127\n<group>\n<region> sample=snare.wav key=38\n",
         {"cc20=0.5", "cc21=0.5", "label_cc20=Kick Mic"},
         {"kick.wav 36-36 r36", "snare.wav 38-38 r38"}, 1},
        // default_path and the offsets stay with their fields; the rest stays text.
        {"<control> default_path=Samples/ set_cc64=127 label_key36=Kick octave_offset=1\n"
         "<region> sample=a.wav key=24 locc64=64\n",
         {"cc64=1", "label_key36=Kick"},
         {"Samples/a.wav 36-36 r36"}, 1},
        // Without its set_cc a pedal noise stays silent: kept, it sounds.
        {"<control>\nset_cc64=0\nset_cc67=127\n<group> locc67=100\n<region> sample=pedal.wav key=60\n"
         "<group> hicc64=10\n<region> sample=release.wav key=61\n",
         {"cc64=0", "cc67=1"},
         {"pedal.wav 60-60 r60", "release.wav 61-61 r61"}, 1},
        // A <control> between regions starts default_path again for players:
        // the save says the folder again behind it.
        {"<control> default_path=S/\n<group>\n<region> sample=a.wav key=60\n"
         "<control> default_path=S/ set_cc1=10 hint_ram_based=1\n<region> sample=b.wav key=62 hicc1=20\n",
         {"cc1=0.0787402"},
         {"S/a.wav 60-60 r60", "S/b.wav 62-62 r62"}, 2},
        // Behind a section of another name, and one under a defined name.
        {"#define $CC 4\n<control> set_realcc$CC=0.25\n<curve> curve_index=1 v000=0\n"
         "<control> label_cc$CC=Foot hint_stealing=oldest\n<region> sample=a.wav key=48 locc4=30\n",
         {"cc4=0.25", "label_cc4=Foot"},
         {"a.wav 48-48 r48"}, 2},
    };
    for (const ControlCase& c : cases)
        expectKeptThroughASave(file, c.text, c.settings, c.plays, c.controls);
}

} // namespace

namespace {

const char kOtherCase[] = "This file writes headers in another letter case, which players take for headers of "
                          "other names; opened as the headers they spell:";

struct OtherCaseCase {
    const char* text;
    QStringList named;       // the open's lines under kOtherCase
    QStringList plays;       // played, of the text
    QStringList savedPlays;  // played, of its save: what the editor shows
};

TEST(SfzKeptText, HeadersInAnotherLetterCaseAreNamedWithWhatTheyChange)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Case.sfz"));
    const OtherCaseCase cases[] = {
        {"<group>\n<region> sample=a.wav key=60\n<Region> sample=b.wav key=62\n",
         {"<Region> in front of zone 1 (b.wav): players start no region there, so this zone is silent for them; "
          "a save writes <region>, which they play"},
         {"a.wav 60-60 r60"},
         {"a.wav 60-60 r60", "b.wav 62-62 r62"}},
        {"<group> lokey=10 hikey=20\n<region> sample=a.wav\n<GROUP> lokey=30 hikey=40\n<region> sample=b.wav\n",
         {"<GROUP> in front of zone 1 (b.wav): players start no group there: its opcodes apply to nothing and the "
          "regions behind it stay under the <group> before it; a save writes <group>, which they take"},
         {"a.wav 10-20 r60", "b.wav 10-20 r60"},
         {"a.wav 10-20 r60", "b.wav 30-40 r60"}},
        {"<control> default_path=S/\n<Control> default_path=T/\n<region> sample=a.wav key=60\n",
         {"<Control> in front of zone 0 (a.wav): players take none of its opcodes (default_path, key offsets, "
          "controller values) and keep the default_path before it; a save writes <control>, which they take"},
         {"S/a.wav 60-60 r60"},
         {"T/a.wav 60-60 r60"}},
        {"<Global> hikey=50\n<group>\n<region> sample=a.wav\n<MASTER> hikey=70\n<region> sample=b.wav\n",
         {"<Global> in front of zone 0 (a.wav): players start no global there: its opcodes apply to nothing and "
          "the regions behind it stay under the <global> before it; a save writes <global>, which they take",
          "<MASTER> in front of zone 1 (b.wav): players start no master there: its opcodes apply to nothing and "
          "the regions behind it stay under the <master> before it; a save writes <master>, which they take"},
         {"a.wav 0-127 r60", "b.wav 0-127 r60"},
         {"a.wav 0-50 r60", "b.wav 0-70 r60"}},
    };
    for (const OtherCaseCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(played(text), c.plays) << c.text;
        auto first = open(file, text);
        EXPECT_EQ(reportLines(*first, kOtherCase), c.named) << c.text;
        EXPECT_FALSE(first->in.KeinSpeichernDaUnsupportedParams) << c.text;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(played(s.text), c.savedPlays) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
        // Saved in lower case, the text holds no such header any more.
        EXPECT_EQ(reportLines(*s.again, kOtherCase), QStringList()) << s.text.toStdString();
    }
}

} // namespace

namespace {

struct AsWrittenCase {
    const char* text;
    QStringList sections; // each kept section, as the text has it
};

// The sections of a saved text whose header is none of the five the editor
// models, each as it stands, up to its last line that holds more than a
// comment, found by the given sections' headers.
QStringList sectionsIn(const QString& saved, const QStringList& expected)
{
    QStringList out;
    qsizetype from = 0;
    for (const QString& section : expected) {
        const qsizetype at = saved.indexOf(section, from);
        out << (at < 0 ? QStringLiteral("(not found)") : saved.mid(at, section.size()));
        from = at < 0 ? from : at + section.size();
    }
    return out;
}

TEST(SfzKeptText, SectionsOfOtherNamesComeBackAsWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Embedded.sfz"));
    const AsWrittenCase cases[] = {
        // Data for other players, over several lines behind data= and base64data=.
        {"<sample> name=tone.wav encoding=base64 data=\nUklGRiQAAABXQVZF\n  Zm10IBAAAAAB//8=\n\t/* x=1 */\n"
         "<group>\n<region> sample=tone.wav key=60\n"
         "<sample> name=two.wav base64data=UklG\n  RiQA //AA\n#define $K 62\n<region> sample=two.wav key=$K\n",
         {"<sample> name=tone.wav encoding=base64 data=\nUklGRiQAAABXQVZF\n  Zm10IBAAAAAB//8=\n\t/* x=1 */",
          "<sample> name=two.wav base64data=UklG\n  RiQA //AA"}},
        // Curves and effects as libraries lay them out: blanks, comments and all.
        {"<control> default_path=Samples/\n"
         "<curve>\n  curve_index=11   // soft\n  v000=0\n  /* mid */ v064=0.5\n  v127=1\n// for the group below\n"
         "<group> amp_velcurve_1=0\n<region> sample=a.wav key=60 amplitude_curvecc1=11\n"
         "<effect>type=lofi   bitred=90\n\tbus=fx1 <region> sample=b.wav key=62\n",
         {"<curve>\n  curve_index=11   // soft\n  v000=0\n  /* mid */ v064=0.5\n  v127=1",
          "<effect>type=lofi   bitred=90\n\tbus=fx1"}},
        // Sections of unknown names, in front of everything and between regions.
        {"<midi> x = 1  y=2\n<group>\n<region> sample=a.wav key=60\n<foo_bar>\n   odd=a=  b\n"
         "<region> sample=b.wav key=62\n",
         {"<midi> x = 1  y=2", "<foo_bar>\n   odd=a=  b"}},
        // The part behind a directive, though it begins with a "#" itself.
        {"<group>\n<region> sample=a.wav key=60\n<curve> v000=0\n#define $X 1\n#no directive v001=1\n"
         "<region> sample=b.wav key=62\n",
         {"<curve> v000=0", "#no directive v001=1"}},
        // Line breaks of another system are kept as line breaks.
        {"<group>\r\n<region> sample=a.wav key=60\r\n<curve>\r\n  v000=0\r\n  v127=1\r\n",
         {"<curve>\n  v000=0\n  v127=1"}},
    };
    for (const AsWrittenCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        auto first = open(file, text);
        EXPECT_FALSE(first->in.KeinSpeichernDaUnsupportedParams) << c.text;
        EXPECT_TRUE(first->host.originalSfzShown.isEmpty()) << c.text;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(sectionsIn(s.text, c.sections), c.sections) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(played(s.text), played(text)) << c.text << "\n" << s.text.toStdString();
        // Saved again, the text stays the same.
        EXPECT_EQ(saveAndReopen(*s.again).text, s.text) << c.text;
    }
}

// A save writes no #include: the text players pass over behind one in a
// kept section would join what stands in front of it there (data, which
// runs on to the next header), so it is left out as players leave it, and
// named where it holds an "=" or a header.
TEST(SfzKeptText, WhatPlayersPassOverBehindAnIncludeInAKeptSectionIsLeftOut)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Inc.sfz"));
    const struct {
        const char* text;
        const char* kept; // the section as the save writes it
        QStringList named; // as passed over
        QStringList plays;
    } cases[] = {
        {"<sample>data=\n#include \"x.sfz\" -<control>\n<region> sample=a.wav key=60", "\n<sample>data=\n\n",
         {"<sample>data=: -<control>"},
         {"a.wav 60-60 r60"}},
        {"<sample> name=t.wav base64data=AAAA\n#include \"x.sfz\"\nBBBB\nCC\n<region> sample=a.wav key=60",
         "\n<sample> name=t.wav base64data=AAAA\n\n", {}, {"a.wav 60-60 r60"}},
        {"<sample>base64data=AA\n#include \"x.sfz\" -x=1 <region> sample=b.wav\n<region> sample=a.wav key=60",
         "\n<sample>base64data=AA\n\n", {"<sample>base64data=AA: -x=1 <region> sample=b.wav"}, {"a.wav 60-60 r60"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(played(text), c.plays);
        auto first = open(file, text);
        EXPECT_EQ(reportLines(*first, "This file holds text that players pass over, from a word that is no opcode "
                                      "to the line end; left out:"),
                  c.named);
        const QString once = SFZTextOnly(first->in, Preferences{}, file, -1);
        EXPECT_EQ(played(once), c.plays) << once.toStdString();
        EXPECT_TRUE(once.contains(QString::fromUtf8(c.kept))) << once.toStdString();
        auto again = open(file, once);
        EXPECT_EQ(SFZTextOnly(again->in, Preferences{}, file, -1), once);
    }
}

// What a save leaves out or writes anew lays out its text as the save of
// that text does: a section in front of zones without a sample at a
// group's end, a region's line that replaces an earlier one.
TEST(SfzKeptText, TheSaveOfTheSavedTextIsThatText)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Again.sfz"));
    const char* texts[] = {
        "<region> sample=a.wav key=60\n<curve> v000=1\n<region> key=62\n",
        "<region> sample=a.wav key=60\n<curve>\n<control> set_cc1=3\n<region> key=62\n<region> key=64\n<group>\n<region> sample=b.wav key=66\n",
        "<region> sample=a.wav key=60 loop_mode=loop_continuous loop_mode=loop_continuous\n",
        "<region> sample=a.wav key=60 pan=2 loop_mode=no_loop lovel=3 loop_mode=loop_continuous\n",
        "<group> lovel=5\n<region> sample=a.wav key=60 x=1 lovel=0 lovel=10\n",
        "<c><control><c><region>sample=s",
        "#define$k\n<region>sample=s<control>e=e $kk=",
        "<n>/*\n*/<group>sample=\xc3\xbf<region>",
        // A word of a value that only looks like an opcode ("sample\x17=")
        // is no line of its own.
        "<global>i=a\tsample\x17=n\tsample\x17=\tt=ey\nsample=k<region>",
        // Players pass over "6/*" whole: it opens no comment; nor does a
        // "#define" they refuse.
        "<region> sample=(<r>6/*\n<region>\n//",
        "<region>sample=s<n>#define/*\n//\n<n>",
        "<region>sample=S<z>t= #define/*\n//\n<n>",
        // A <global> value of a group's field that names made an opcode's start.
        "#define$k E\n<global>trigger=s $k=<region>sample=r",
        // A "*/" that closes nothing is a value's own, and so is the tab behind it.
        "<region>sample=3<master>u=*/$\to\r#define$k\n<group>",
        // A form feed in front of a "#define" is no blank: players pass over the line.
        "<region>sample=a<e>#define$k\n\f#define$i\r\r#",
        // A ".." as a sample's name stays, whatever folder is written in front.
        "<region>sample=/n/..",
        "<region>sample=../<region>sample=..",
        // A ".." at the root climbs nowhere, in front of an empty name too.
        "<control>default_path=/..<region>sample=/",
        "#define$k\nl=*/l=$\te<region>sample=l",
        // Players pass over the rest of a line from a name that expands to
        // none: what stood on the next line stays there.
        "<region>sample=l<Group>$=7\nkey=\thicc3=",
        // A ">" that closes no header begins no opcode.
        "<region>sample=l\r#define$f= y=>r=$\to",
        // A group's name trimmed, as its header's comment is read.
        "<master>samPle=s\nname=e $\r#define$3\n<region>",
        // A name read before the first #define that expands into a value's.
        "<region>sample=s<master>hicc6$=6<n>#define$m\n<Group>",
        // An item taken out behind a "$" item leaves no empty line.
        "<region>sample=a\r$=\nloopmode=\tloopmode=one_shot",
        // An item a later line replaces takes no line break in front of a "$" item with it.
        "<global>hivel=1<region>p=s\nhivel=\r$=0\re=\rhivel=\nsample=g",
        // Behind a value, " $le=" is the value's own: no item a later one replaces.
        "<region>sample=o<master>k=0\t$le= e=r\t$le=<Group>",
        // A "$" read before the first #define that made a value a comment mark.
        "<master>p=/$*\r#define$0\n<region>sample=t",
        "<master>p$=/$*\r#define$0\n<region>sample=t",
        // An item alone on its line between two "$" items leaves no empty line.
        "<region>sample=p\n$=\nloopmode=\n$=\nloopmode=",
        // A <control> setting behind a "#define" that gives its name anew.
        "<master>sample=s<control>#define$k# h=\n#define$k<r e=$k<region>",
        // Two line comments at one line's end: one whose opcode is written no more.
        "<region> sample=a.wav pitch_x=1 // a\nhivel=// b\n",
        "<region> sample=a.wav lovel=1 // a\nlovel=2 // b\n",
        "<group> hivel=// b\n<region> sample=a.wav\n",
        // ... in front of a <control> between a group and its region.
        "<group> sample=s// c\n<control> set_cc1=3\n<region> sample=a.wav\n",
        // A line comment right behind a #define, which the save writes one blank apart.
        "#define $K// c\n<region> sample=a.wav key=1\n",
        // A group's own comment line in front of an opcode it writes no more.
        "<region> sample=a.wav\n<group>\n// c\nkey=60\n",
        // Comments in front of a #define behind a <control>, which the save writes first.
        "<control> default_path=S/\n<curve>\n<control> set_cc1=3\n// c\n#define $K 1\n<region> sample=a.wav\n",
        // ... behind opcodes in front of every header, and behind a <global>'s.
        "x=1\n// c\n#define $K 1\n<region> sample=a.wav\n",
        "<global> x=1\n// c\n#define $K 1\n<region> sample=a.wav\n",
        // A comment behind a #define inside a kept section, whose text holds it.
        "<curve>\n#define $K 1 // c\nv=1\n<region> sample=a.wav\n",
        // A line comment put back behind a field's opcode, in front of the group's text.
        "<group> e=\rr=c4 lovel=64 hi// c\r\n<region> sample=a.wav\r\n",
        // A line comment with blanks behind it, put back in front of a line a "$" item begins.
        "<region> sample=a.wav lokey=0 // c \n$le=x\n",
        // Text players pass over runs on over a lone CR to the next LF: a
        // header there stays passed over in a kept section too.
        "<region>sample=p<o>\xc3\xbf\r\t<l>",
        // ... but for a directive players refuse there: on one line it
        // would be one they take, so it is left out.
        "<g>#include\"\r\"\n<region>sample=R",
        // Data that an #include ended runs on over the comments behind it
        // once the save writes no #include: they are the data's already.
        "<region>sample=p<sample>data=#include #include\"\"//",
        "<region>sample=a\n<sample>base64data=AA\n#include \"\"\n/*c*/\n",
        // A "/*" that nothing closes, in a kept section: a comment at the end, once.
        "<region>sample=a<foo> g=/*",
        // A control character where an opcode should begin is no blank:
        // players pass over its line, "/*" and all, so the comment on the
        // next line stays in front of the section behind, once.
        "<t>\x1b/*\n//\n<l><region>sample=m",
        // A "$" that begins no name, before a #define that gives one.
        "<control>default_path=$\n#define$2\n<region>sample=r",
    };
    const auto groupNames = [](const Instrument& in) {
        QStringList names;
        for (const mp_Groups& g : in.mapGroups)
            names << g.Name;
        return names;
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto first = open(file, QString::fromUtf8(text));
        SavedAndReopened once = saveAndReopen(*first);
        EXPECT_EQ(saveAndReopen(*once.again).text, once.text);
        EXPECT_EQ(groupNames(once.again->in), groupNames(first->in));
    }
}

// Players end a base64data= run at a "#", also right behind its "=": the
// directive there ends the kept section, which the save writes once, with
// the directive behind it.
TEST(SfzKeptText, DataADirectiveEndsRightBehindItsEqualsIsWrittenOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Once.sfz"));
    const struct {
        const char* text;
        const char* section; // as the save writes it
        const char* directive;
    } cases[] = {
        {"<region> sample=k.wav\n<effect> base64data=#define $X 1\n", "<effect> base64data=\n", "#define $X 1"},
        {"<region> sample=k.wav\n<curve> base64data=#define $X 1\n", "<curve> base64data=\n", "#define $X 1"},
        {"<region> sample=k.wav key=60\n<e> base64data=#define $X 1\n<region> sample=b.wav key=$X\n",
         "<e> base64data=\n", "#define $X 1"},
        {"<region>sample=k<e>base64data=#define", "<e>base64data=#define", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        auto first = open(file, text);
        SavedAndReopened once = saveAndReopen(*first);
        EXPECT_EQ(once.messages, QStringList()) << once.text.toStdString();
        EXPECT_EQ(once.text.count(QLatin1String("base64data=")), 1) << once.text.toStdString();
        EXPECT_TRUE(once.text.contains(QString::fromUtf8(c.section))) << once.text.toStdString();
        if (c.directive) {
            EXPECT_EQ(once.text.count(QString::fromUtf8(c.directive)), 1) << once.text.toStdString();
        }
        EXPECT_EQ(played(once.text), played(text)) << once.text.toStdString();
        EXPECT_EQ(once.again->in.keptSfzSections.size(), first->in.keptSfzSections.size()) << once.text.toStdString();
        EXPECT_EQ(saveAndReopen(*once.again).text, once.text);
    }
}

// Embedded data that an empty <master> or <global> ended, which a save
// writes anew: the save ends the data as players read it, so that the
// comments behind it stay comments, save after save.
TEST(SfzKeptText, DataAnEmptyHeaderEndedKeepsTheCommentsBehindItComments)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ended.sfz"));
    const struct {
        const char* text;
        QStringList comments; // each a line of the text and of its saves
    } cases[] = {
        {"<region> sample=a.wav key=60\n<e> base64data=\n<master>\n// a<b\n#define $X 3\n", {"// a<b"}},
        {"<region> sample=a.wav key=60\n<e> base64data=\n<global>\n// a<b\n#define $X 3\n", {"// a<b"}},
        {"<region> sample=a.wav key=60\n<sample> name=k.wav base64data=AAAA\n<master>\n// a<b\n", {"// a<b"}},
        {"<sample> name=k.wav base64data=AAAA\n<master>\n// see <effect> type=lofi\n// <region> sample=b.wav\n"
         "<region> sample=k.wav key=60\n",
         {"// see <effect> type=lofi", "// <region> sample=b.wav"}},
        {"<sample> name=k.wav base64data=AAAA\n<global>\n// see <effect> type=lofi\n// <region> sample=b.wav\n"
         "<group> lovel=2\n<region> sample=k.wav key=60\n",
         {"// see <effect> type=lofi", "// <region> sample=b.wav"}},
        {"<region> sample=a.wav key=60\n<sample> name=k.wav data=AAAA\n<master>\n// see <effect> type=lofi\n"
         "<group> lovel=2\n<region> sample=k.wav key=62\n",
         {"// see <effect> type=lofi"}},
    };
    const auto commentLines = [](const QString& text, const QStringList& comments) {
        const QStringList lines = text.split(u'\n');
        QStringList out;
        for (const QString& c : comments)
            out << QStringLiteral("%1 x%2").arg(c).arg(lines.count(c));
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        auto first = open(file, text);
        QStringList once;
        for (const QString& k : c.comments)
            once << k + QStringLiteral(" x1");
        ASSERT_EQ(commentLines(text, c.comments), once);
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();
        EXPECT_EQ(commentLines(s.text, c.comments), once) << s.text.toStdString();
        EXPECT_EQ(played(s.text), played(text)) << s.text.toStdString();
        EXPECT_EQ(zonesAndTexts(s.again->in), zonesAndTexts(first->in)) << s.text.toStdString();
        SavedAndReopened twice = saveAndReopen(*s.again);
        EXPECT_EQ(twice.text, s.text);
        EXPECT_EQ(twice.messages, QStringList()) << twice.text.toStdString();
    }
}

// A name or folder below the instrument's folder that looks like a drive's
// path ("c:/") is written so that it reads back below that folder.
TEST(SfzKeptText, ANameThatLooksLikeADrivePathStaysBelowTheFolder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Drive.sfz"));
    const struct {
        const char* text;
        bool belowFolder; // else read as a drive's path, which it stays
    } cases[] = {
        {"<control>default_path=./<rEgion>sample=.:/", true},
        {"<control>default_path=./<region>sample=c:/a.wav", true},
        {"<control>default_path=./.:/<region>sample=a.wav", true},
        {"<region>sample=c:/x/a.wav", false},
        {"<region>sample=\xc3\x88:/x/a.wav", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto first = open(file, QString::fromUtf8(c.text));
        ASSERT_EQ(first->in.ZoneSamples.size(), 1u);
        const QString path = first->in.GetCompleteSamplePaths()[0].toString();
        EXPECT_EQ(path.startsWith(dir.path()), c.belowFolder) << path.toStdString();
        SavedAndReopened once = saveAndReopen(*first);
        ASSERT_EQ(once.again->in.ZoneSamples.size(), 1u) << once.text.toStdString();
        EXPECT_EQ(once.again->in.GetCompleteSamplePaths()[0].toString(), path) << once.text.toStdString();
        if (c.belowFolder) {
            EXPECT_EQ(saveAndReopen(*once.again).text, once.text);
        }
    }
}

// Players run the value of base64data on to the next header or directive
// in every section, comment marks and lines and all, and the section takes
// none of it; outside a <sample> (where it is kept with the section as
// written) the open leaves it out and names it, and the save plays as the
// text did.
TEST(SfzKeptText, EmbeddedDataOutsideASampleRunsOnAsPlayersReadIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Data.sfz"));
    struct DataCase {
        const char* text;
        QStringList zones; // zonesAndTexts
        QStringList named; // under the open's heading
        QStringList plays;
    };
    const DataCase cases[] = {
        {"<region> sample=a.wav key=60 base64data=AAAA\nkey=62 lovel=5\n<region> sample=b.wav key=64",
         {"a.wav 60-60 r60 |", "b.wav 64-64 r64 |"}, {"Region: base64data=AAAA key=62 lovel=5"},
         {"a.wav 60-60 r60 v0-127", "b.wav 64-64 r64 v0-127"}},
        {"<global> base64data=AA lovel=3\n<group> hivel=4 base64data=B//c\nlovel=9 /*\n<region> sample=a.wav key=60",
         {"a.wav 60-60 r60 |"}, {"Global: base64data=AA lovel=3", "Group: base64data=B//c lovel=9 /*"},
         {"a.wav 60-60 r60 v0-4"}},
        {"<control> base64data=QQ\ndefault_path=x/\n<region> sample=a.wav key=60", {"a.wav 60-60 r60 |"},
         {"Control: base64data=QQ default_path=x/"}, {"a.wav 60-60 r60 v0-127"}},
        // Any "#" ends it; players pass over the rest of a line that holds no directive.
        {"<region> sample=a.wav key=60 base64data=x#y key=1\nkey=66\n<region> sample=b.wav base64data=\n"
         "#define $K 70\nkey=$K",
         {"a.wav 66-66 r66 |", "b.wav 70-70 r70 |"}, {"Region: base64data=x", "Region: base64data="},
         {"a.wav 66-66 r66 v0-127", "b.wav 70-70 r70 v0-127"}},
    };
    const auto playedWithVelocities = [](const QString& text) {
        return sfzeffective::eachRegion(text, [](const sfzeffective::Opcodes& r) {
            return r.value(QStringLiteral("sample")) + u' ' + sfzeffective::playedKeys(r) +
                   QStringLiteral(" v%1-%2").arg(r.value(QStringLiteral("lovel"), QStringLiteral("0")),
                                                 r.value(QStringLiteral("hivel"), QStringLiteral("127")));
        });
    };
    const char* heading = "This file holds base64data= outside a <sample>, whose value players run on to the next "
                          "header or directive (the lines behind it too) and take for no opcode of the section; "
                          "left out:";
    for (const DataCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(playedWithVelocities(text), c.plays) << c.text;
        auto first = open(file, text);
        EXPECT_EQ(zonesAndTexts(first->in), c.zones) << c.text;
        EXPECT_EQ(reportLines(*first, heading), c.named) << c.text;
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(zonesAndTexts(s.again->in), c.zones) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(playedWithVelocities(s.text), c.plays) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(saveAndReopen(*s.again).text, s.text) << c.text;
    }
}

} // namespace

namespace {

struct LinesCase {
    const char* text;
    const char* groupLines; // the saved lines from the first group's header to its first region
};

// The saved lines from the first "<group>" up to the "<region>" behind it.
QString firstGroupLines(const QString& saved)
{
    const qsizetype from = saved.indexOf(QLatin1String("<group>"));
    const qsizetype to = saved.indexOf(QLatin1String("<region>"), from);
    return from < 0 || to < 0 ? QStringLiteral("(none)") : saved.mid(from, to - from);
}

// What <global> and <master> hand down to a group and the group's own extra
// opcodes are written on the lines they stand on in the save, and the save
// of that save writes the same bytes: an unedited file of the editor's own
// stays as it is, whatever its groups inherit.
TEST(SfzKeptText, AGroupsTextKeepsItsLinesSaveAfterSave)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Lines.sfz"));
    const LinesCase cases[] = {
        {"<global> amp_veltrack=50\n<group> fil_type=lpf_2p\n<region> sample=a.wav key=60\n",
         "<group> //Group 1 LoVel: 0 HiVel: 127\namp_veltrack=50\nfil_type=lpf_2p\n"},
        {"<master> amp_veltrack=50 fil_type=lpf_2p\n<group>\n<region> sample=a.wav key=60\n",
         "<group> //Group 1 LoVel: 0 HiVel: 127\namp_veltrack=50\nfil_type=lpf_2p\n"},
        // Fields on the line in front, a restated and a new opcode behind.
        {"<global> cutoff=500 ampeg_release=1\n<master> resonance=2\n"
         "<group> lovel=10 cutoff=800\nampeg_attack=0.1 fil_type=lpf_2p\n<region> sample=a.wav key=60\n"
         "<group>\n<region> sample=b.wav key=62\n",
         "<group> //Group 1 LoVel: 10 HiVel: 127\nlovel=10\nampeg_release=1\nresonance=2\ncutoff=800\n"
         "ampeg_attack=0.1 fil_type=lpf_2p\n"},
        // A group's own lines, a comment among them.
        {"<group> // Soft\nfil_type=lpf_2p\n// warmer\ncutoff=500 resonance=3\n<region> sample=a.wav key=60\n",
         "<group> //Soft\n// warmer\nfil_type=lpf_2p\ncutoff=500 resonance=3\n"},
        // What a field holds no value of stays text, and an empty value keeps its line.
        {"<global> polyphony=0 ampeg_release=\n<group> cutoff=50\n<region> sample=a.wav key=60\n",
         "<group> //Group 1 LoVel: 0 HiVel: 127\nampeg_release=\ncutoff=50 polyphony=0\n"},
        // A blank that a replaced item leaves behind the last value goes, as
        // the open drops it.
        {"<group>\nseq_length=2 polyphony=0\npolyphony=5\n<region> sample=a.wav key=60\n",
         "<group> //Group 1 LoVel: 0 HiVel: 127\npolyphony=5\nseq_length=2\n"},
        // Of an opcode a level states twice, the later line.
        {"<master> cutoff=1 resonance=2 cutoff=3\n<group>\n<region> sample=a.wav key=60\n",
         "<group> //Group 1 LoVel: 0 HiVel: 127\nresonance=2\ncutoff=3\n"},
        // A region's own items one blank apart, where the open dropped a restated one.
        {"<group> cutoff=50\n<region> sample=a.wav key=60 ampeg_attack=1 loop_mode=no_loop loop_mode=loop_continuous\n",
         "<group> //Group 1 LoVel: 0 HiVel: 127\ncutoff=50\n"},
        // An opcode by a defined name.
        {"#define $CUT 500\n<global> cutoff=$CUT\n<group> resonance=2\n<region> sample=a.wav key=60\n",
         "<group> //Group 1 LoVel: 0 HiVel: 127\ncutoff=500\nresonance=2\n"},
    };
    for (const LinesCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        auto first = open(file, text);
        SavedAndReopened s = saveAndReopen(*first);
        EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(firstGroupLines(s.text), QString::fromUtf8(c.groupLines)) << c.text << "\n" << s.text.toStdString();
        EXPECT_EQ(sfzeffective::describe(sfzeffective::effectiveRegions(s.text)),
                  sfzeffective::describe(sfzeffective::effectiveRegions(text)))
            << c.text << "\n" << s.text.toStdString();
        SavedAndReopened again = saveAndReopen(*s.again);
        EXPECT_EQ(again.text, s.text) << c.text;
        EXPECT_EQ(saveAndReopen(*again.again).text, s.text) << c.text;
    }
}

} // namespace
