// Read, write, read again: the same zones and groups.
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"

#include "QtPrint.h"
#include "ScriptedHost.h"
#include "model/TextDecoding.h"
#include "notenames/RootkeyNameConv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Loaded {
    ScriptedHost host;
    Instrument in{&host};
};

std::unique_ptr<Loaded> read(const QString& path, const QString& text, const Preferences& prefs)
{
    auto l = std::make_unique<Loaded>();
    EXPECT_TRUE(OpenSFZText(l->in, path, text, prefs)) << text.toStdString();
    return l;
}

void expectSameInstrument(const Instrument& a, const Instrument& b, const std::string& what)
{
    ASSERT_EQ(a.ZoneSamples.size(), b.ZoneSamples.size()) << what;
    ASSERT_EQ(a.mapGroups.size(), b.mapGroups.size()) << what;
    for (size_t i = 0; i < a.ZoneSamples.size(); ++i) {
        const mp_Zones& x = a.ZoneSamples[i];
        const mp_Zones& y = b.ZoneSamples[i];
        const std::string at = what + ", zone " + std::to_string(i);
        EXPECT_EQ(a.GetCompleteSamplePath(static_cast<qint64>(i)), b.GetCompleteSamplePath(static_cast<qint64>(i)))
            << at;
        EXPECT_EQ(x.RootKey, y.RootKey) << at;
        EXPECT_EQ(x.KeyLow, y.KeyLow) << at;
        EXPECT_EQ(x.KeyHigh, y.KeyHigh) << at;
        EXPECT_EQ(x.VeloLow, y.VeloLow) << at;
        EXPECT_EQ(x.VeloHigh, y.VeloHigh) << at;
        EXPECT_EQ(x.GroupNumber, y.GroupNumber) << at;
        EXPECT_EQ(x.TuneOffset, y.TuneOffset) << at;
        EXPECT_EQ(x.SemitoneOffset, y.SemitoneOffset) << at;
        EXPECT_EQ(x.ConstantPitch, y.ConstantPitch) << at;
        EXPECT_EQ(x.OneShot, y.OneShot) << at;
        EXPECT_EQ(x.Volume, y.Volume) << at;
        EXPECT_EQ(x.pan, y.pan) << at;
        EXPECT_EQ(x.ExtendedParameters.simplified(), y.ExtendedParameters.simplified()) << at;
        EXPECT_EQ(x.loopstart, y.loopstart) << at;
        EXPECT_EQ(x.loopend, y.loopend) << at;
        EXPECT_EQ(x.Samplestart, y.Samplestart) << at;
        EXPECT_EQ(x.Sampleend, y.Sampleend) << at;
    }
    for (size_t i = 0; i < a.mapGroups.size(); ++i) {
        const mp_Groups& x = a.mapGroups[i];
        const mp_Groups& y = b.mapGroups[i];
        const std::string at = what + ", group " + std::to_string(i);
        EXPECT_EQ(x.Name, y.Name) << at;
        EXPECT_EQ(x.VeloLow, y.VeloLow) << at;
        EXPECT_EQ(x.VeloHigh, y.VeloHigh) << at;
        EXPECT_EQ(x.Volume, y.Volume) << at;
        EXPECT_EQ(x.Pan, y.Pan) << at;
        EXPECT_EQ(x.Voices, y.Voices) << at;
        EXPECT_EQ(x.TriggerOnRelease, y.TriggerOnRelease) << at;
        EXPECT_EQ(x.ExtendedParameters.simplified(), y.ExtendedParameters.simplified()) << at;
        EXPECT_EQ(x.sw_last_notenr, y.sw_last_notenr) << at;
        EXPECT_EQ(x.sw_controllernr, y.sw_controllernr) << at;
        EXPECT_EQ(x.sw_controllerlow, y.sw_controllerlow) << at;
        EXPECT_EQ(x.sw_controllerhigh, y.sw_controllerhigh) << at;
        EXPECT_EQ(x.lorand.trimmed(), y.lorand.trimmed()) << at;
        EXPECT_EQ(x.hirand.trimmed(), y.hirand.trimmed()) << at;
    }
    EXPECT_EQ(a.GlobalAdditionals.simplified(), b.GlobalAdditionals.simplified()) << what;
}

// Writes what was read to the same file and reads that, twice.
void roundTrip(const QString& path, const QString& text, const Preferences& prefs, const std::string& what)
{
    auto first = read(path, text, prefs);
    const QString written = SFZTextOnly(first->in, prefs, path, -1);
    auto second = read(path, written, prefs);
    expectSameInstrument(first->in, second->in, what);
    // Once read back, the text is a fixed point: extra text that the first
    // read kept with its line breaks comes back on one line.
    const QString again = SFZTextOnly(second->in, prefs, path, -1);
    auto third = read(path, again, prefs);
    expectSameInstrument(first->in, third->in, what + " (again)");
    EXPECT_EQ(SFZTextOnly(third->in, prefs, path, -1), again) << what;
}

std::vector<Preferences> settingsToTry()
{
    Preferences plain;
    Preferences names;
    names.prefs_usenotenumbersnotnames = false;
    Preferences always;
    always.prefs_writealwayshilokey = always.prefs_alwayswritepitchkeycenter = true;
    return {plain, names, always};
}

} // namespace

TEST(SfzWriterRoundTrip, FixtureFiles)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/Instr");
    const QDir data(QStringLiteral(ZONARIS_SFZ_DATA));
    const QStringList files = data.entryList({"*.sfz"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile f(data.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = decodeTextFile(f.readAll());
        int n = 0;
        for (const Preferences& prefs : settingsToTry())
            roundTrip(dir.path() + "/Instr/" + name, text, prefs, name.toStdString() + " #" + std::to_string(n++));
    }
}

TEST(SfzWriterRoundTrip, EveryFieldTheWriterKnows)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/Instr");
    const char* text = "<control>\n"
                       "default_path=../Samples/\n"
                       "<group> //Pads\n"
                       "lovel=10 hivel=120 volume=-2.25 pan=-12.5 polyphony=6 sw_last=24 locc64=0 hicc64=63 "
                       "lorand=0.25 hirand=0.75 seq_length=2\n"
                       "<region> sample=Pads/c4.wav key=60 hikey=62 lokey=58 lovel=20 hivel=100 tune=-12 "
                       "transpose=3 volume=-6.125 pan=33.3 loop_mode=one_shot pitch_keytrack=0 offset=10 end=9999 "
                       "loop_start=100 loop_end=900 ampeg_attack=0.01\n"
                       "<region> sample=Pads/Sub/d4.wav key=62\n"
                       "<group> //Release\n"
                       "trigger=release\n"
                       "<region> sample=Rel/c4.wav key=60 end=0 loop_end=5\n"
                       "<master> amp_veltrack=50\n";
    for (const Preferences& prefs : settingsToTry())
        roundTrip(dir.path() + "/Instr/rich.sfz", QString::fromUtf8(text), prefs, "rich");
}

// "/ a/" and "/b/" share only "/", and no folder ends before a blank: each
// name stays absolute on its own, through a save and the next open too.
TEST(SfzWriterRoundTrip, AbsoluteNamesWithoutACommonFolder)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/Instr");
    const QString path = dir.path() + "/Instr/abs.sfz";
    const struct {
        const char* text;
        QStringList paths;
    } cases[] = {
        {"<region> sample=/ a/x.wav <region> sample=/ a/../y.wav", {"/ a/x.wav", "/y.wav"}},
        {"<region> sample=/ a/x.wav <region> sample=/b/y.wav", {"/ a/x.wav", "/b/y.wav"}},
        {"<control> default_path=/ a/\n<region> sample=x.wav <region> sample=../y.wav", {"/ a/x.wav", "/y.wav"}},
    };
    const Preferences prefs;
    for (const auto& c : cases) {
        auto first = read(path, QString::fromUtf8(c.text), prefs);
        ASSERT_EQ(first->in.ZoneSamples.size(), 2u) << c.text;
        for (qint64 i = 0; i < 2; ++i)
            EXPECT_EQ(first->in.GetCompleteSamplePath(i), c.paths[i]) << c.text;
        roundTrip(path, QString::fromUtf8(c.text), prefs, c.text);
    }
}

// Extra text holding "/*" where a word begins reads back while no "*/"
// follows it in the file; where one does, the reopen would take all between
// for a comment, so the save warns once, as it does for names, and writes the
// file all the same. "//", a directive or a header in a zone's or group's text
// never reads back.
TEST(SfzWriterRoundTrip, ExtraTextThatTheReaderWouldTakeForSomethingElse)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    QTemporaryDir dir;
    const QString path = dir.path() + "/comment.sfz";
    const struct {
        const char* firstGroup;
        const char* zone;
        const char* secondGroup;
        const char* warned; // null: reads back
        const char* after = ""; // in the file read, behind the groups
        bool refused = false;   // not written: it would read back as no zone
    } cases[] = {
        // Players open a comment at "/*" anywhere, also where this reader
        // does not; one that nothing closes takes the rest of the file.
        {" /*=1", "", "", "\"/*=1\"", "", true},
        {" a=1", "", "", nullptr, "\n<curve> curve_index=1 v000=0\nx=1"}, // a header of its own
        {" x=/*", "", " y=*/", "\"x=/*\""},
        {" /*=1", "", " x=*/", "\"/*=1\""},
        {" a=1", " x=a /*b", " y=1*/", "\"/*b\""},
        {" a=1", " x=a//b", "", "\"x=a//b\""},
        {" #define $A 1", "", "", "\"#define\""},
        {" x=<region>", "", "", "\"x=<region>\""},
    };
    const Preferences prefs;
    for (const auto& c : cases) {
        auto first = read(path,
                          "<group>\n<region> sample=a.wav\n<region> sample=b.wav\n<group>\n<region> sample=c.wav" +
                              QLatin1String(c.after),
                          prefs);
        ASSERT_EQ(first->in.ZoneSamples.size(), 3u);
        first->in.mapGroups[0].ExtendedParameters = QLatin1String(c.firstGroup);
        first->in.ZoneSamples[0].ExtendedParameters = QLatin1String(c.zone);
        first->in.mapGroups[1].ExtendedParameters = QLatin1String(c.secondGroup);
        first->host.messages.clear();
        const QString written = SaveSFZFile(first->in, prefs, path, -1);
        if (!c.warned) {
            EXPECT_TRUE(first->host.messages.isEmpty()) << c.firstGroup << first->host.messages.join("|").toStdString();
            EXPECT_TRUE(written.contains(QString::fromLatin1(c.after).trimmed().left(7))) << written.toStdString();
            auto second = read(path, written, prefs);
            expectSameInstrument(first->in, second->in, c.firstGroup);
            continue;
        }
        ASSERT_EQ(first->host.messages.size(), 1) << c.zone << written.toStdString();
        EXPECT_TRUE(first->host.messages[0].contains(c.refused ? "The SFZ file was not written"
                                                               : "cannot be written so that the SFZ file reads them back"))
            << first->host.messages[0].toStdString();
        EXPECT_TRUE(first->host.messageExplanations[0].contains(QLatin1String(c.warned)))
            << first->host.messageExplanations[0].toStdString();
        if (c.refused)
            continue;
        EXPECT_TRUE(written.contains(QString::fromLatin1(c.firstGroup).trimmed())) << "written all the same";
    }
}

// A name or folder whose "/" makes a comment mark with a "*" beside it (a
// file written with backslashes has them) is written with a backslash as
// that folder separator: nothing to warn about, and the file reopens as it was.
TEST(SfzWriterRoundTrip, FolderSeparatorsBesideAStarAreWrittenAsBackslashes)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    QTemporaryDir dir;
    const QString path = dir.path() + "/marks.sfz";
    const struct {
        const char* text;    // as a file written with backslashes has it
        QStringList written; // what the save writes for the names
    } cases[] = {
        {"<region> sample=Kit \\*Soft.wav\n<region> sample=Drums*\\Kick.wav\n<region> sample=c.wav\n",
         {"sample=Kit \\*Soft.wav", "sample=Drums*\\Kick.wav"}},
        {"<control>\ndefault_path=Lib \\*x\\\n<region> sample=a.wav\n<region> sample=b.wav label=x*/y\n"
         "<region> sample=c.wav\n",
         {"default_path=Lib \\*x/", "label=x*/y"}},
    };
    const Preferences prefs;
    for (const auto& c : cases) {
        auto first = read(path, QString::fromUtf8(c.text), prefs);
        ASSERT_EQ(first->in.ZoneSamples.size(), 3u) << c.text;
        first->host.messages.clear();
        const QString written = SaveSFZFile(first->in, prefs, path, -1);
        EXPECT_EQ(first->host.messages, QStringList()) << c.text << written.toStdString();
        for (const QString& w : c.written)
            EXPECT_TRUE(written.contains(w)) << w.toStdString() << written.toStdString();
        auto again = read(path, written, prefs);
        ASSERT_EQ(again->in.ZoneSamples.size(), 3u) << written.toStdString();
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(again->in.GetCompleteSamplePath(static_cast<qint64>(k)),
                      first->in.GetCompleteSamplePath(static_cast<qint64>(k)));
    }
}

// Comment marks that meet across lines in extra texts, which are written as
// they stand: each looks fine alone, but in the saved text a "/*" in one line
// and a "*/" in a later one take in all between. The save still writes the
// file, and its one warning names every value that will not open as it is
// now and every zone the reopen loses.
TEST(SfzWriterRoundTrip, CommentMarksThatMeetAcrossLinesAreNamed)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    QTemporaryDir dir;
    const QString path = dir.path() + "/marks.sfz";
    const Preferences prefs;
    auto first = read(path, "<region> sample=a.wav\n<region> sample=b.wav\n<region> sample=c.wav\n", prefs);
    ASSERT_EQ(first->in.ZoneSamples.size(), 3u);
    first->in.ZoneSamples[0].ExtendedParameters = " label=x /*y";
    first->in.ZoneSamples[2].ExtendedParameters = " label=z*/w";
    first->host.messages.clear();
    first->host.messageExplanations.clear();
    const QString written = SaveSFZFile(first->in, prefs, path, -1);
    ASSERT_EQ(first->host.messages.size(), 1) << written.toStdString();
    EXPECT_TRUE(first->host.messages[0].contains("cannot be written so that the SFZ file reads them back"));
    const QStringList warned = {
        "\"/*y\" (holds \"/*\", which SFZ files read as a comment up to a later \"*/\", and so would lose what "
        "stands between)",
        "\"b.wav\" (stands inside a comment from an earlier \"/*\" to a later \"*/\")",
        "\"c.wav\" (stands inside a comment from an earlier \"/*\" to a later \"*/\")",
        "\"label=z*/w\" (holds \"*/\", which ends a comment that an earlier \"/*\" opens, and so would lose what "
        "stands between)",
        "3 zone(s), reads back as 1",
        // Behind the comment no opcode begins: players pass "w" over.
        "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): extra text \"label=x /*y\", reads back as \"label=x\"",
        // What the comment takes in stays with the item in front of it.
        "zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): comments inside none, reads back as "
        "\"/*y <region> sample=b.wav key=60 <region> sample=c.wav key=60  label=z*/\"",
    };
    EXPECT_EQ(first->host.messageExplanations[0], warned.join(u'\n')) << written.toStdString();
    EXPECT_EQ(read(path, written, prefs)->in.ZoneSamples.size(), 1u) << written.toStdString();
}
