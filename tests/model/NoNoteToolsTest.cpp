// Zones no note plays stay so through the tools that leave their keys alone,
// and keep the controller that starts them: each case is judged by what the
// saved text plays, read back through the open.
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"
#include "model/ExtendedParamsEdit.h"
#include "model/MoveZones.h"
#include "settings/Preferences.h"

#include "QtPrint.h"
#include "ScriptedHost.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A piano key, a pedal noise a controller starts (its trigger on the region,
// then on its group), a layer a high-resolution controller starts, and a
// release layer that names no controller.
const char* const kPedals = "<region> sample=piano.wav key=60 ampeg_release=1\n"
                            "<region> sample=down.wav key=-1 on_locc64=64 on_hicc64=127 volume=-3 ampeg_release=0.5\n"
                            "<group> START_LOCC67=64 start_hicc67=127 amp_veltrack=0\n"
                            "<region> sample=soft.wav lokey=10 hikey=-1\n"
                            "<group>\n"
                            "<region> sample=hd.wav KEY=200 on_lohdcc4=0.5 fil_type=lpf_2p\n"
                            "<region> sample=release.wav key=-1 trigger=release\n";

const QString kPath = QStringLiteral("/nowhere/pedals.sfz");

std::unique_ptr<Instrument> opened(ScriptedHost& host, const QString& text, const Preferences& prefs = {})
{
    auto ins = std::make_unique<Instrument>(&host);
    EXPECT_TRUE(OpenSFZText(*ins, kPath, text, prefs)) << text.toStdString();
    return ins;
}

bool isTrigger(QStringView word)
{
    for (const char* t : {"on_locc", "on_hicc", "on_lohdcc", "start_locc", "start_hicc"})
        if (word.startsWith(QLatin1String(t), Qt::CaseInsensitive))
            return true;
    return false;
}

// What players make of a zone: whether a note plays it, and the controller
// items in force at its region (its group's, then its own), lower case.
struct Played {
    bool noNote;
    QStringList triggers;
    bool operator==(const Played&) const = default;
};

std::vector<Played> played(const Instrument& ins)
{
    std::vector<Played> out;
    for (const mp_Zones& z : ins.ZoneSamples) {
        Played p{ins.playsOnNoNote(z), {}};
        const QString texts[] = {ins.mapGroups[static_cast<size_t>(z.GroupNumber)].ExtendedParameters,
                                 z.ExtendedParameters};
        for (const QString& text : texts)
            for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                if (isTrigger(word))
                    p.triggers << word.toLower();
        out.push_back(p);
    }
    return out;
}

const std::vector<Played> kPedalsPlay = {
    {false, {}},
    {true, {"on_locc64=64", "on_hicc64=127"}},
    {true, {"start_locc67=64", "start_hicc67=127"}},
    {true, {"on_lohdcc4=0.5"}},
    {true, {}},
};

void PrintTo(const Played& p, std::ostream* os)
{
    *os << (p.noNote ? "no note, " : "on notes, ") << p.triggers.join(u' ').toStdString();
}

} // namespace

// The texts a removal and a plain save keep of a zone no note plays.
TEST(NoNoteZoneText, KeptItemsAndTheTextWithoutKeys)
{
    const struct {
        const char* group;
        const char* zone;
        const char* kept;
        const char* withoutKeys;
    } cases[] = {
        {"", " key=-1 on_locc64=0 ampeg_release=1", "key=-1 on_locc64=0", " on_locc64=0 ampeg_release=1"},
        {"on_hicc64=127 amp_veltrack=0", " lokey=40 HIKEY=-1 tune=3", "on_hicc64=127 lokey=40 HIKEY=-1", " tune=3"},
        {"", " lokey=10 key=200 start_lohdcc1=0.5 on_hihdcc1=1", "lokey=10 key=200 start_lohdcc1=0.5 on_hihdcc1=1",
         " start_lohdcc1=0.5 on_hihdcc1=1"},
        // A value's words go with the item; a bare on_locc names no controller.
        {"", "key=-1 as said\r\non_locc=1 on_locc7=2", "key=-1 as said on_locc7=2", "\r\non_locc=1 on_locc7=2"},
        // A word players begin no opcode with is the value's, as the save reads it:
        // "-pan=50", and behind a value on its line "$x=1".
        {"", " key=-1 -pan=50 on_locc64=0", "key=-1 -pan=50 on_locc64=0", " on_locc64=0"},
        {"", " key=-1 $x=1\r\n$y=2", "key=-1 $x=1", "\r\n$y=2"},
        // A zone notes play keeps nothing, and its text loses only its keys.
        {"on_locc64=0", " key=60 on_locc64=0", "", " on_locc64=0"},
        {"", " lokey=200", "", ""},
        {"", "", "", ""},
        // Silent by its group's end alone, it keeps that end (and the offset
        // it is measured from); its own end wins over the group's.
        {"end=-1 on_locc64=0", "", "on_locc64=0 end=-1", ""},
        {"offset=500 end=200", " key=60", "offset=500 end=200 key=60", ""},
        {"end=-1", " end=100", "", " end=100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        mp_Groups g;
        g.ExtendedParameters = QString::fromUtf8(c.group);
        mp_Zones z = Instrument::defaultZone();
        z.ExtendedParameters = QString::fromUtf8(c.zone);
        EXPECT_EQ(ExtendedParamsEdit::keptOfNoNoteZone(z, &g), QString::fromUtf8(c.kept));
        EXPECT_EQ(ExtendedParamsEdit::withoutKeyItems(z.ExtendedParameters), QString::fromUtf8(c.withoutKeys));
    }
    mp_Zones z;
    z.ExtendedParameters = QStringLiteral("on_locc64=0 key=-1");
    mp_Groups g;
    g.ExtendedParameters = QStringLiteral("on_hicc64=9");
    EXPECT_EQ(ExtendedParamsEdit::keptOfNoNoteZone(z, nullptr), QStringLiteral("on_locc64=0 key=-1"));
    EXPECT_EQ(ExtendedParamsEdit::keptOfNoNoteZone(z, &g), QStringLiteral("on_hicc64=9 on_locc64=0 key=-1"));
}

// "Remove all extended parameters" leaves every other item, but a zone no
// note plays keeps what keeps it so and the controller that starts it: the
// saved text plays each layer as before, and the question says so.
TEST(NoNoteTools, RemovingExtendedParametersKeepsNoNoteZonesAndTheirTriggers)
{
    ScriptedHost host;
    const auto ins = opened(host, QString::fromUtf8(kPedals));
    ASSERT_EQ(played(*ins), kPedalsPlay);
    host.askAnswers = {1};
    EXPECT_FALSE(ins->EditRemovaallextendedparameters_Action());
    ASSERT_EQ(host.questionExplanations.size(), 1);
    EXPECT_TRUE(host.questionExplanations[0].endsWith(
        "\n\n4 zone(s) that no note plays keep the key line that says so and the controller trigger that starts them."))
        << host.questionExplanations[0].toStdString();
    for (const mp_Groups& g : ins->mapGroups)
        EXPECT_EQ(g.ExtendedParameters, QString());
    const QString text = SFZTextOnly(*ins, Preferences{}, {}, -1);
    for (const char* gone : {"ampeg_release", "amp_veltrack", "fil_type", "trigger="})
        EXPECT_FALSE(text.contains(QLatin1String(gone))) << gone << "\n" << text.toStdString();
    ScriptedHost readHost;
    EXPECT_EQ(played(*opened(readHost, text)), kPedalsPlay) << text.toStdString();
}

// The setting "Ignore extended parameters" writes no extra text, but what
// keeps a zone no note plays so and starts it (in Unify its group's trigger
// too, as the group line carries no text there), and the save names what
// it leaves out.
TEST(NoNoteTools, IgnoringExtendedParametersOnSaveKeepsNoNoteZonesAndSaysWhatGoes)
{
    for (bool unify : {false, true}) {
        SCOPED_TRACE(unify ? "Unify" : "plain");
        ScriptedHost host;
        const auto ins = opened(host, QString::fromUtf8(kPedals));
        Preferences prefs;
        prefs.prefs_skipextendedparams = true;
        prefs.prefs_unifyplugingurumode = unify;
        host.messages.clear();
        host.messageExplanations.clear();
        const QString text = SaveSFZFile(*ins, prefs, {}, -1);
        for (const char* gone : {"ampeg_release", "fil_type", "trigger=release"})
            EXPECT_FALSE(text.contains(QLatin1String(gone))) << gone << "\n" << text.toStdString();
        ScriptedHost readHost;
        EXPECT_EQ(played(*opened(readHost, text)), kPedalsPlay) << text.toStdString();
        ASSERT_EQ(host.messageExplanations.size(), 1) << host.messages.join(u'\n').toStdString();
        const QStringList lines = host.messageExplanations[0].split(u'\n');
        EXPECT_EQ(lines.value(0), QStringLiteral("setting \"Ignore extended parameters\": the extra opcode text is "
                                                 "left out of 5 zone(s); a zone no note plays keeps the key line that "
                                                 "says so and the controller trigger that starts it"));
        EXPECT_TRUE(lines.filter(QStringLiteral("zone 0 (piano.wav)")).value(0).contains("ampeg_release=1"))
            << lines.join(u'\n').toStdString();
    }
}

// Move zones by root key: a zone no note plays has no key, whatever root it
// holds. By name it moves as any other, and takes along the controller of
// its old group that starts it.
TEST(NoNoteTools, MoveZonesPassOverNoNoteZonesByRootAndKeepTheirTriggers)
{
    ScriptedHost host;
    const auto ins = opened(host, QString::fromUtf8(kPedals));
    ASSERT_EQ(ins->ZoneSamples[1].RootKey, 60);
    const MoveCriterion byRoot{MoveCriterion::Kind::RootKeys, QStringLiteral("60"), true};
    EXPECT_EQ(WievieleZonenSindBetroffen(*ins, byRoot), 1);
    ASSERT_GE(MoveZonesToNewGroup(*ins, byRoot), 0);
    EXPECT_EQ(ins->ZoneSamples[0].GroupNumber, static_cast<qint64>(ins->mapGroups.size()) - 1);
    EXPECT_NE(ins->ZoneSamples[1].GroupNumber, ins->ZoneSamples[0].GroupNumber);
    for (const char* name : {"down", "soft", "release"}) {
        const MoveCriterion byName{MoveCriterion::Kind::FileName, QString::fromUtf8(name), true};
        ASSERT_GE(MoveZonesToNewGroup(*ins, byName), 0) << name;
    }
    const QString text = SFZTextOnly(*ins, Preferences{}, {}, -1);
    ScriptedHost readHost;
    std::vector<Played> moved = played(*opened(readHost, text));
    ASSERT_EQ(moved.size(), kPedalsPlay.size());
    // In file order, group by group now: hd, piano, down, soft, release.
    EXPECT_EQ(moved, (std::vector<Played>{kPedalsPlay[3], kPedalsPlay[0], kPedalsPlay[1], kPedalsPlay[2],
                                          kPedalsPlay[4]}))
        << text.toStdString();
}

// Whether a note plays a zone is one rule, its group's, <master>'s and
// <global>'s end and offset read beside its own: an end at or below 0, or at
// or before the offset, leaves it to no note, unless it states an end of its
// own that plays.
TEST(NoNoteZones, AnEndAtOrBeforeTheStartAtAnyLevelLeavesTheZoneToNoNote)
{
    const struct {
        const char* text;
        std::vector<bool> noNote;
    } cases[] = {
        {"<group> end=-1\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62 end=100", {true, false}},
        {"<master> end=0\n<group>\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62 end=abc",
         {true, false}},
        {"<global> end=-1\n<group>\n<region> sample=a.wav key=60 end=500", {false}},
        {"<region> sample=a.wav key=60 offset=300 end=200", {true}},
        {"<region> sample=a.wav key=60 offset=200 end=200", {true}},
        {"<region> sample=a.wav key=60 offset=199 end=200", {false}},
        {"<group> end=100\n<region> sample=a.wav key=60 offset=200\n<region> sample=b.wav key=62 offset=50",
         {true, false}},
        {"<master> offset=400\n<group>\n<region> sample=a.wav key=60 end=300\n"
         "<region> sample=b.wav key=62 end=300 offset=0",
         {true, false}},
        {"<global> offset=10 end=5\n<group>\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62 end=20",
         {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedHost host;
        const auto ins = opened(host, QString::fromUtf8(c.text));
        std::vector<bool> noNote;
        for (const mp_Zones& z : ins->ZoneSamples) {
            noNote.push_back(ins->playsOnNoNote(z));
            EXPECT_EQ(Instrument::playsOnNoNote(z, &ins->mapGroups[static_cast<size_t>(z.GroupNumber)]),
                      noNote.back());
        }
        EXPECT_EQ(noNote, c.noNote);
    }
}

// The tools keep a zone that its group's end leaves silent so: the removal
// of the extra text and a move out of the group take that end along, and
// the removal's question counts it.
TEST(NoNoteTools, AZoneItsGroupsEndSilencesStaysSilentThroughTheTools)
{
    const QString text = QStringLiteral("<group> end=-1 ampeg_release=1\n<region> sample=a.wav key=60\n"
                                         "<region> sample=b.wav key=62 end=100\n");
    const std::vector<Played> plays = {{true, {}}, {false, {}}};
    {
        ScriptedHost host;
        const auto ins = opened(host, text);
        ASSERT_EQ(played(*ins), plays);
        host.askAnswers = {1};
        EXPECT_FALSE(ins->EditRemovaallextendedparameters_Action());
        ASSERT_EQ(host.questionExplanations.size(), 1);
        EXPECT_TRUE(host.questionExplanations[0].endsWith("\n\n1 zone(s) that no note plays keep the key line that "
                                                          "says so and the controller trigger that starts them."))
            << host.questionExplanations[0].toStdString();
        const QString saved = SFZTextOnly(*ins, Preferences{}, {}, -1);
        EXPECT_FALSE(saved.contains(QLatin1String("ampeg_release"))) << saved.toStdString();
        ScriptedHost readHost;
        EXPECT_EQ(played(*opened(readHost, saved)), plays) << saved.toStdString();
    }
    {
        ScriptedHost host;
        const auto ins = opened(host, text);
        const MoveCriterion byName{MoveCriterion::Kind::FileName, QStringLiteral("a.wav"), true};
        ASSERT_GE(MoveZonesToNewGroup(*ins, byName), 0);
        EXPECT_NE(ins->ZoneSamples[0].GroupNumber, ins->ZoneSamples[1].GroupNumber);
        EXPECT_TRUE(ins->playsOnNoNote(ins->ZoneSamples[0])) << ins->ZoneSamples[0].ExtendedParameters.toStdString();
        const QString saved = SFZTextOnly(*ins, Preferences{}, {}, -1);
        ScriptedHost readHost;
        std::vector<Played> moved = played(*opened(readHost, saved));
        std::sort(moved.begin(), moved.end(), [](const Played& x, const Played& y) { return x.noNote > y.noNote; });
        EXPECT_EQ(moved, plays) << saved.toStdString();
    }
}
