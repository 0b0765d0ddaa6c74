// A save reads its finished text back as an open would and names every zone
// and group that would open differently.
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"

#include "EveryValue.h"
#include "QtPrint.h"
#include "ScriptedHost.h"
#include "notenames/RootkeyNameConv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Saved {
    QTemporaryDir dir;
    ScriptedHost host;
    Instrument in{&host};
    Preferences prefs;

    Saved()
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        in.mapGroups = {group("Soft")};
        in.FrageMerkDirDieAntwort = QStringLiteral("AlternateActionButton");
    }
    static mp_Groups group(const QString& name)
    {
        mp_Groups g = Instrument::defaultGroup();
        g.Name = name;
        return g;
    }
    mp_Zones& zone(const QString& name, qint64 key, qint64 group = 0)
    {
        mp_Zones z;
        z.Samplename = name;
        z.SampleIsFile = true;
        z.pathtosample = dir.path() + u'/';
        z.RootKey = z.KeyLow = z.KeyHigh = key;
        z.VeloHigh = 127;
        z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
        z.GroupNumber = group;
        in.ZoneSamples.push_back(z);
        return in.ZoneSamples.back();
    }
    QString path() const { return dir.path() + QStringLiteral("/i.sfz"); }
    // The text of a save; the warning it gave, if any, in warning.
    QString save()
    {
        host.messages.clear();
        host.messageExplanations.clear();
        const QString text = SaveSFZFile(in, prefs, path(), -1);
        EXPECT_LE(host.messages.size(), 1) << host.messages.join(u'|').toStdString();
        warning = host.messageExplanations.value(0);
        return text;
    }
    QString warning;
    // The text's reopen, as File > Open takes it.
    std::unique_ptr<Instrument> reopen(const QString& text)
    {
        auto r = std::make_unique<Instrument>(&readerHost);
        EXPECT_TRUE(OpenSFZText(*r, path(), text, prefs)) << text.toStdString();
        return r;
    }
    ScriptedHost readerHost;
};

// The lines of a warning, for a look at one of them.
QStringList linesOf(const QString& warning)
{
    return warning.split(u'\n', Qt::SkipEmptyParts);
}

// Every value the writer writes, in each way of writing keys and values:
// nothing to warn about.
TEST(SfzSaveReadBack, AnInstrumentOfEveryValueReadsBackWithoutAWord)
{
    const struct {
        const char* what;
        std::function<void(Preferences&)> set;
    } ways[] = {
        {"note numbers", [](Preferences&) {}},
        {"note names", [](Preferences& p) { p.prefs_usenotenumbersnotnames = false; }},
        {"both bounds always",
         [](Preferences& p) {
             p.prefs_writealwayshilokey = true;
             p.prefs_alwayswritepitchkeycenter = true;
         }},
        {"key centre instead of key",
         [](Preferences& p) {
             p.prefs_writealwayshilokey = true;
             p.prefs_alwayswritepitchkeycenter = true;
             p.prefs_alwaysignorekeyonexport = true;
         }},
        {"no sample points", [](Preferences& p) { p.prefs_deleteloopinfos = true; }},
        {"Unify's key centre carrying the transpose",
         [](Preferences& p) {
             p.prefs_unifyplugingurumode = true;
             p.prefs_alwayswritepitchkeycenter = true;
         }},
        {"no extra text", [](Preferences& p) { p.prefs_skipextendedparams = true; }},
        {"Unify", [](Preferences& p) { p.prefs_unifyplugingurumode = true; }},
    };
    for (const auto& way : ways) {
        Saved s;
        way.set(s.prefs);
        mp_Groups& g = s.in.mapGroups[0];
        setEveryGroupValue(g);
        g.sw_last_notenr = 24;
        g.ExtendedParameters = QStringLiteral(" seq_length=2 seq_position=1");
        mp_Groups cc = Saved::group(QStringLiteral("Loud = CC"));
        cc.sw_controllernr = 64;
        cc.sw_controllerlow = 10;
        cc.sw_controllerhigh = 90;
        s.in.mapGroups.push_back(cc);
        s.in.mapGroups.push_back(Saved::group(QString())); // named on the open
        mp_Zones& a = s.zone(QStringLiteral("Sub/a b.wav"), 61);
        setEveryZoneValue(a);
        a.ExtendedParameters = QStringLiteral(" ampeg_release=0.4 AMPEG_attack=0.01");
        s.zone(QStringLiteral("c.wav"), 0, 1).KeyHigh = 127;
        s.zone(QStringLiteral("d.wav"), 70, 1).SemitoneOffset = -3; // its bounds are its root key
        s.zone(QStringLiteral("*sine"), 127, 2).KeyLow = 100;
        s.in.GlobalAdditionals = QStringLiteral(" volume=-6\r\n");
        const QString text = s.save();
        // Skipped by the setting, the extra text is named as left out, and nothing else.
        const QString skipped =
            QStringLiteral("setting \"Ignore extended parameters\": the extra opcode text is left out of 1 zone(s) "
                           "and of the instrument (sections kept as text too); a zone no note plays keeps the key "
                           "line that says so and the controller trigger that starts it\n"
                           "zone 0 (Sub/a b.wav) in group 1 (Soft): extra text \"ampeg_release=0.4 "
                           "AMPEG_attack=0.01\", reads back as \"\"");
        EXPECT_EQ(s.warning, s.prefs.prefs_skipextendedparams ? skipped : QString())
            << way.what << "\n" << text.toStdString();
    }
}

// A group name holding a line break (pasted, or from an EXS24 file) is
// written on one line, the break as a blank: the rest of the name stays in
// the name instead of reading as opcodes, regions or groups.
TEST(SfzSaveReadBack, AGroupNameKeepsItsLineBreaksOutOfTheText)
{
    const char* names[] = {"A\nlovel=100 hikey=10", "A\n<region> sample=evil.wav key=1", "A\r\n<group>",
                           "A\r<group>"};
    for (const char* name : names) {
        Saved s;
        s.in.mapGroups[0].Name = QString::fromUtf8(name);
        s.zone(QStringLiteral("a.wav"), 60);
        s.zone(QStringLiteral("b.wav"), 61);
        const QString text = s.save();
        EXPECT_EQ(s.host.messages, QStringList()) << name << "\n" << text.toStdString();
        ScriptedHost h;
        Instrument reopened{&h};
        ASSERT_TRUE(OpenSFZText(reopened, s.path(), text, s.prefs));
        ASSERT_EQ(reopened.mapGroups.size(), 1u) << name;
        QString oneLine = QString::fromUtf8(name).replace("\r\n", " ");
        EXPECT_EQ(reopened.mapGroups[0].Name, oneLine.replace(u'\r', u' ').replace(u'\n', u' '));
        EXPECT_EQ(reopened.mapGroups[0].VeloLow, 0);
        ASSERT_EQ(reopened.ZoneSamples.size(), 2u) << name;
        EXPECT_EQ(reopened.ZoneSamples[0].KeyHigh, 60);
        EXPECT_EQ(reopened.ZoneSamples[1].RootKey, 61);
    }
}

// lorand and hirand are written as the numbers they hold: the rest of their
// text would read as opcodes or sections of its own.
TEST(SfzSaveReadBack, RandomBoundsAreWrittenAsTheirNumbers)
{
    Saved s;
    s.in.mapGroups[0].lorand = QStringLiteral("0.5 <region> sample=evil.wav");
    s.in.mapGroups[0].hirand = QStringLiteral(" 0.750\n<group> lovel=9");
    s.zone(QStringLiteral("a.wav"), 60);
    const QString text = s.save();
    EXPECT_EQ(s.host.messages, QStringList()) << text.toStdString();
    EXPECT_TRUE(text.contains("<group> //Soft\nlorand=0.5 hirand=0.75\n")) << text.toStdString();
    ScriptedHost h;
    Instrument reopened{&h};
    ASSERT_TRUE(OpenSFZText(reopened, s.path(), text, s.prefs));
    ASSERT_EQ(reopened.mapGroups.size(), 1u);
    ASSERT_EQ(reopened.ZoneSamples.size(), 1u);
    EXPECT_EQ(reopened.mapGroups[0].lorand, "0.5");
    EXPECT_EQ(reopened.mapGroups[0].hirand, "0.75");
}

// Extra text that sets a value the zone or group has, or a sample name that
// gains a zone: the file is written as it is, and the one warning names
// what was meant and what it reads back as.
TEST(SfzSaveReadBack, WhatOpensDifferentlyIsNamed)
{
    const struct {
        const char* what;
        std::function<void(Saved&)> set;
        QStringList named; // lines the warning holds, among others
    } cases[] = {
        {"a key in a zone's extra text",
         [](Saved& s) { s.zone("a.wav", 61).ExtendedParameters = " key=10"; },
         {"zone 0 (a.wav) in group 1 (Soft): root key 61, reads back as 10",
          "zone 0 (a.wav) in group 1 (Soft): extra text \"key=10\", reads back as \"\""}},
        {"a key in a zone's extra text, the line naming the key centre only",
         [](Saved& s) {
             s.prefs.prefs_alwaysignorekeyonexport = true;
             s.prefs.prefs_alwayswritepitchkeycenter = true;
             s.zone("a.wav", 64).KeyLow = 60;
             s.in.ZoneSamples[0].ExtendedParameters = " key=10";
         },
         {"zone 0 (a.wav) in group 1 (Soft): root key 64, reads back as 10", "zone 0 (a.wav) in group 1 (Soft): high key 64, reads back as 10"}},
        {"a key in a zone's extra text, the line naming no key",
         [](Saved& s) {
             s.prefs.prefs_alwaysignorekeyonexport = true;
             s.zone("a.wav", 61).ExtendedParameters = " key=10";
         },
         {"zone 0 (a.wav) in group 1 (Soft): root key 61, reads back as 10", "zone 0 (a.wav) in group 1 (Soft): low key 61, reads back as 10",
          "zone 0 (a.wav) in group 1 (Soft): high key 61, reads back as 10"}},
        {"a sample in a zone's extra text",
         [](Saved& s) { s.zone("a.wav", 61).ExtendedParameters = " sample=b.wav"; },
         {"\"a.wav\" (would read back from an SFZ file as \"b.wav\")"}},
        {"a sample in upper case in a zone's extra text",
         [](Saved& s) { s.zone("a.wav", 61).ExtendedParameters = " SAMPLE=b.wav"; },
         {"\"a.wav\" (would read back from an SFZ file as \"b.wav\")"}},
        {"a velocity in a group's extra text that its own overrides",
         [](Saved& s) {
             s.in.mapGroups[0].VeloLow = 5;
             s.in.mapGroups[0].ExtendedParameters = " lovel=100";
             s.zone("a.wav", 61);
         },
         {"group 1 (Soft): low velocity 5, reads back as 100",
          "group 1 (Soft): extra text \"lovel=100\", reads back as \"\""}},
        {"a tune in a zone's extra text that its own overrides",
         [](Saved& s) {
             mp_Zones& z = s.zone("a.wav", 61);
             z.TuneOffset = 5;
             z.ExtendedParameters = " tune=-3";
         },
         {"zone 0 (a.wav) in group 1 (Soft): tune 5, reads back as -3"}},
        {"the same in the second group, counted as the group popup counts it",
         [](Saved& s) {
             s.in.mapGroups.push_back(Saved::group("Hard"));
             mp_Zones& z = s.zone("a.wav", 61, 1);
             z.TuneOffset = 5;
             z.ExtendedParameters = " tune=-3";
         },
         {"zone 0 (a.wav) in group 2 (Hard): tune 5, reads back as -3"}},
        {"a sample name that holds a region",
         [](Saved& s) {
             s.zone("x <region>.wav", 61);
             s.zone("b.wav", 62);
         },
         {"\"x <region>.wav\" (would read back from an SFZ file as \"x\")", "2 zone(s), reads back as 3",
          // Behind the header players pass over the rest of the line, keys and all.
          "zone 1 (b.wav) in group 1 (Soft): root key 62, reads back as 60"}},
    };
    for (const auto& c : cases) {
        Saved s;
        c.set(s);
        const QString text = s.save();
        ASSERT_EQ(s.host.messages.size(), 1) << c.what;
        EXPECT_TRUE(s.host.messages[0].contains("cannot be written so that the SFZ file reads them back"));
        const QStringList lines = s.warning.split(u'\n');
        for (const QString& line : c.named)
            EXPECT_TRUE(lines.contains(line)) << c.what << ": " << line.toStdString() << "\nin\n"
                                              << s.warning.toStdString();
        EXPECT_FALSE(text.isEmpty()) << "written all the same";
    }
}


// A value left at its default that an item of the extra text gives on the
// open reads as the same sound: the items of a file's <global> and <master>
// come to its groups as extra text, and a reopen takes them into the
// values. Nothing to warn about.
TEST(SfzSaveReadBack, ValuesThatOnlyTheExtraTextGivesAreNotNamed)
{
    const char* texts[] = {
        "<global> volume=-6 loop_mode=one_shot ampeg_release=0.3\n<group> lovel=1\n<region> sample=a.wav key=60\n",
        "<master> trigger=release pan=10 lorand=0.5\n<group>\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62\n",
        "<global> lokey=0 hikey=127\n<group>\n<region> sample=a.wav pitch_keycenter=60\n",
        "<group> lovel=3\n<region> sample=a.wav key=60 lovel=100 offset=5 tune=3\n",
    };
    for (const char* t : texts) {
        Saved s;
        s.in.ZoneSamples.clear();
        ASSERT_TRUE(OpenSFZText(s.in, s.dir.path() + "/x.sfz", QString::fromUtf8(t), s.prefs)) << t;
        for (mp_Zones& z : s.in.ZoneSamples)
            z.ExtendedParameters += QStringLiteral(" pitch_keytrack=0 hivel=90");
        const QString text = s.save();
        EXPECT_EQ(s.host.messages, QStringList()) << t << "\n" << s.warning.toStdString() << "\n" << text.toStdString();
    }
}

// Every random bound is written as its number, "," read as the decimal
// point as in every number field, beyond 0..1 too (players read hirand=1.5 as
// 1, lorand=1.5 as never); one of no number is named.
TEST(SfzSaveReadBack, RandomBoundsAreWrittenAsTheirNumberAndOthersNamed)
{
    const struct {
        const char* lorand;
        const char* hirand;
        const char* line;  // the group's opcodes as written
        const char* named; // a line of the warning; null for none
    } cases[] = {
        {"0,5", "1", "lorand=0.5 hirand=1", nullptr},
        {"0", "0", "lorand=0 hirand=0", nullptr},
        {"0.25", "1.5", "lorand=0.25 hirand=1.5", nullptr},
        {"-0.2", "0.75", "lorand=-0.2 hirand=0.75", nullptr},
        {"abc", "", "", "group 1 (Soft): lorand \"abc\", reads back as none"},
        {"nan", "inf", "", "group 1 (Soft): hirand \"inf\", reads back as none"},
    };
    for (const auto& c : cases) {
        Saved s;
        s.in.mapGroups[0].lorand = QString::fromUtf8(c.lorand);
        s.in.mapGroups[0].hirand = QString::fromUtf8(c.hirand);
        s.zone(QStringLiteral("a.wav"), 60);
        const QString text = s.save();
        EXPECT_TRUE(text.contains(QStringLiteral("<group> //Soft\n%1\n").arg(QLatin1String(c.line))))
            << c.lorand << "\n" << text.toStdString();
        if (c.named)
            EXPECT_TRUE(linesOf(s.warning).contains(QLatin1String(c.named)))
                << c.lorand << "\n" << s.warning.toStdString();
        else
            EXPECT_EQ(s.host.messages, QStringList()) << c.lorand << "\n" << s.warning.toStdString();
    }

    // A file's bound of 0 opens, saves and reopens as it is; in a file, as
    // players read it, a comma ends the number: 0,5 is 0.
    Saved s;
    s.in.ZoneSamples.clear();
    ASSERT_TRUE(OpenSFZText(s.in, s.path(), "<group> lorand=0,5 hirand=0\n<region> sample=a.wav key=60\n", s.prefs));
    const QString text = s.save();
    EXPECT_EQ(s.host.messages, QStringList()) << s.warning.toStdString();
    const auto reopened = s.reopen(text);
    ASSERT_EQ(reopened->mapGroups.size(), 1u);
    EXPECT_EQ(reopened->mapGroups[0].lorand, "0");
    EXPECT_EQ(reopened->mapGroups[0].hirand, "0");
}

// Extra text is compared word by word: each word that does not come back as
// itself, and is no opcode the reader takes into a value, is named.
TEST(SfzSaveReadBack, ExtraTextThatDoesNotComeBackIsNamed)
{
    const struct {
        const char* what;
        std::function<void(Saved&)> set;
        const char* named;
    } cases[] = {
        {"a bare word in a zone's extra text",
         [](Saved& s) { s.zone("a.wav", 60).ExtendedParameters = " justaword"; },
         "zone 0 (a.wav) in group 1 (Soft): extra text \"justaword\", reads back as \"\""},
        {"a bare word behind an item of a zone's extra text",
         [](Saved& s) {
             mp_Zones& z = s.zone("a.wav", 60);
             z.loopend = 100;
             z.ExtendedParameters = " justaword";
             s.in.mapGroups[0].Name.clear();
         },
         "zone 0 (a.wav) in group 1: extra text \"justaword\", reads back as \"\""},
        {"a bare word in a group's extra text",
         [](Saved& s) {
             s.zone("a.wav", 60);
             s.in.mapGroups[0].ExtendedParameters = " justaword";
         },
         "group 1 (Soft): extra text \"justaword\", reads back as \"\""},
        {"a bare word in the instrument's text",
         [](Saved& s) {
             s.zone("a.wav", 60);
             s.in.GlobalAdditionals = " justaword";
         },
         "instrument: extra text \"justaword\", reads back as \"\""},
        {"the end of a comment in the instrument's text",
         [](Saved& s) {
             s.zone("a.wav", 60);
             s.in.GlobalAdditionals = "*/ cutoff=100";
         },
         // No opcode begins the line: players pass it over whole.
         "instrument: extra text \"*/ cutoff=100\", reads back as \"\""},
    };
    for (const auto& c : cases) {
        Saved s;
        c.set(s);
        const QString text = s.save();
        EXPECT_TRUE(linesOf(s.warning).contains(QLatin1String(c.named)))
            << c.what << "\n" << s.warning.toStdString() << "\n" << text.toStdString();
    }
}

// A zone without a sample is not written, and the save says so.
TEST(SfzSaveReadBack, AZoneLeftOutIsNamed)
{
    Saved s;
    s.zone(QStringLiteral("a.wav"), 60);
    s.zone(QString(), 61);
    s.zone(QStringLiteral("c.wav"), 62);
    const QString text = s.save();
    EXPECT_EQ(text.count(QLatin1String("<region>")), 2);
    EXPECT_TRUE(linesOf(s.warning).contains(QLatin1String("zone 1 in group 1 (Soft): has no sample, left out")))
        << s.warning.toStdString();
}

// What no field holds (controller settings, a region that ends before it
// starts) is written as it stood, and the save names nothing of it.
TEST(SfzSaveReadBack, WhatNoFieldHoldsIsWrittenWithoutAWord)
{
    Saved s;
    QFile(s.dir.filePath("a.wav")).open(QIODevice::WriteOnly);
    const QString opened = QStringLiteral(
        "<control>\nlabel_cc7=Volume set_hdcc92=0.5 set_cc64=127\n"
        "<region> sample=a.wav end=-1\n<region> sample=a.wav key=62\n");
    ASSERT_TRUE(OpenSFZText(s.in, s.path(), opened, s.prefs));
    ASSERT_FALSE(s.in.KeinSpeichernDaUnsupportedParams);
    const QString text = s.save();
    for (const char* kept : {"label_cc7=Volume", "set_hdcc92=0.5", "set_cc64=127", " end=-1"})
        EXPECT_TRUE(text.contains(QLatin1String(kept))) << kept << "\n" << text.toStdString();
    EXPECT_EQ(s.warning, QString());
}

// A text that File > Open would refuse as a whole is not written: the old
// file stays, and the message names the value that would make it unreadable.
TEST(SfzSaveReadBack, ATextTheOpenWouldRefuseIsNotWritten)
{
    const QString nul(QChar(u'\0'));
    const struct {
        const char* what;
        std::function<void(Saved&)> set;
        QString named;
    } cases[] = {
        {"a NUL in a sample name", [&](Saved& s) { s.zone("a" + nul + "b.wav", 60); },
         "\"a" + nul + "b.wav\" (holds a NUL character)"},
        {"a NUL in a zone's extra text", [&](Saved& s) { s.zone("a.wav", 60).ExtendedParameters = " x=1" + nul; },
         "\"x=1" + nul + "\" (holds a NUL character)"},
        {"a NUL in the instrument's text",
         [&](Saved& s) {
             s.zone("a.wav", 60);
             s.in.GlobalAdditionals = "y=" + nul;
         },
         "\"y=" + nul + "\" (holds a NUL character)"},
        {"a NUL in a group name",
         [&](Saved& s) {
             s.zone("a.wav", 60);
             s.in.mapGroups[0].Name = "So" + nul + "ft";
         },
         "\"So" + nul + "ft\" (holds a NUL character)"},
        {"no zone with a sample", [](Saved& s) { s.zone(QString(), 60); }, "zone 0 in group 1 (Soft): has no sample, left out"},
    };
    for (const auto& c : cases) {
        Saved s;
        c.set(s);
        QFile old(s.path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("<region> sample=old.wav\n");
        old.close();
        const QString text = s.save();
        EXPECT_TRUE(text.isEmpty()) << c.what;
        EXPECT_EQ(WriteSFZFile(s.path(), text, s.host), TextFileWrite::NothingToWrite);
        ASSERT_EQ(s.host.messages.size(), 1) << c.what;
        EXPECT_TRUE(s.host.messages[0].startsWith("The SFZ file was not written")) << s.host.messages[0].toStdString();
        EXPECT_EQ(linesOf(s.warning).value(0), c.named) << c.what << "\n" << s.warning.toStdString();
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "<region> sample=old.wav\n");
    }
}

// Players read "/*" anywhere in a line as a comment: a "/" that touches a
// "*" in a sample name or default_path is written as a backslash, which
// reads back as the same name; text that still holds "/*" is named.
TEST(SfzSaveReadBack, SlashesBesideAStarAreWrittenAsBackslashes)
{
    Saved s;
    s.in.ZoneSamples.clear();
    ASSERT_TRUE(OpenSFZText(s.in, s.path(),
                            "<group>\n<region> sample=a\\*b.wav key=60\n<region> sample=Kit\\*Soft.wav key=61\n"
                            "<region> sample=c*\\d.wav key=62\n<region> sample=e.wav key=63\n",
                            s.prefs));
    ASSERT_EQ(s.in.ZoneSamples.size(), 4u);
    EXPECT_EQ(s.in.ZoneSamples[0].Samplename, "a/*b.wav");
    const QString text = s.save();
    EXPECT_EQ(s.host.messages, QStringList()) << s.warning.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("/*")) || text.contains(QLatin1String("*/"))) << text.toStdString();
    const auto reopened = s.reopen(text);
    ASSERT_EQ(reopened->ZoneSamples.size(), 4u);
    EXPECT_EQ(reopened->ZoneSamples[0].Samplename, "a/*b.wav");
    EXPECT_EQ(reopened->ZoneSamples[1].Samplename, "Kit/*Soft.wav");
    EXPECT_EQ(reopened->ZoneSamples[2].Samplename, "c*/d.wav");

    // A default_path, the writer's own "./" and text it writes as it stands.
    Saved p;
    p.in.mapGroups[0].ExtendedParameters = QStringLiteral(" label_cc1=a/*b*/c");
    mp_Zones& z = p.zone(QStringLiteral("Kit/*Soft/x.wav"), 60);
    z.pathtosample = p.dir.path() + QStringLiteral("/Drums/");
    p.zone(QStringLiteral("*sine/*x"), 61).SampleIsFile = false;
    QDir(p.dir.path()).mkpath(QStringLiteral("Drums/Kit/*Soft"));
    QFile(p.dir.path() + QStringLiteral("/Drums/Kit/*Soft/x.wav")).open(QIODevice::WriteOnly);
    const QString withPath = p.save();
    EXPECT_TRUE(withPath.contains(QLatin1String("default_path=Drums/Kit\\*Soft/\n"))) << withPath.toStdString();
    const QStringList named = linesOf(p.warning);
    EXPECT_TRUE(named.contains("\"label_cc1=a/*b*/c\" (holds \"/*\", which SFZ files read as a comment up to a "
                               "later \"*/\", and so would lose what stands between)"))
        << p.warning.toStdString();
    EXPECT_TRUE(named.contains("\"*sine/*x\" (holds \"/*\", which SFZ players read as a comment up to the end of "
                               "the file, as no \"*/\" follows)"))
        << p.warning.toStdString();
}

// Exponents read as other tools and players read them, and so the save
// writes what the file said.
TEST(SfzSaveReadBack, NumbersWithAnExponentOpenAndSaveAsTheirValue)
{
    Saved s;
    s.in.ZoneSamples.clear();
    ASSERT_TRUE(OpenSFZText(s.in, s.path(),
                            "<region> sample=a.wav key=60 pan=5e-1 volume=1.5e1\n"
                            "<region> sample=b.wav key=61 pan=3e+1 volume=-1e-5\n"
                            "<region> sample=c.wav key=62 pan=1e-320 volume=1.5e2\n",
                            s.prefs));
    ASSERT_EQ(s.in.ZoneSamples.size(), 3u);
    const std::pair<double, double> expected[] = {{0.5, 15}, {30, -0.00001}, {0, 50}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.in.ZoneSamples[i].pan, expected[i].first) << i;
        EXPECT_EQ(s.in.ZoneSamples[i].Volume, expected[i].second) << i;
    }
    const QString text = s.save();
    EXPECT_TRUE(text.contains(QLatin1String("volume=15 pan=0.5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("volume=-0.00001 pan=30"))) << text.toStdString();
}

} // namespace
