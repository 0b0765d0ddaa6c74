#pragma once

// Opening, saving and opening again as File > Open and File > Save do, and
// what the tests read off the instruments and texts on the way: the shared
// steps of the tests of what players play.

#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"

#include "SfzEffective.h"
#include "ScriptedHost.h"
#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Opened {
    ScriptedHost host;
    Instrument in{&host};
};

inline std::unique_ptr<Opened> open(const QString& path, const QString& text)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    auto o = std::make_unique<Opened>();
    EXPECT_TRUE(OpenSFZText(o->in, path, text, Preferences{})) << text.toStdString();
    return o;
}

// The group values the group page has fields for, one text a group.
inline QStringList groupFields(const Instrument& in)
{
    QStringList out;
    for (const mp_Groups& g : in.mapGroups)
        out << QStringLiteral("vel %1-%2 vol %3 pan %4 voices %5 release %6 note %7 cc %8:%9-%10 rand %11-%12 | %13")
                   .arg(g.VeloLow)
                   .arg(g.VeloHigh)
                   .arg(g.Volume)
                   .arg(g.Pan)
                   .arg(g.Voices)
                   .arg(g.TriggerOnRelease ? "on" : "off")
                   .arg(g.sw_last_notenr)
                   .arg(g.sw_controllernr)
                   .arg(g.sw_controllerlow)
                   .arg(g.sw_controllerhigh)
                   .arg(g.lorand, g.hirand, g.ExtendedParameters.simplified());
    return out;
}

// Saves the instrument as File > Save does, into the file it was opened
// from, and opens that text again; messages: what the save showed.
struct SavedAndReopened {
    QString text;
    QStringList messages;
    std::unique_ptr<Opened> again;
};

inline SavedAndReopened saveAndReopen(Opened& o, const QList<int>& answers = {})
{
    SavedAndReopened out;
    o.host.messages.clear();
    o.host.messageExplanations.clear();
    o.host.askAnswers = answers;
    out.text = SaveSFZFile(o.in, Preferences{}, o.in.OriginalOpenSFZFile, -1);
    for (qsizetype k = 0; k < o.host.messages.size(); ++k)
        out.messages << o.host.messages[k] + u'\n' + o.host.messageExplanations.value(k);
    out.again = open(o.in.OriginalOpenSFZFile, out.text);
    return out;
}

// Each zone with what a player makes of its flags and own text: sample,
// keys, root key, one-shot, constant pitch, extra text.
inline QStringList zonesAndTexts(const Instrument& in)
{
    QStringList out;
    for (const mp_Zones& z : in.ZoneSamples)
        out << QStringLiteral("%1 %2-%3 r%4%5%6 |")
                       .arg(z.Samplename)
                       .arg(z.KeyLow)
                       .arg(z.KeyHigh)
                       .arg(z.RootKey)
                       .arg(z.OneShot ? " one-shot" : "")
                       .arg(z.ConstantPitch ? " constant" : "") +
                   (z.ExtendedParameters.trimmed().isEmpty() ? QString() : u' ' + z.ExtendedParameters.simplified());
    return out;
}

// Opens, saves and opens again: the zones and groups as the case says at
// each open, the instrument in memory untouched by the save, no message.
template <class Case>
void openSaveAndReopen(const QString& file, const Case& c, const QStringList& groups)
{
    auto first = open(file, QString::fromUtf8(c.text));
    EXPECT_EQ(zonesAndTexts(first->in), c.zones) << c.text;
    EXPECT_EQ(groupFields(first->in), groups) << c.text;
    SavedAndReopened s = saveAndReopen(*first);
    EXPECT_EQ(zonesAndTexts(first->in), c.zones) << "the save changes nothing in memory\n" << c.text;
    EXPECT_EQ(zonesAndTexts(s.again->in), c.zones) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(groupFields(s.again->in), groups) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
}

// The group fields of a group that sets nothing but its note trigger (-1:
// none), and no text yet.
inline QString groupWithNote(qint64 note)
{
    return QStringLiteral("vel 0-127 vol 0 pan 0 voices 0 release off note %1 cc -1:-1--1 rand - | ").arg(note);
}

// A case of a text with the zones and groups it opens as.
struct ZonesAndGroups {
    const char* text;
    QStringList zones;
    QStringList groups;
};

// The keys each region plays, as another player reads the text: its key
// range and key centre, the keyswitches it has and its crossfade keys.
inline QStringList playedKeysAndSwitches(const QString& text)
{
    QStringList out;
    for (const sfzeffective::Opcodes& r : sfzeffective::effectiveRegions(text)) {
        QString keys = QStringLiteral("%1-%2 r%3")
                           .arg(r.value(QStringLiteral("lokey"), QStringLiteral("0")),
                                r.value(QStringLiteral("hikey"), QStringLiteral("127")),
                                r.value(QStringLiteral("pitch_keycenter"), QStringLiteral("60")));
        for (const char* k : {"sw_last", "sw_up", "sw_down", "sw_previous", "sw_default"})
            if (r.contains(QLatin1String(k)))
                keys += u' ' + QLatin1String(k) + u'=' + r.value(QLatin1String(k));
        keys += QStringLiteral(" xfin %1-%2 xfout %3-%4")
                    .arg(r.value(QStringLiteral("xfin_lokey"), QStringLiteral("0")),
                         r.value(QStringLiteral("xfin_hikey"), QStringLiteral("0")),
                         r.value(QStringLiteral("xfout_lokey"), QStringLiteral("127")),
                         r.value(QStringLiteral("xfout_hikey"), QStringLiteral("127")));
        out << keys;
    }
    return out;
}

// Each zone with every value the field panel shows and its own text.
inline QStringList zoneValues(const Instrument& in)
{
    QStringList out;
    for (const mp_Zones& z : in.ZoneSamples)
        out << QStringLiteral("%1 %2-%3 r%4 v%5-%6 vol %7 pan %8 tune %9 loop %10-%11 |")
                       .arg(z.Samplename)
                       .arg(z.KeyLow)
                       .arg(z.KeyHigh)
                       .arg(z.RootKey)
                       .arg(z.VeloLow)
                       .arg(z.VeloHigh)
                       .arg(z.Volume)
                       .arg(z.pan)
                       .arg(z.TuneOffset)
                       .arg(z.loopstart)
                       .arg(z.loopend) +
                   (z.ExtendedParameters.trimmed().isEmpty() ? QString() : u' ' + z.ExtendedParameters.simplified());
    return out;
}

// The keys each region of a text plays from a note, as another player reads
// it: "no note", else its range with the format's defaults.
inline QStringList playedRanges(const QString& text)
{
    return sfzeffective::eachRegion(text, [](const sfzeffective::Opcodes& r) {
        return r.value(QStringLiteral("(notes)")) == QLatin1String("none")
                   ? QStringLiteral("no note")
                   : r.value(QStringLiteral("lokey"), QStringLiteral("0")) + u'-' +
                         r.value(QStringLiteral("hikey"), QStringLiteral("127"));
    });
}

// The lines under a heading of the open's report, up to the empty line.
inline QStringList reportLines(const Opened& o, const char* heading)
{
    if (o.host.originalSfzShown.isEmpty())
        return {};
    const QStringList lines = o.host.originalSfzShown.last().split(QStringLiteral("\r\n"));
    const qsizetype at = lines.indexOf(QString::fromUtf8(heading));
    QStringList out;
    for (qsizetype k = at < 0 ? lines.size() : at + 2; k < lines.size() && !lines[k].isEmpty(); ++k)
        out << lines[k];
    return out;
}

// The lines the open's report names by its own rule, without those of the
// unsupported opcodes; none when nothing was shown.
inline QStringList openNotes(const Opened& o)
{
    if (o.host.originalSfzShown.isEmpty())
        return {};
    const QStringList lines = o.host.originalSfzShown.last().split(QStringLiteral("\r\n"));
    qsizetype at = 0;
    while (at < lines.size() && !lines[at].startsWith(QLatin1String("Opened by the rules of ")))
        ++at;
    QStringList out;
    for (at += 2; at < lines.size() && !lines[at].isEmpty(); ++at)
        out << lines[at];
    return out;
}

// The values each region plays, as another player reads the text: a value
// of its own, else its group's (master's, global's), else the default.
inline QStringList playedValues(const QString& text)
{
    static const std::pair<const char*, const char*> kValues[] = {
        {"lovel", "0"}, {"hivel", "127"}, {"volume", "0"}, {"pan", "0"},
        {"tune", "0"},  {"transpose", "0"}, {"offset", "0"},
    };
    QStringList out;
    for (const sfzeffective::Opcodes& r : sfzeffective::effectiveRegions(text)) {
        QStringList words;
        for (const auto& [name, fallback] : kValues)
            words << QLatin1String(name) + u'=' + r.value(QLatin1String(name), QLatin1String(fallback));
        out << words.join(u' ');
    }
    return out;
}

// Opens a case's text, saves it and opens the save: each open shows the
// case's zones (as zonesOf lists them) and groups, the first names the
// case's notes, the save names nothing, the text plays the case's plays and
// the save savedPlays (as played reads a text).
template <class Case, class Zones, class Played>
void checkOpenSaveReopen(const Case& c, Zones zonesOf, Played played, const QStringList& savedPlays)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(played(text), c.plays) << "the player reads " << c.text;
    auto first = open(file, text);
    EXPECT_EQ(zonesOf(first->in), c.zones) << c.text;
    EXPECT_EQ(groupFields(first->in), c.groups) << c.text;
    EXPECT_EQ(openNotes(*first), c.notes) << c.text;
    SavedAndReopened s = saveAndReopen(*first);
    EXPECT_EQ(zonesOf(s.again->in), c.zones) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(groupFields(s.again->in), c.groups) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(s.messages, QStringList()) << c.text << "\n" << s.text.toStdString();
    EXPECT_EQ(played(s.text), savedPlays) << c.text << "\n" << s.text.toStdString();
}

} // namespace
