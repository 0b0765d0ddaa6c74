// The preset read back attribute by attribute against what the tests' own
// player model says the SFZ plays, and every opcode the reader knows, at
// every header level, written into the preset or named by the export.
#include "formats/dspreset/DspresetCarried.h"
#include "formats/dspreset/DspresetExporter.h"
#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzReader.h"
#include "notenames/RootkeyNameConv.h"

#include "../sfz/SfzEffective.h"
#include "QtPrint.h"
#include "ScriptedHost.h"

#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <set>

namespace {

using sfzeffective::Opcodes;

struct Exported {
    QString xml;
    QString messages; // each message with its explanation
};

Exported exportOf(const QString& sfz)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    QTemporaryDir dir;
    ScriptedHost host;
    Instrument in{&host};
    EXPECT_TRUE(OpenSFZText(in, dir.path() + QStringLiteral("/i.sfz"), sfz, Preferences{})) << sfz.toStdString();
    host.messages.clear();
    host.messageExplanations.clear();
    host.askAnswers = {1, 1, 1};
    Exported e;
    e.xml = SaveDSPRESETFile(in, Preferences{}, dir.path() + QStringLiteral("/i.dspreset"), -1);
    for (qsizetype i = 0; i < host.messages.size(); ++i)
        e.messages += host.messages[i] + u'\n' + host.messageExplanations.value(i) + u'\n';
    return e;
}

// Each sample of a preset with the elements above it, whose attributes it
// takes where it states none.
struct PresetSample {
    QXmlStreamAttributes groups, group, sample;

    QString at(const char* name, const char* fallback = "-") const
    {
        const QString n = QString::fromLatin1(name);
        for (const QXmlStreamAttributes* level : {&sample, &group, &groups})
            if (level->hasAttribute(n))
                return level->value(n).toString();
        return QString::fromLatin1(fallback);
    }
    // "cc64 0-63" for each pair of attributes of that prefix, in controller order.
    QString ranges(const char* lo, const char* hi, const char* word) const
    {
        QMap<int, QStringList> out;
        const QRegularExpression bound(QStringLiteral("^(%1|%2)(\\d+)$").arg(QLatin1String(lo), QLatin1String(hi)));
        for (const QXmlStreamAttributes* level : {&group, &sample})
            for (const QXmlStreamAttribute& a : *level) {
                const QRegularExpressionMatch m = bound.match(a.name().toString());
                if (!m.hasMatch())
                    continue;
                QStringList& range = out[m.captured(2).toInt()];
                if (range.isEmpty())
                    range = {QStringLiteral("0"), QStringLiteral("127")};
                range[m.captured(1) == QLatin1String(lo) ? 0 : 1] = a.value().toString();
            }
        QStringList words;
        for (auto i = out.cbegin(); i != out.cend(); ++i)
            words << QStringLiteral("%1%2 %3").arg(QLatin1String(word)).arg(i.key()).arg(i.value().join(u'-'));
        return words.join(u' ');
    }
};

std::vector<PresetSample> presetSamples(const QString& xml)
{
    std::vector<PresetSample> out;
    PresetSample now;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("groups"))
            now.groups = r.attributes();
        else if (r.name() == QLatin1String("group"))
            now.group = r.attributes();
        else if (r.name() == QLatin1String("sample")) {
            now.sample = r.attributes();
            out.push_back(now);
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

QString number(double v)
{
    return QString::number(v, 'g', 10);
}

// What a sample plays by its attributes, in the words of `modelPlays`.
QString presetPlays(const PresetSample& s)
{
    QString volume = s.sample.value(QStringLiteral("volume")).toString();
    volume.chop(volume.endsWith(QLatin1String("dB")) ? 2 : 0);
    QString decay = s.at("releaseTriggerDecay", "0");
    decay.chop(decay.endsWith(QLatin1String("dB")) ? 2 : 0);
    const QString tags = s.at("tags", "");
    QStringList chokes;
    for (const QString& tag : tags.split(u',', Qt::SkipEmptyParts))
        if (tag.startsWith(QLatin1String("sfz_group")))
            chokes << tag.mid(9);
    QString silencedBy = s.at("silencedByTags", "-");
    silencedBy.remove(QStringLiteral("sfz_group"));
    const QString silencing = s.sample.hasAttribute(QStringLiteral("silencingDecay"))
                                  ? QStringLiteral("time ") + s.at("silencingDecay")
                                  : s.at("silencingMode", "fast");
    return QStringList{QFileInfo(s.at("path")).fileName(),
                       QStringLiteral("vol ") + number(volume.isEmpty() ? 0 : volume.toDouble()),
                       QStringLiteral("[") + s.ranges("loCC", "hiCC", "cc") + u']',
                       QStringLiteral("[") + s.ranges("onLoCC", "onHiCC", "on") + u']',
                       QStringLiteral("veltrack ") + number(s.at("ampVelTrack", "1").toDouble() * 100),
                       QStringLiteral("trigger ") + s.at("trigger", "attack"),
                       QStringLiteral("rt_decay ") + number(decay.toDouble()),
                       QStringLiteral("points ") + s.at("start", "0") + u' ' + s.at("end") + u' ' +
                           s.at("loopStart") + u' ' + s.at("loopEnd"),
                       QStringLiteral("stopped by ") + silencedBy,
                       QStringLiteral("silenced ") + (silencedBy == QLatin1String("-") ? QStringLiteral("-") : silencing),
                       QStringLiteral("stops ") + (chokes.isEmpty() ? QStringLiteral("-") : chokes.join(u',')),
                       QStringLiteral("envelope ") + s.at("attack") + u' ' + s.at("decay") + u' ' + s.at("sustain") +
                           u' ' + s.at("release"),
                       QStringLiteral("curves ") + s.at("attackCurve", "-100") + u' ' + s.at("decayCurve", "100") +
                           u' ' + s.at("releaseCurve", "100")}
        .join(u' ');
}

// How a region that a region's start stops is silenced: fast (sfizz's
// default, and a word it does not know), through its release, or over the
// off_time (0.006 s by default); a time of 0 or less at once. "-" where
// none stops it.
QString silenced(const Opcodes& r, bool stopped)
{
    if (!stopped)
        return QStringLiteral("-");
    const QString mode = r.value(QStringLiteral("off_mode"));
    if (mode == QLatin1String("normal"))
        return mode;
    const double seconds = sfzeffective::playedDecimal(r, "off_time", 0.006);
    return mode == QLatin1String("time") && seconds > 0 ? QStringLiteral("time ") + number(seconds)
                                                         : QStringLiteral("fast");
}

// What the model says a region plays, in the same words: its level with
// the stages' volumes added, its controller ranges and the controllers that
// start it, velocity tracking, trigger, the release's decay (of a release
// trigger alone), sample and loop points, what stops it (off_by) and the
// number whose start stops others (where a region's off_by names it), its
// envelope and the stages' curves: players raise the attack in a straight
// line and let decay and release fall by a rate each step.
QString modelPlays(const Opcodes& r, const QSet<qint64>& stopping, const QSet<qint64>& numbers)
{
    using namespace sfzeffective;
    QStringList on;
    static const QRegularExpression trigger(QStringLiteral("^on_(lo|hi)cc(\\d+)$"));
    QMap<int, QStringList> onRanges;
    for (auto i = r.cbegin(); i != r.cend(); ++i)
        if (const QRegularExpressionMatch m = trigger.match(i.key()); m.hasMatch()) {
            QStringList& range = onRanges[m.captured(2).toInt()];
            if (range.isEmpty())
                range = {QStringLiteral("0"), QStringLiteral("127")};
            range[m.captured(1) == QLatin1String("lo") ? 0 : 1] = number(playedDecimal(r, qPrintable(i.key()), 0));
        }
    for (auto i = onRanges.cbegin(); i != onRanges.cend(); ++i)
        on << QStringLiteral("on%1 %2").arg(i.key()).arg(i.value().join(u'-'));
    const QString trig = r.value(QStringLiteral("trigger"), QStringLiteral("attack"));
    const bool release = trig == QLatin1String("release") || trig == QLatin1String("release_key");
    const qint64 group = playedWhole(r, "group").value_or(0);
    const auto offBy = playedWhole(r, "off_by");
    const auto point = [&r](const char* name, const char* fallback) {
        return r.value(QLatin1String(name), QLatin1String(fallback));
    };
    const auto stage = [&r](const char* name, double fallback, double scale = 1) {
        return number(std::max(0.0, playedDecimal(r, name, fallback)) / scale);
    };
    return QStringList{QFileInfo(r.value(QStringLiteral("sample"))).fileName(),
                       QStringLiteral("vol ") + number(playedVolume(r)),
                       QStringLiteral("[") + controllerRanges(r) + u']',
                       QStringLiteral("[") + on.join(u' ') + u']',
                       QStringLiteral("veltrack ") + number(playedDecimal(r, "amp_veltrack", 100)),
                       QStringLiteral("trigger ") + (trig == QLatin1String("release_key") ? QStringLiteral("release") : trig),
                       QStringLiteral("rt_decay ") +
                           number(release ? std::max(playedDecimal(r, "rt_decay", 0), 0.0) : 0.0),
                       QStringLiteral("points ") + point("offset", "0") + u' ' + point("end", "-") + u' ' +
                           point("loop_start", "-") + u' ' + point("loop_end", "-"),
                       QStringLiteral("stopped by ") + (offBy ? QString::number(*offBy) : QStringLiteral("-")),
                       QStringLiteral("silenced ") + silenced(r, offBy && numbers.contains(*offBy)),
                       QStringLiteral("stops ") + (stopping.contains(group) ? QString::number(group) : QStringLiteral("-")),
                       QStringLiteral("envelope ") + stage("ampeg_attack", 0) + u' ' + stage("ampeg_decay", 0) + u' ' +
                           number(std::clamp(playedDecimal(r, "ampeg_sustain", 100), 0.0, 100.0) / 100) + u' ' +
                           stage("ampeg_release", 0.001),
                       QStringLiteral("curves 0 100 100")}
        .join(u' ');
}

// Every region a note plays, as the model says it plays.
QStringList modelRegions(const QString& sfz)
{
    const std::vector<Opcodes> regions = sfzeffective::effectiveRegions(sfz);
    QSet<qint64> stopping, numbers;
    for (const Opcodes& r : regions) {
        if (const auto by = sfzeffective::playedWhole(r, "off_by"))
            stopping.insert(*by);
        if (!r.contains(QStringLiteral("(notes)")))
            numbers.insert(sfzeffective::playedWhole(r, "group").value_or(0));
    }
    QStringList out;
    for (const Opcodes& r : regions)
        if (!r.contains(QStringLiteral("(notes)")))
            out << modelPlays(r, stopping, numbers);
    return out;
}

// The voice limits of a preset, as the model words them: each tag with a
// polyphony counts the samples that carry it (theirs or their group's).
QStringList presetVoiceLimits(const QString& xml)
{
    QMap<QString, qint64> polyphony;
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("tag"))
            polyphony[r.attributes().value(QStringLiteral("name")).toString()] =
                r.attributes().value(QStringLiteral("polyphony")).toLongLong();
    QMap<QString, std::vector<int>> counted;
    const std::vector<PresetSample> samples = presetSamples(xml);
    for (size_t i = 0; i < samples.size(); ++i) {
        QSet<QString> tags;
        for (const QXmlStreamAttributes* level : {&samples[i].group, &samples[i].sample})
            for (const QString& tag : level->value(QStringLiteral("tags")).toString().split(u',', Qt::SkipEmptyParts))
                tags.insert(tag);
        for (const QString& tag : tags)
            if (polyphony.value(tag) > 0)
                counted[tag].push_back(static_cast<int>(i));
    }
    std::vector<std::pair<qint64, std::vector<int>>> limits;
    for (auto i = counted.cbegin(); i != counted.cend(); ++i)
        limits.push_back({polyphony.value(i.key()), i.value()});
    return sfzeffective::bindingLimits(limits);
}

} // namespace

TEST(DspresetAsPlayed, EachSampleReadsBackAsThePlayerModelPlaysIt)
{
    const char* const cases[] = {
        // A pedal's up and down layers, each on its own range.
        "<group> locc64=0 hicc64=63\n<region> sample=up.wav\n<group> locc64=64 hicc64=127\n<region> sample=down.wav",
        "<group> locc1=10\n<region> sample=a.wav",
        // Ranges of the region's own, and more than one a group.
        "<group>\n<region> sample=a.wav locc1=64 hicc1=127",
        "<master> locc1=0 hicc1=63\n<group> locc64=64\n<region> sample=a.wav\n"
        "<region> sample=b.wav locc64=0 hicc64=63 hicc1=100",
        // The stages' volumes add to the region's.
        "<global> global_volume=-3\n<master> master_volume=-4\n<group> group_volume=-6\n"
        "<region> sample=a.wav volume=-1",
        "<group> group_volume=-6 volume=-2\n<region> sample=a.wav\n<region> sample=b.wav group_volume=1",
        // A region under an end at or before its start plays nothing,
        // unless it states an end of its own.
        "<group> end=-1\n<region> sample=a.wav\n<region> sample=b.wav end=1000",
        "<master> end=0\n<group>\n<region> sample=a.wav\n<master>\n<group>\n<region> sample=b.wav",
        "<group> end=100\n<region> sample=a.wav offset=200\n<region> sample=b.wav offset=50",
        "<master> offset=400\n<group>\n<region> sample=a.wav end=300\n<region> sample=b.wav end=300 offset=0",
        "<global> end=200 offset=200\n<group>\n<region> sample=a.wav\n<region> sample=b.wav end=900",
        "<region> sample=a.wav offset=300 end=200\n<region> sample=b.wav offset=100 end=200",
        // Velocity tracking, by group.
        "<group> amp_veltrack=50\n<region> sample=a.wav\n<group>\n<region> sample=b.wav",
        "<global> amp_veltrack=0\n<group>\n<region> sample=a.wav\n<region> sample=b.wav amp_veltrack=0",
        // A group's sample and loop points hold for its regions that state none.
        "<group> offset=100 end=5000 loop_start=200 loop_end=4000\n<region> sample=a.wav\n"
        "<region> sample=b.wav offset=10 end=900 loop_start=20 loop_end=800",
        "<global> offset=7\n<group>\n<region> sample=a.wav",
        // A choke: the open hi-hat stopped by the closed one, and a self-choke.
        "<group> group=1 off_by=2\n<region> sample=open.wav\n<group> group=2\n<region> sample=closed.wav",
        "<group> group=3 off_by=3\n<region> sample=h1.wav\n<region> sample=h2.wav\n<group>\n<region> sample=x.wav",
        "<master> off_by=5\n<group>\n<region> sample=a.wav\n<region> sample=b.wav group=5",
        // An off_time sets the silencing to time: the later of it and off_mode decides, at any level.
        "<group> group=5 off_by=6 off_time=0.1\n<region> sample=a.wav\n<group> group=6\n<region> sample=b.wav",
        "<group> group=5 off_by=6 off_mode=fast off_time=0.3\n<region> sample=a.wav\n<group> group=6\n"
        "<region> sample=b.wav",
        "<group> group=5 off_by=6 off_mode=normal\n<region> sample=a.wav off_time=0.2\n<group> group=6\n"
        "<region> sample=b.wav",
        "<global> off_time=0.4\n<group> group=5 off_by=6 off_mode=normal\n<region> sample=a.wav\n"
        "<region> sample=c.wav off_mode=time\n<group> group=6\n<region> sample=b.wav",
        "<master> off_mode=time off_time=0.2\n<group> group=5 off_by=6 off_mode=fast\n<region> sample=a.wav\n"
        "<region> sample=c.wav off_time=0\n<group> group=6\n<region> sample=b.wav",
        // Controllers that start a region.
        "<group> on_locc64=64 on_hicc64=127\n<region> sample=pedal.wav\n<region> sample=b.wav on_hicc64=100",
        "<region> sample=a.wav on_locc1=1",
        // Triggers, with the release's decay.
        "<group> trigger=release rt_decay=6\n<region> sample=rel.wav\n<region> sample=b.wav trigger=attack",
        "<group>\n<region> sample=a.wav trigger=release\n<region> sample=b.wav rt_decay=6",
        "<master> rt_decay=3\n<group> trigger=release\n<region> sample=a.wav rt_decay=300",
        "<global> trigger=release\n<group>\n<region> sample=a.wav",
        "<master> trigger=first\n<group>\n<region> sample=a.wav\n<master> trigger=legato\n<group>\n"
        "<region> sample=b.wav trigger=attack",
        // Envelopes, drawn straight.
        "<region> sample=a.wav ampeg_attack=0.5 ampeg_decay=1 ampeg_sustain=50 ampeg_release=2",
    };
    for (const char* sfz : cases) {
        SCOPED_TRACE(sfz);
        const Exported e = exportOf(QString::fromUtf8(sfz));
        QStringList preset;
        for (const PresetSample& s : presetSamples(e.xml))
            preset << presetPlays(s);
        EXPECT_EQ(preset, modelRegions(QString::fromUtf8(sfz))) << e.xml.toStdString();
    }
}

// A polyphony group counts every region of its number, wherever it stands;
// a region's own polyphony its own voices.
TEST(DspresetAsPlayed, VoiceLimitsCountWhatThePlayerModelCounts)
{
    const char* const cases[] = {
        "<group> group=1 polyphony=2\n<region> sample=a.wav\n<group> group=1\n<region> sample=b.wav\n"
        "<group>\n<region> sample=c.wav",
        "<group> group=1 polyphony=2\n<region> sample=a.wav\n<group> group=2\n<region> sample=b.wav group=1\n"
        "<group> group=1 polyphony=3\n<region> sample=c.wav",
        "<group>\n<region> sample=a.wav polyphony=1\n<region> sample=b.wav",
        "<group> polyphony=4\n<region> sample=a.wav polyphony=1\n<region> sample=b.wav",
        "<master> polyphony=2\n<group>\n<region> sample=a.wav\n<group>\n<region> sample=b.wav",
        // A <global>'s number is its regions', not their header's: each header's limit stays its own.
        "<global> group=1\n<group> polyphony=2\n<region> sample=a.wav\n<region> sample=b.wav\n"
        "<group> polyphony=6\n<region> sample=c.wav",
        "<global> group=1\n<group> polyphony=2\n<region> sample=a.wav\n<region> sample=b.wav group=3\n"
        "<group> polyphony=6\n<region> sample=c.wav",
    };
    for (const char* sfz : cases) {
        SCOPED_TRACE(sfz);
        const Exported e = exportOf(QString::fromUtf8(sfz));
        EXPECT_EQ(presetVoiceLimits(e.xml), sfzeffective::voiceLimits(QString::fromUtf8(sfz))) << e.xml.toStdString();
    }
}

namespace {

// The player model's voice limits of a text, and the preset's, are these.
void expectVoiceLimits(const char* text, const QStringList& limits)
{
    SCOPED_TRACE(text);
    const QString sfz = QString::fromUtf8(text);
    EXPECT_EQ(sfzeffective::voiceLimits(sfz), limits) << "the player reads it so";
    const Exported e = exportOf(sfz);
    EXPECT_EQ(presetVoiceLimits(e.xml), limits) << e.xml.toStdString();
}

} // namespace

// A number and a polyphony on a region set that number's limit as a
// header's do, whichever levels give them: the last header or region
// holds, and the regions of the number share it.
TEST(DspresetAsPlayed, ARegionsNumberAndPolyphonySetTheNumbersLimit)
{
    const struct {
        const char* sfz;
        QStringList limits;
    } cases[] = {
        {"<region> sample=a.wav group=3 polyphony=3\n<region> sample=b.wav group=3 polyphony=3", {"3: 0 1"}},
        {"<group> group=4\n<region> sample=a.wav polyphony=2\n<region> sample=b.wav polyphony=2", {"2: 0 1"}},
        {"<master> group=2\n<group>\n<region> sample=a.wav polyphony=1\n<group>\n<region> sample=b.wav polyphony=1",
         {"1: 0 1"}},
        {"<global> polyphony=2\n<group>\n<region> sample=a.wav group=6\n<region> sample=b.wav group=6\n"
         "<global>\n<group>\n<region> sample=c.wav",
         {"2: 0 1"}},
        // The last holds; a region's own lower limit still counts its own.
        {"<group> group=1\n<region> sample=a.wav polyphony=2\n<region> sample=b.wav polyphony=5", {"2: 0", "5: 0 1"}},
        {"<group> group=1 polyphony=4\n<region> sample=a.wav\n<group>\n<region> sample=b.wav group=1 polyphony=2",
         {"2: 0 1"}},
        {"<region> sample=a.wav group=1 polyphony=2\n<group> group=1 polyphony=3\n<region> sample=b.wav",
         {"2: 0", "3: 0 1"}},
        // A limit of 0 sets the number's too: at every new note one of its
        // voices stops, as under a limit of 1.
        {"<group> group=5 polyphony=4\n<region> sample=a.wav\n<region> sample=b.wav polyphony=0", {"1: 0 1"}},
        {"<group> group=2 polyphony=0\n<region> sample=a.wav\n<region> sample=b.wav", {"1: 0 1"}},
        {"<group> group=3\n<region> sample=a.wav polyphony=0\n<region> sample=b.wav polyphony=2",
         {"1: 0", "2: 0 1"}},
    };
    for (const auto& c : cases)
        expectVoiceLimits(c.sfz, c.limits);
}

// A limit of 0 (or below, read as 0) stops a voice at every new note, as
// one of 1 does, wherever it stands: a group's of no number counts its
// regions together, a region's its own, a <master>'s or <global>'s those
// of its groups.
TEST(DspresetAsPlayed, AVoiceLimitOfNoneStopsAVoiceAtEveryNote)
{
    const struct {
        const char* sfz;
        QStringList limits;
    } cases[] = {
        {"<group> polyphony=0\n<region> sample=a.wav\n<region> sample=b.wav\n<group>\n<region> sample=c.wav",
         {"1: 0 1"}},
        {"<group> polyphony=-3\n<region> sample=a.wav\n<region> sample=b.wav", {"1: 0 1"}},
        {"<region> sample=a.wav polyphony=0\n<region> sample=b.wav", {"1: 0"}},
        {"<group> polyphony=4\n<region> sample=a.wav polyphony=0\n<region> sample=b.wav", {"1: 0", "4: 0 1"}},
        // A region keeps its header's limit of 0 where a later header sets its number's.
        {"<group> group=1 polyphony=0\n<region> sample=a.wav\n<group> group=1 polyphony=6\n<region> sample=b.wav",
         {"1: 0", "6: 0 1"}},
        // A <master>'s or <global>'s counts the regions of all its groups together.
        {"<master> polyphony=0\n<group>\n<region> sample=a.wav\n<group>\n<region> sample=b.wav", {"1: 0 1"}},
        {"<global> polyphony=-1\n<group>\n<region> sample=a.wav\n<group>\n<region> sample=b.wav\n<global>\n"
         "<group>\n<region> sample=c.wav",
         {"1: 0 1"}},
    };
    for (const auto& c : cases)
        expectVoiceLimits(c.sfz, c.limits);
}

// What plays otherwise in the preset is named, each with its count: what
// the preset holds once a group, what it has no place for, and a value the
// open showed otherwise than players play it.
TEST(DspresetAsPlayed, WhatPlaysOtherwiseIsNamedWithItsCount)
{
    const struct {
        const char* sfz;
        const char* named;
        const char* unnamed = nullptr;
    } cases[] = {
        {"<group>\n<region> sample=a.wav\n<region> sample=b.wav amp_veltrack=20",
         "velocity tracking the preset does not hold (one of 0 to 100 % a group): 1 zone(s):\n"
         "  zone 1 (b.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): amp_veltrack=20 (exported as 100)"},
        {"<region> sample=a.wav amp_veltrack=-50", "amp_veltrack=-50 (exported as 0)"},
        {"<group>\n<region> sample=a.wav\n<region> sample=b.wav amp_veltrack=50",
         "velocity an SFZ player squares where no amp_velcurve_N gives a curve (at amp_veltrack=100 half velocity "
         "about 12 dB below full), which the preset tracks in a straight line (about 6 dB) and so plays soft notes "
         "louder: 2 zone(s):\n"
         "  zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): amp_veltrack=100, half velocity 12 dB below "
         "full (in the preset 6 dB)\n"
         "  zone 1 (b.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): amp_veltrack=50, half velocity 4.1 dB below "
         "full (in the preset 6 dB)"},
        // Where the preset tracks no velocity, or players invert it, there is
        // no curve to name.
        {"<group>\n<region> sample=a.wav amp_veltrack=0\n<region> sample=b.wav", "amp_veltrack=100 (exported as 0)",
         "soft notes louder"},
        {"<group>\n<region> sample=a.wav\n<region> sample=b.wav amp_veltrack=-50", "amp_veltrack=-50 (exported as 100)",
         "amp_veltrack=-50,"},
        {"<group> cutoff=500 fil_type=hpf_2p\n<region> sample=a.wav\n<region> sample=b.wav",
         "cutoff (the preset has no place for it): 2 zone(s):\n"
         "  zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): cutoff=500\n"
         "  zone 1 (b.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): cutoff=500\n"
         "fil_type (the preset has no place for it): 2 zone(s):"},
        {"<global> amp_velcurve_64=0.2\n<group>\n<region> sample=a.wav", "amp_velcurve_64=0.2"},
        {"<region> sample=a.wav volume_oncc7=6 offset_random=100 note_polyphony=1 width=50 output=1",
         "volume_oncc7 (the preset has no place for it): 1 zone(s):"},
        {"<region> sample=a.wav trigger=release_key", "trigger=release_key (exported as release)"},
        {"<group> end=-1\n<region> sample=a.wav\n<region> sample=b.wav",
         "2 zone(s) that no note plays were left out of the DecentSampler preset."},
        {"<group> end=100\n<region> sample=a.wav offset=200\n<region> sample=b.wav offset=50\n"
         "<master> offset=400\n<group>\n<region> sample=c.wav end=300",
         "2 zone(s) that no note plays were left out of the DecentSampler preset."},
        // A value of more than one word is named whole, as the zone's text holds it.
        {"<region> sample=a.wav fil_type=lpf 2p cutoff=500",
         "fil_type (the preset has no place for it): 1 zone(s):\n"
         "  zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): fil_type=lpf 2p\n"},
        // Crossed keys are among the reasons no note plays a zone.
        {"<region> sample=a.wav lokey=90 hikey=85\n<region> sample=b.wav",
         "1 zone(s) that no note plays were left out of the DecentSampler preset.\nTheir SFZ text leaves them to no "
         "key (such as key=-1, for a sound a controller starts), crosses their keys (a low key above the high key, "
         "such as lokey=90 hikey=85) or ends"},
        {"<region> sample=a.wav lovel=130",
         "1 value(s) that an SFZ player plays otherwise than the editor shows them play as shown in the "
         "DecentSampler preset.\nThe open named them so; the preset plays the values shown:\nzone 0 (a.wav): "
         "lovel=130 is above every value: players never play it; shown and saved as 127, which plays at 127"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        const Exported e = exportOf(QString::fromUtf8(c.sfz));
        EXPECT_TRUE(e.messages.contains(QString::fromUtf8(c.named))) << e.messages.toStdString();
        if (c.unnamed) {
            EXPECT_FALSE(e.messages.contains(QString::fromUtf8(c.unnamed))) << e.messages.toStdString();
        }
    }
}

namespace {

// A choke group that silences itself stops the group's other notes in both,
// but players spare the same note played again, which the preset stops:
// named with its count, wherever the number and the off_by stand.
TEST(DspresetAsPlayed, AChokeGroupThatSilencesItselfIsNamed)
{
    const QString kind = QStringLiteral("choke groups that silence themselves, on the same note played again too "
                                        "(players let that one ring): ");
    const struct {
        const char* sfz;
        const char* named; // none: not named
    } cases[] = {
        {"<group> group=1 off_by=1\n<region> sample=a.wav\n<region> sample=b.wav\n<group>\n<region> sample=c.wav",
         "2 zone(s):\n  zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): group=1 off_by=1"},
        {"<master> off_by=5\n<group>\n<region> sample=a.wav\n<region> sample=b.wav group=5",
         "1 zone(s):\n  zone 1 (b.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): group=5 off_by=5"},
        {"<global> group=2\n<group>\n<region> sample=a.wav off_by=2", "1 zone(s):"},
        {"<region> sample=a.wav group=7 off_by=7", "1 zone(s):"},
        {"<group> group=1 off_by=2\n<region> sample=open.wav\n<group> group=2\n<region> sample=closed.wav", nullptr},
        {"<group> off_by=3\n<region> sample=a.wav group=4", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        const Exported e = exportOf(QString::fromUtf8(c.sfz));
        if (c.named)
            EXPECT_TRUE(e.messages.contains(kind + QString::fromUtf8(c.named))) << e.messages.toStdString();
        else
            EXPECT_FALSE(e.messages.contains(QStringLiteral("silence themselves"))) << e.messages.toStdString();
        // The preset stops the group's other notes as players do.
        EXPECT_TRUE(e.xml.contains(QStringLiteral("silencedByTags"))) << e.xml.toStdString();
    }
}

// A value of each opcode the reader knows that plays otherwise than its
// default, as an item (a numbered opcode with its number).
const QMap<QString, QString>& valueOf()
{
    static const QMap<QString, QString> values{
        {"key", "key=61"}, {"lokey", "lokey=61"}, {"hikey", "hikey=61"}, {"pitch_keycenter", "pitch_keycenter=61"},
        {"sample", "sample=b.wav"}, {"lovel", "lovel=63.5"}, {"hivel", "hivel=31.75"}, {"volume", "volume=-6"},
        {"gain", "gain=-6"}, {"pan", "pan=50"}, {"tune", "tune=50"}, {"pitch", "pitch=50"},
        {"transpose", "transpose=2"}, {"offset", "offset=100"}, {"end", "end=1000"}, {"loop_start", "loop_start=100"},
        {"loopstart", "loopstart=100"}, {"loop_end", "loop_end=900"}, {"loopend", "loopend=900"},
        {"loop_mode", "loop_mode=one_shot"}, {"loopmode", "loopmode=one_shot"},
        {"pitch_keytrack", "pitch_keytrack=50"}, {"trigger", "trigger=first"}, {"polyphony", "polyphony=3"},
        {"lorand", "lorand=0.5"}, {"hirand", "hirand=0.25"}, {"name", "name=x"}, {"sw_last", "sw_last=41"},
        {"octave_offset", "octave_offset=1"}, {"note_offset", "note_offset=1"}, {"sw_default", "sw_default=40"},
        {"sw_lokey", "sw_lokey=30"}, {"sw_hikey", "sw_hikey=50"}, {"sw_up", "sw_up=42"}, {"sw_down", "sw_down=42"},
        {"sw_previous", "sw_previous=42"}, {"sw_lolast", "sw_lolast=42"}, {"sw_hilast", "sw_hilast=42"},
        {"xfin_lokey", "xfin_lokey=10"}, {"xfin_hikey", "xfin_hikey=20"}, {"xfout_lokey", "xfout_lokey=100"},
        {"xfout_hikey", "xfout_hikey=110"}, {"xfin_lovel", "xfin_lovel=10"}, {"xfin_hivel", "xfin_hivel=20"},
        {"xfout_lovel", "xfout_lovel=100"}, {"xfout_hivel", "xfout_hivel=110"}, {"seq_length", "seq_length=2"},
        {"seq_position", "seq_position=2"}, {"ampeg_attack", "ampeg_attack=0.5"}, {"ampeg_decay", "ampeg_decay=1"},
        {"ampeg_sustain", "ampeg_sustain=50"}, {"ampeg_release", "ampeg_release=2"}, {"locc&", "locc64=64"},
        {"hicc&", "hicc64=63"},
        // Kept as text.
        {"amp_veltrack", "amp_veltrack=50"}, {"group", "group=2"}, {"off_by", "off_by=3"},
        {"amp_velcurve_&", "amp_velcurve_64=0.2"}, {"cutoff_oncc&", "cutoff_oncc1=100"}, {"cutoff", "cutoff=500"},
        {"fil_type", "fil_type=hpf_2p"}, {"offset_random", "offset_random=100"}, {"rt_decay", "rt_decay=10"},
        {"note_polyphony", "note_polyphony=2"}, {"width", "width=50"}, {"output", "output=1"},
        {"on_locc&", "on_locc64=64"}, {"on_hicc&", "on_hicc64=100"}, {"global_volume", "global_volume=-3"},
        {"master_volume", "master_volume=-4"}, {"group_volume", "group_volume=-6"},
        {"region_label", "region_label=x"}, {"label_cc&", "label_cc7=Level"}, {"ampeg_hold", "ampeg_hold=1"},
        {"ampeg_attack_shape", "ampeg_attack_shape=2"}, {"ampeg_depth", "ampeg_depth=3"},
        {"lohdcc&", "lohdcc1=0.5"}, {"off_mode", "off_mode=normal"}, {"off_time", "off_time=0.5"},
        {"start_locc&", "start_locc1=64"},
        {"default_path", "default_path=sub/"},
    };
    return values;
}

// The names of the reader's table: each field's, its other name, and the
// numbered ones with their "&".
QStringList readerOpcodes()
{
    QStringList out;
    for (int f = 0; f < static_cast<int>(SfzOpField::Kept); ++f) {
        const SfzOpcodeEntry& e = sfzEntryOf(static_cast<SfzOpField>(f));
        for (const QStringView name : {e.name, e.otherName()})
            if (!name.isEmpty() && !out.contains(name.toString()))
                out << name.toString();
    }
    return out;
}

} // namespace

// Each opcode the reader knows, of its table or kept as text, at each
// header level a region plays it from: the preset changes for it, or the
// export names it, but for those that change nothing a player hears.
TEST(DspresetAsPlayed, EveryOpcodeTheReaderKnowsIsWrittenOrNamedAtEachLevel)
{
    QStringList opcodes = readerOpcodes();
    for (const QString& name : opcodes)
        ASSERT_TRUE(valueOf().contains(name)) << "no value to try for " << name.toStdString();
    for (const QString& name : valueOf().keys())
        if (!opcodes.contains(name))
            opcodes << name;
    // A keyswitched group first, that sw_default may start on, with a choke
    // the others' group may stop and a zone of number 2; the region under
    // test takes its sample, its release trigger (that its decay may play)
    // and a choke by number 2 silencing over a time (that off_mode and
    // off_time may change it) from <global>, that each level may give others.
    const QString base = QStringLiteral("<group> sw_last=40\n<region> sample=k.wav off_by=2\n"
                                        "<region> sample=s.wav group=2\n"
                                        "<global> sample=a.wav trigger=release off_by=2 off_mode=time%1\n"
                                        "<master>%2\n<group>%3\n<region>%4\n");
    const Exported plain = exportOf(base.arg(QString(), QString(), QString(), QString()));
    for (const QString& name : opcodes) {
        const QString item = u' ' + valueOf().value(name);
        const QString itemName = item.mid(1, item.indexOf(u'=') - 1);
        const DspresetOpcodeRow* row = dspresetOpcodeRow(itemName);
        const bool silent = row && row->how == DspresetCarry::Silent;
        for (int level = 0; level < 4; ++level) {
            QStringList at(4);
            at[level] = item;
            const QString sfz = base.arg(at[0], at[1], at[2], at[3]);
            SCOPED_TRACE(sfz.toStdString());
            const Exported e = exportOf(sfz);
            const bool written = e.xml != plain.xml;
            const bool named = e.messages.contains(itemName + u'=') && e.messages != plain.messages;
            if (silent)
                EXPECT_FALSE(written || named) << e.xml.toStdString() << e.messages.toStdString();
            else
                EXPECT_TRUE(written || named) << "neither written nor named";
            // Where the row says how: written by its attribute, named by its kind.
            const QLatin1String as(row ? row->as : "");
            if (row && row->how == DspresetCarry::Written && !named) {
                const QStringList before = plain.xml.split(QStringLiteral("\r\n"));
                const QStringList after = e.xml.split(QStringLiteral("\r\n"));
                QStringList changed;
                for (const auto& [one, other] : {std::pair{&after, &before}, std::pair{&before, &after}})
                    for (const QString& line : *one)
                        if (!other->contains(line))
                            changed << line;
                EXPECT_TRUE(changed.join(u'\n').contains(as)) << "written as " << row->as << ":\n"
                                                              << changed.join(u'\n').toStdString();
            }
            if (row && row->how == DspresetCarry::Named) {
                EXPECT_TRUE(e.messages.contains(as)) << "named as " << row->as << ":\n" << e.messages.toStdString();
            }
        }
    }
}

// What each level gives a zone beyond the preset's reach is named with its
// count, what it has a place for written, and what changes nothing in
// players goes without a word: velocity's curve and tracking past 100 %,
// the release's decay, the player's own controllers from 128 up, and how a
// choke silences.
TEST(DspresetAsPlayed, ValuesBeyondThePresetAreNamedAndSilencingWrittenAtEachLevel)
{
    const struct {
        const char* item;
        std::vector<const char*> named, unnamed, written, unwritten;
    } cases[] = {
        // Players square the velocity, the preset tracks it straight.
        {"", {"soft notes louder: 1 zone(s):\n", "amp_veltrack=100, half velocity 12 dB below full (in the preset 6 dB)"},
         {}, {}, {}},
        {"amp_veltrack=50", {"amp_veltrack=50, half velocity 4.1 dB below full (in the preset 2.5 dB)"}, {},
         {"ampVelTrack=\"0.5\""}, {}},
        {"amp_veltrack=0", {}, {"soft notes louder"}, {"ampVelTrack=\"0\""}, {}},
        {"amp_veltrack=150",
         {"amp_veltrack=150 (exported as 100)", "amp_veltrack=150, half velocity 18.1 dB below full (in the preset 6 dB)"},
         {}, {}, {"ampVelTrack"}},
        {"amp_veltrack=-150", {"amp_veltrack=-150 (exported as 0)"}, {"soft notes louder"}, {}, {}},
        // A curve of its points players draw as given; a point past 127 they pass over.
        {"amp_velcurve_127=1", {"amp_velcurve_127 (the preset has no place for it)"}, {"soft notes louder"}, {}, {}},
        {"amp_veltrack=50 amp_velcurve_64=0.3", {"amp_velcurve_64 ("}, {"soft notes louder"}, {}, {}},
        {"amp_velcurve_128=1", {"amp_velcurve_128 (the preset has no place for it)", "amp_veltrack=100, half velocity"},
         {}, {}, {}},
        {"trigger=release rt_decay=300", {}, {"rt_decay"}, {"releaseTriggerDecay=\"300dB\""}, {}},
        {"locc130=64", {"controllers from 128 up", ": 1 zone(s)", "locc130=64 hicc130=127 (left out)"}, {},
         {}, {"CC130"}},
        {"on_locc131=1", {"on_locc131=1 on_hicc131=127 (left out)"}, {}, {}, {"CC131"}},
        {"locc133=0 hicc133=127", {}, {"controllers from 128 up"}, {}, {"CC133"}},
        // Pitch bend and the bipolar random number run from -1 to 1: 0 to 127 is their upper half.
        {"locc128=0 hicc128=127", {"locc128=0 hicc128=127 (left out)"}, {}, {}, {"CC128"}},
        {"hicc136=127", {"locc136=0 hicc136=127 (left out)"}, {}, {}, {"CC136"}},

        {"locc127=5", {}, {"controllers from 128 up"}, {"CC127=\"5\""}, {}},
        {"off_by=2 off_mode=normal", {}, {"off_mode"}, {"silencingMode=\"normal\""}, {"silencingDecay"}},
        {"off_by=2 off_mode=time off_time=0.25", {}, {"off_mode", "off_time"}, {"silencingDecay=\"0.25\""},
         {"silencingMode"}},
        {"off_by=2 off_mode=time", {}, {}, {"silencingDecay=\"0.006\""}, {}},
        // An off_time after the off_mode sets the silencing to time, where
        // liquidsfz keeps the off_mode: named.
        {"off_by=2 off_mode=fast off_time=1", {"liquidsfz", ": off_time=1 (in liquidsfz fast)"}, {},
         {"silencingDecay=\"1\""}, {"silencingMode"}},
        {"off_by=2 off_time=1", {": off_time=1 (in liquidsfz fast)"}, {}, {"silencingDecay=\"1\""}, {}},
        {"off_by=2 off_mode=normal off_time=0.5", {": off_time=0.5 (in liquidsfz through its release)"}, {},
         {"silencingDecay=\"0.5\""}, {"silencingMode"}},
        {"off_by=2 off_time=0.3 off_mode=fast", {}, {"liquidsfz"}, {}, {"silencing"}},
        {"off_by=2 off_time=0.3 off_mode=normal", {}, {"liquidsfz"}, {"silencingMode=\"normal\""},
         {"silencingDecay"}},
        // No zone of number 9 silences it, and without off_by none does.
        {"off_by=9 off_mode=normal", {}, {"off_mode"}, {}, {"silencing"}},
        {"off_by=9 off_time=1", {}, {"liquidsfz"}, {}, {"silencing"}},
        {"off_mode=time off_time=1", {}, {"off_mode", "off_time"}, {}, {"silencing"}},
    };
    // A zone of number 2 first, untracked and under no level of the rest.
    const QString base = QStringLiteral("<group> group=2 amp_veltrack=0\n<region> sample=b.wav\n"
                                        "<global>%1\n<master>%2\n<group>%3\n<region> sample=a.wav%4\n");
    for (const auto& c : cases) {
        for (int level = 0; level < 4; ++level) {
            QStringList at(4);
            at[level] = u' ' + QString::fromUtf8(c.item);
            const QString sfz = base.arg(at[0], at[1], at[2], at[3]);
            SCOPED_TRACE(sfz.toStdString());
            const Exported e = exportOf(sfz);
            // The zone under test and its group, behind <groups> and the first group.
            const QString own = e.xml.split(QStringLiteral("<group")).value(3);
            ASSERT_TRUE(own.contains(QLatin1String("a.wav"))) << e.xml.toStdString();
            for (const char* text : c.named)
                EXPECT_TRUE(e.messages.contains(QString::fromUtf8(text))) << text << '\n' << e.messages.toStdString();
            for (const char* text : c.unnamed)
                EXPECT_FALSE(e.messages.contains(QString::fromUtf8(text))) << text << '\n' << e.messages.toStdString();
            for (const char* text : c.written)
                EXPECT_TRUE(own.contains(QString::fromUtf8(text))) << text << '\n' << e.xml.toStdString();
            for (const char* text : c.unwritten)
                EXPECT_FALSE(own.contains(QString::fromUtf8(text))) << text << '\n' << e.xml.toStdString();
        }
    }
}

// A range of one of players' own controllers goes without a word only where
// it holds every value the controller takes, in units of 1/127: pitch bend
// from -127, the distance from the last key from -127 keys.
TEST(DspresetAsPlayed, APlayersOwnControllerRangeOfEveryValueGoesWithoutAWord)
{
    const struct {
        const char* items;
        const char* named; // none: not named
    } cases[] = {
        {"locc128=-127 hicc128=127", nullptr},
        {"locc136=-200 hicc136=300", nullptr},
        {"locc128=-126", "locc128=-126 hicc128=127 (left out)"},
        {"locc140=-127 hicc140=127", "locc140=-127 hicc140=127 (left out)"},
        {"locc140=-16129 hicc140=16129", nullptr},
        {"locc141=0 hicc141=127", "locc141=0 hicc141=127 (left out)"},
        {"locc135=0 hicc135=127", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        const Exported e = exportOf(QStringLiteral("<region> sample=a.wav ") + QString::fromUtf8(c.items));
        if (c.named)
            EXPECT_TRUE(e.messages.contains(QString::fromUtf8(c.named))) << e.messages.toStdString();
        else
            EXPECT_FALSE(e.messages.contains(QStringLiteral("controllers from 128 up"))) << e.messages.toStdString();
    }
}

// sfizz passes over the keyswitch range and plays its keys, as the preset
// does; players that keep them for keyswitches alone differ only on a zone
// whose keys lie in it, which alone is named.
TEST(DspresetAsPlayed, TheKeyswitchRangeIsNamedWhereAZonesKeysLieInIt)
{
    const QString kind = QString::fromLatin1(kDspresetSwitchRange);
    const struct {
        const char* sfz;
        const char* named; // none: the range is not named
    } cases[] = {
        {"<global> sw_lokey=24 sw_hikey=35\n<group> sw_last=24\n<region> sample=a.wav lokey=36 hikey=60\n"
         "<group> sw_last=25\n<region> sample=b.wav lokey=36 hikey=60",
         nullptr},
        {"<group> sw_lokey=c1 sw_hikey=35 sw_last=24\n<region> sample=a.wav lokey=36 hikey=60", nullptr},
        {"<group> sw_lokey=24 sw_hikey=40 sw_last=24\n<region> sample=a.wav lokey=36 hikey=60\n"
         "<region> sample=b.wav lokey=41 hikey=60",
         ": 1 zone(s):\n  zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): sw_lokey=24 sw_hikey=40 (its "
         "keys 36 to 60)\n"},
        {"<group> sw_last=24\n<region> sample=a.wav sw_hikey=40 lokey=36 hikey=60",
         ": 1 zone(s):\n  zone 0 (a.wav) in group 1 (Group 1 LoVel: 0 HiVel: 127): sw_hikey=40 (its keys 36 to 60)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfz);
        const Exported e = exportOf(QString::fromUtf8(c.sfz));
        EXPECT_FALSE(e.messages.contains(QStringLiteral("sw_lokey (")) || e.messages.contains(QStringLiteral("sw_hikey (")))
            << e.messages.toStdString();
        if (c.named)
            EXPECT_TRUE(e.messages.contains(kind + QString::fromUtf8(c.named))) << e.messages.toStdString();
        else
            EXPECT_FALSE(e.messages.contains(kind)) << e.messages.toStdString();
    }
}

// Of an opcode repeated at one level the last item holds, read from the
// zone's text and its group's (which holds <master>'s and <global>'s) alike:
// the open at each level, and texts that hold both items.
TEST(DspresetAsPlayed, TheLastOfRepeatedItemsHoldsAtEachLevel)
{
    const struct {
        const char* items;
        const char* written;
    } cases[] = {
        {"off_by=7 off_by=2", "silencedByTags=\"sfz_group2\""},
        {"amp_veltrack=20 amp_veltrack=50", "ampVelTrack=\"0.5\""},
        {"trigger=release rt_decay=1 rt_decay=6", "releaseTriggerDecay=\"6dB\""},
    };
    // A zone of number 2 first, under no level of the rest.
    const QString base = QStringLiteral("<group> group=2\n<region> sample=b.wav\n"
                                        "<global>%1\n<master>%2\n<group>%3\n<region> sample=a.wav%4\n");
    for (const auto& c : cases) {
        for (int level = 0; level < 4; ++level) {
            QStringList at(4);
            at[level] = u' ' + QString::fromUtf8(c.items);
            const QString sfz = base.arg(at[0], at[1], at[2], at[3]);
            SCOPED_TRACE(sfz.toStdString());
            const QString own = exportOf(sfz).xml.split(QStringLiteral("<group")).value(3);
            EXPECT_TRUE(own.contains(QString::fromUtf8(c.written))) << own.toStdString();
        }
        // Both items in the texts themselves, as an edit of the extra text leaves them.
        for (const bool inZone : {true, false}) {
            SCOPED_TRACE(std::string(c.items) + (inZone ? " in the zone's text" : " in the group's text"));
            ScriptedHost host;
            Instrument in{&host};
            mp_Groups two = Instrument::defaultGroup();
            two.ExtendedParameters = QStringLiteral("group=2");
            mp_Groups g = Instrument::defaultGroup();
            for (const qint64 gi : {0, 1}) {
                mp_Zones z;
                z.Samplename = gi == 0 ? QStringLiteral("b.wav") : QStringLiteral("a.wav");
                z.GroupNumber = gi;
                z.VeloHigh = 127;
                z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
                if (gi == 1 && inZone)
                    z.ExtendedParameters = QString::fromUtf8(c.items);
                in.ZoneSamples.push_back(z);
            }
            if (!inZone)
                g.ExtendedParameters = QString::fromUtf8(c.items);
            in.mapGroups = {two, g};
            const QString own = SaveDSPRESETFile(in, Preferences{}, {}, -1).split(QStringLiteral("<group")).value(3);
            EXPECT_TRUE(own.contains(QString::fromUtf8(c.written))) << own.toStdString();
        }
    }
}
