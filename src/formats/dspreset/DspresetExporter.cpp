#include "formats/dspreset/DspresetExporter.h"

#include "formats/dspreset/DspresetPlayed.h"
#include "formats/dspreset/DspresetTags.h"
#include "formats/dspreset/DspresetUnheld.h"

#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "formats/sfz/SfzSamplePaths.h"
#include "formats/sfz/SfzWriterReadBack.h"
#include "model/FieldNumbers.h"
#include "model/ProductInfo.h"
#include "model/SavedFields.h"
#include "model/SfzWords.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace {

bool isSet(double v)
{
    return v != 0.0 && !std::isnan(v);
}

// One attribute: a blank, the name, "=" and the escaped value in quotes.
void attribute(QString& out, QStringView name, const QString& value)
{
    out += u' ';
    out += name;
    out += QStringView(u"=\"");
    out += xmlAttributeText(value);
    out += u'"';
}

void attribute(QString& out, QStringView name, qint64 value)
{
    attribute(out, name, QString::number(value));
}

// A comment may not hold "--".
QString commentText(QString s)
{
    while (s.contains(QLatin1String("--")))
        s.replace(QLatin1String("--"), QLatin1String("- -"));
    return s;
}

QString joinedPath(const QString& base, const QString& relative)
{
    if (base.isEmpty() || base.endsWith(u'/'))
        return base + relative;
    return base + u'/' + relative; // an offset path typed without its closing "/"
}

using F = SfzOpField;

// A group's keyswitch as players take it: its field, else an item of its
// text (where <master>'s and <global>'s stand).
qint64 groupKeyswitch(const mp_Groups& g)
{
    if (g.sw_last_notenr >= 0)
        return g.sw_last_notenr;
    const qint64 key = dspresetKeyItem(F::SwLast, dspresetLastItem(g.ExtendedParameters, sfzEntryOf(F::SwLast)));
    return key >= 0 ? key : -1;
}

// The key the instrument starts on: the sw_default of the last region
// that has one, as players take it; -1 for none.
qint64 startSwitchOf(const Instrument& in)
{
    const mp_Groups none;
    for (auto z = in.ZoneSamples.rbegin(); z != in.ZoneSamples.rend(); ++z) {
        const bool grouped = z->GroupNumber >= 0 && z->GroupNumber < static_cast<qint64>(in.mapGroups.size());
        const mp_Groups& g = grouped ? in.mapGroups[static_cast<size_t>(z->GroupNumber)] : none;
        if (const qint64 key =
                dspresetKeyItem(F::SwDefault, dspresetPlayedItem(*z, g, sfzEntryOf(F::SwDefault)).value);
            key != -1)
            return key;
    }
    return -1;
}

// When players sound a zone: on every note, on one turn of its round robin
// (each region counts the notes on its keys: seq_position of seq_length),
// on none of them (a position beyond the length), or when the note's random
// number falls in its range (lorand to hirand). The zone's own item wins
// over its group's.
struct Turns {
    qint64 position = 1, length = 1;
    double from = 0.0, to = 1.0;

    bool inTurn() const { return length > 1 || position != 1; }
    bool never() const { return position > length; }
    bool byChance() const { return from > 0.0 || to < 1.0; }
    QString roundRobin() const
    {
        return QStringLiteral("%1=%2 %3=%4")
            .arg(dspresetNameOf(F::SeqPosition))
            .arg(position)
            .arg(dspresetNameOf(F::SeqLength))
            .arg(length);
    }
    QString chance() const
    {
        return QStringLiteral("%1=%2 %3=%4")
            .arg(dspresetNameOf(F::Lorand), dspresetDecimalText(from), dspresetNameOf(F::Hirand),
                 dspresetDecimalText(to));
    }
};

Turns turnsOf(const mp_Zones& z, const mp_Groups& g)
{
    const auto number = [&](SfzOpField opcode) { return dspresetPlayedNumber(z, g, opcode); };
    // A group's random bound written in its field stands behind its text's.
    const auto bound = [&](SfzOpField opcode, const QString& field) {
        const SfzOpcodeEntry& entry = sfzEntryOf(opcode);
        const DspresetItem item = dspresetPlayedItem(z, g, entry);
        if (!item.own)
            if (const std::optional<double> b = sfzWrittenRandomBound(field))
                return *b;
        return dspresetItemNumber(entry, item.value, entry.byDefault);
    };
    Turns t;
    t.position = static_cast<qint64>(number(F::SeqPosition));
    t.length = static_cast<qint64>(number(F::SeqLength));
    t.from = bound(F::Lorand, g.lorand);
    t.to = bound(F::Hirand, g.hirand);
    return t;
}

// The preset's turn of each exported zone: a round robin as it stands, and
// random layers whose ranges split 0 to 1 in even parts as that many random
// positions. Each note draws one random number for all regions, so the
// split is taken over all zones exported; ranges that split it otherwise
// have no place in the preset.
struct PresetTurn {
    const char* mode = nullptr; // none: on every note
    qint64 length = 0, position = 0;
};

std::vector<PresetTurn> presetTurns(const std::vector<Turns>& turns, const std::vector<qint64>& zones,
                                    std::vector<qint64>& unheld)
{
    std::vector<PresetTurn> out(turns.size());
    std::vector<std::pair<double, double>> ranges;
    for (const qint64 zi : zones) {
        const Turns& t = turns[static_cast<size_t>(zi)];
        if (t.byChance() && !t.inTurn())
            ranges.emplace_back(t.from, t.to);
    }
    std::sort(ranges.begin(), ranges.end());
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    // Bounds written to two or three places (0.33, 0.67) count as even.
    const double tolerance = 0.01;
    const double parts = static_cast<double>(ranges.size());
    bool even = ranges.size() >= 2 && ranges.size() <= 100;
    for (size_t k = 0; even && k < ranges.size(); ++k)
        even = std::abs(ranges[k].first - static_cast<double>(k) / parts) <= tolerance &&
               std::abs(ranges[k].second - static_cast<double>(k + 1) / parts) <= tolerance &&
               (k == 0 || ranges[k].first == ranges[k - 1].second);
    for (const qint64 zi : zones) {
        const Turns& t = turns[static_cast<size_t>(zi)];
        PresetTurn& p = out[static_cast<size_t>(zi)];
        if (t.inTurn() && !t.byChance()) {
            p = {"round_robin", t.length, t.position};
        } else if (t.byChance() && !t.inTurn() && even) {
            const auto at = std::lower_bound(ranges.begin(), ranges.end(), std::make_pair(t.from, t.to));
            // Each draw is its own, as players draw; "random" would keep a layer from sounding twice in a row.
            p = {"true_random", static_cast<qint64>(ranges.size()), static_cast<qint64>(at - ranges.begin()) + 1};
        } else if (t.inTurn() || t.byChance()) {
            unheld.push_back(zi);
        }
    }
    return out;
}

// Zones named in a message by kind: each kind once, with its count and the
// first few zones, in the order the kinds were first met.
class NamedZones {
public:
    // zone() names the zone, asked only for the first few of a kind.
    template <class Zone>
    void add(const QString& kind, Zone zone)
    {
        auto it = std::find_if(m_kinds.begin(), m_kinds.end(), [&kind](const Kind& k) { return k.name == kind; });
        if (it == m_kinds.end())
            it = m_kinds.insert(m_kinds.end(), Kind{kind, {}, 0});
        if (it->first.size() < kShown)
            it->first << zone();
        ++it->count;
    }
    bool isEmpty() const { return m_kinds.empty(); }
    // Of a message of one kind.
    qint64 count() const { return m_kinds.empty() ? 0 : m_kinds.front().count; }
    QString text() const
    {
        QStringList lines;
        for (const Kind& k : m_kinds) {
            lines << QStringLiteral("%1: %2 zone(s)%3")
                         .arg(k.name)
                         .arg(k.count)
                         .arg(QLatin1String(k.count > kShown ? ", the first:" : ":"));
            for (const QString& z : k.first)
                lines << QStringLiteral("  ") + z;
            if (k.count > kShown)
                lines << QStringLiteral("  and %1 more").arg(k.count - kShown);
        }
        return lines.join(u'\n');
    }

private:
    static constexpr qsizetype kShown = 3;
    struct Kind {
        QString name;
        QStringList first;
        qint64 count;
    };
    std::vector<Kind> m_kinds;
};

// The stages of an envelope, those alone that differ from the level's
// above where there is one.
void envelopeAttributes(QString& out, const DspresetEnvelope& e, const DspresetEnvelope* above)
{
    const struct {
        const char16_t* name;
        double DspresetEnvelope::*stage;
    } kStages[] = {{u"attack", &DspresetEnvelope::attack},
                   {u"decay", &DspresetEnvelope::decay},
                   {u"sustain", &DspresetEnvelope::sustain},
                   {u"release", &DspresetEnvelope::release}};
    for (const auto& [name, stage] : kStages)
        if (!above || e.*stage != above->*stage)
            attribute(out, name, dspresetDecimalText(e.*stage));
    // SFZ players raise the attack in a straight line and multiply the level
    // by a rate each step of the decay and release: the preset's straight
    // attack (0) and its exponential decay and release (100).
    if (!above) {
        attribute(out, u"attackCurve", QStringLiteral("0"));
        attribute(out, u"decayCurve", QStringLiteral("100"));
        attribute(out, u"releaseCurve", QStringLiteral("100"));
    }
}

// The ranges and triggers of those a zone plays with, as its items read,
// which the preset cannot hold; a range that holds every value the
// controller takes changes nothing.
QString beyondMidiControllers(const mp_Zones& z, const mp_Groups& g)
{
    QStringList items;
    const auto add = [&items](QStringView prefix, qint64 cc, double lo, double hi) {
        items << QStringLiteral("%1locc%2=%3 %1hicc%2=%4")
                     .arg(prefix)
                     .arg(cc)
                     .arg(dspresetDecimalText(lo), dspresetDecimalText(hi));
    };
    const auto everyValue = [](qint64 cc, double lo, double hi) {
        const auto [from, to] = dspresetControllerValues(cc);
        return lo <= from && hi >= to;
    };
    if (g.sw_controllernr >= kSfzFirstPlayerController) {
        const double lo = static_cast<double>(std::max<qint64>(0, g.sw_controllerlow));
        const double hi = g.sw_controllerhigh < 0 ? 127.0 : static_cast<double>(g.sw_controllerhigh);
        if (!everyValue(g.sw_controllernr, lo, hi))
            add(u"", g.sw_controllernr, lo, hi);
    }
    for (const auto& [prefix, held] : {std::pair{QStringView(u""), g.sw_controllernr}, std::pair{QStringView(u"on_"), qint64(-1)}})
        for (const auto& [cc, range] : dspresetControllerRanges(z, g, prefix, held))
            if (cc >= kSfzFirstPlayerController && (!prefix.isEmpty() || !everyValue(cc, range.first, range.second)))
                add(prefix, cc, range.first, range.second);
    return items.join(u' ');
}

// How a zone an off_by reaches is silenced: fast by default, through its
// own release (normal), or over a time; a time of 0 or less stops it at once.
void silencingAttributes(QString& out, const DspresetSilencing& s)
{
    if (s.mode == sfzword::Normal)
        attribute(out, u"silencingMode", QStringLiteral("normal"));
    else if (s.mode == sfzword::Time && s.seconds > 0)
        attribute(out, u"silencingDecay", dspresetDecimalText(s.seconds));
}

// The words of the triggers the preset knows, by sfzword::Trigger; a
// release that does not wait for the sustain pedal it has not.
QString presetTrigger(int trigger)
{
    switch (trigger) {
    case sfzword::Release:
    case sfzword::ReleaseKey: return QStringLiteral("release");
    case sfzword::First: return QStringLiteral("first");
    case sfzword::Legato: return QStringLiteral("legato");
    default: return QStringLiteral("attack");
    }
}

struct Export {
    const Instrument& in;
    const Preferences& prefs;
    Host& host;
    QString base;      // put in front of every sample path
    SamplePaths paths; // how each sample is named below it, as an SFZ save names it
    QString text;
    QString tags;
    QString midi;
    // Each group's keyswitch as players take it (-1: none), and the one the
    // instrument starts on.
    std::vector<qint64> groupKeys;
    qint64 startSwitch = -1;
    std::vector<PresetTurn> turns; // per zone
    DspresetEnvelope defaultEnvelope = dspresetDefaultEnvelope();
    std::set<QString> writtenTags{}; // of the shared limits
    DspresetTags numberTags{};
    std::vector<double> velTracks{}; // per group, in percent
    std::set<QString> carriedTags{}; // by exported zones, of their numbers
    QStringList groupTags{};       // of the group being written

    void group(qint64 gi, const std::vector<qint64>& zones);
    void tagLine(const QString& tag, qint64 voices);
    void noteBindings(qint64 gi);
    void sample(qint64 zi, const mp_Groups& g);
};

void Export::group(qint64 gi, const std::vector<qint64>& zones)
{
    const mp_Groups& g = in.mapGroups[static_cast<size_t>(gi)];
    text += QStringView(u"        <group");
    // Players sound a keyswitched region only once its key is pressed, or
    // from the start where it is the one the instrument starts on.
    const qint64 key = groupKeys[static_cast<size_t>(gi)];
    if (key >= 0 && key != startSwitch)
        attribute(text, u"enabled", QStringLiteral("false"));
    // No volume or pan here: the preset adds a group's volume to its
    // samples', where a region's replaces its group's; each sample carries
    // the one it plays.
    // A <master>'s or <global>'s limit counts the voices of all its groups
    // together: one tag that each of them carries.
    groupTags.clear();
    const auto limitTag = [&](const QString& tag, qint64 voices) {
        groupTags.push_back(tag);
        tagLine(tag, voices);
    };
    // A limit of a number counts its zones wherever they stand: they carry its tag.
    if (const qint64 voices = dspresetGroupVoices(g); voices > 0 && !numberTags.limitOfNumber[static_cast<size_t>(gi)])
        limitTag(QStringLiteral("tag_group%1polyphony%2").arg(gi).arg(voices), voices);
    // A shared limit of 0 stops a voice at every note, as one of 1 does.
    const auto sharedTag = [&](QStringView level, qint64 set, qint64 voices) {
        if (set == 0)
            return;
        voices = std::max<qint64>(voices, 1);
        limitTag(QStringLiteral("tag_%1%2polyphony%3").arg(level).arg(set).arg(voices), voices);
    };
    sharedTag(u"master", g.MasterVoicesSet, g.MasterVoices);
    sharedTag(u"global", g.GlobalVoicesSet, g.GlobalVoices);
    if (!groupTags.isEmpty())
        attribute(text, u"tags", groupTags.join(u','));
    noteBindings(gi);
    if (const int trigger = dspresetGroupTrigger(g); trigger != sfzword::Attack)
        attribute(text, u"trigger", presetTrigger(trigger));
    if (g.sw_controllernr >= 0 && g.sw_controllernr < kSfzFirstPlayerController) {
        // An unset bound means the full range, as the player reads a missing one.
        const QString cc = QString::number(g.sw_controllernr);
        attribute(text, QString(QStringLiteral("loCC") + cc), g.sw_controllerlow < 0 ? 0 : g.sw_controllerlow);
        attribute(text, QString(QStringLiteral("hiCC") + cc), g.sw_controllerhigh < 0 ? 127 : g.sw_controllerhigh);
    }
    if (const double track = velTracks[static_cast<size_t>(gi)]; track != sfzEntryOf(F::AmpVeltrack).byDefault)
        attribute(text, u"ampVelTrack", dspresetDecimalText(track / 100.0));
    attribute(text, u"seqMode", QStringLiteral("always"));
    text += QStringView(u">\n");
    for (qint64 zi : zones)
        sample(zi, g);
    text += QStringView(u"        </group>\n");
}

void Export::tagLine(const QString& tag, qint64 voices)
{
    if (!writtenTags.insert(tag).second || voices <= 0)
        return;
    tags += QStringView(u"        <tag");
    attribute(tags, u"name", tag);
    attribute(tags, u"polyphony", voices);
    tags += QStringView(u"/>\n");
}

void Export::noteBindings(qint64 gi)
{
    const qint64 note = groupKeys[static_cast<size_t>(gi)];
    if (note < 0)
        return;
    for (qint64 j = 0; j < gi; ++j)
        if (groupKeys[static_cast<size_t>(j)] == note)
            return; // an earlier group opened this note
    const auto binding = [this](qint64 position, bool enabled) {
        midi += QStringView(u"            <binding");
        attribute(midi, u"type", QStringLiteral("general"));
        attribute(midi, u"level", QStringLiteral("group"));
        attribute(midi, u"position", position);
        attribute(midi, u"parameter", QStringLiteral("ENABLED"));
        attribute(midi, u"translation", QStringLiteral("fixed_value"));
        attribute(midi, u"translationValue", enabled ? QStringLiteral("true") : QStringLiteral("false"));
        midi += QStringView(u"/>\n");
    };
    midi += QStringView(u"        <note");
    attribute(midi, u"note", note);
    midi += QStringView(u">\n");
    binding(gi, true);
    // A keyswitch leaves the groups that have none as they are.
    for (qint64 j = 0; j < static_cast<qint64>(groupKeys.size()); ++j)
        if (j != gi && groupKeys[static_cast<size_t>(j)] >= 0)
            binding(j, groupKeys[static_cast<size_t>(j)] == note);
    midi += QStringView(u"        </note>\n");
}

void Export::sample(qint64 zi, const mp_Groups& g)
{
    const mp_Zones& z = in.ZoneSamples[static_cast<size_t>(zi)];
    text += QStringView(u"            <sample");

    const QString path = in.GetCompleteSamplePath(zi);
    const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
    // Below a kept offset path the zone's own name, sub-folders and all.
    const QString relative = sampleBelowDefaultPath(paths, path, z.Samplename).trimmed().toString();
    if (relative.right(fileName.size()).compare(fileName, Qt::CaseInsensitive) != 0)
        host.showMessage(fileName + QStringLiteral("\n\nThere was an error while determining the file path!\n\n"
                                                   "Please check the saved file, possibly the file paths and / "
                                                   "or the file names are incorrect."));
    attribute(text, u"path", joinedPath(base, relative));

    attribute(text, u"rootNote", z.RootKey);
    attribute(text, u"hiNote", z.KeyHigh);
    attribute(text, u"loNote", z.KeyLow);
    const DspresetVelocities v = dspresetPlayedVelocities(z, g);
    if (v.lo > 0)
        attribute(text, u"loVel", v.lo);
    if (v.hi <= 126)
        attribute(text, u"hiVel", v.hi);
    if (const double volume = dspresetPlayedVolume(z, g); isSet(volume))
        attribute(text, u"volume", dspresetDecimalText(volume) + QStringLiteral("dB"));
    if (const double pan = dspresetPlayedValue(z, g, ZoneField::Pan); isSet(pan))
        attribute(text, u"pan", dspresetDecimalText(pan));
    // What the zone plays: its group's text (and <master>'s and <global>'s
    // in it) may set its key tracking; the preset takes the fraction of a
    // semitone a key moves the pitch by, 0 to 1.
    const double tracking = sfzPlayedKeytrack(z, &g);
    if (tracking == 0.0)
        attribute(text, u"pitchKeyTrack", QStringLiteral("0.0"));
    else if (tracking != 100.0)
        attribute(text, u"pitchKeyTrack", dspresetDecimalText(std::clamp(tracking / 100.0, 0.0, 1.0)));
    // A group's tuning stands in its text: the group has no field of it.
    const double tuning =
        dspresetPlayedValue(z, g, ZoneField::Transpose) + dspresetPlayedValue(z, g, ZoneField::Tune) / 100.0;
    if (tuning != 0.0)
        attribute(text, u"tuning", dspresetDecimalText(tuning));
    if (const PresetTurn& turn = turns[static_cast<size_t>(zi)]; turn.mode) {
        attribute(text, u"seqMode", QString::fromLatin1(turn.mode));
        attribute(text, u"seqLength", turn.length);
        attribute(text, u"seqPosition", turn.position);
    }
    // Without a loop mode both loop as the sample file says.
    const int loopMode = dspresetPlayedLoopMode(z, g);
    if (loopMode >= 0)
        attribute(text, u"loopEnabled",
                  loopMode == sfzword::LoopContinuous || loopMode == sfzword::LoopSustain ? QStringLiteral("true")
                                                                                          : QStringLiteral("false"));
    if (const int trigger = dspresetPlayedTrigger(z, g); trigger != dspresetGroupTrigger(g))
        attribute(text, u"trigger", presetTrigger(trigger));
    if (const double decay = dspresetPlayedReleaseDecay(z, g); decay > 0)
        attribute(text, u"releaseTriggerDecay", dspresetDecimalText(decay) + QStringLiteral("dB"));
    // The preset takes a range in pairs; a sample's beside its group's.
    for (const auto& [prefix, lo, hi, held] : {std::tuple{u"", u"loCC", u"hiCC", g.sw_controllernr},
                                               std::tuple{u"on_", u"onLoCC", u"onHiCC", qint64(-1)}})
        for (const auto& [cc, range] : dspresetControllerRanges(z, g, prefix, held)) {
            if (cc >= kSfzFirstPlayerController)
                continue;
            attribute(text, QString::fromUtf16(lo) + QString::number(cc), static_cast<qint64>(range.first));
            attribute(text, QString::fromUtf16(hi) + QString::number(cc), static_cast<qint64>(range.second));
        }
    if (const std::vector<DspresetTag>& own = numberTags.ofZone[static_cast<size_t>(zi)]; !own.empty()) {
        // Beside its group's, should the sample's tags stand for them.
        QStringList all = groupTags;
        for (const DspresetTag& tag : own) {
            all << tag.name;
            tagLine(tag.name, tag.voices);
        }
        attribute(text, u"tags", all.join(u','));
    }
    if (const QString& by = numberTags.silencedBy[static_cast<size_t>(zi)]; !by.isEmpty()) {
        attribute(text, u"silencedByTags", by);
        if (carriedTags.count(by))
            silencingAttributes(text, dspresetPlayedSilencing(z, g));
    }
    DspresetEnvelope envelope = dspresetPlayedEnvelope(z, g);
    // A one-shot sample plays on to its end, whatever the key does.
    if (loopMode == sfzword::OneShot)
        envelope.release = 1000;
    envelopeAttributes(text, envelope, &defaultEnvelope);
    if (!prefs.prefs_deleteloopinfos) {
        // A group's points hold for its zones that state none.
        if (const qint64 start = dspresetPlayedPoint(z, g, F::Offset, z.Samplestart, z.Samplestart > 0); start > 0)
            attribute(text, u"start", start);
        if (const qint64 end = dspresetPlayedPoint(z, g, F::End, z.Sampleend, z.Sampleend >= 0); end >= 0)
            attribute(text, u"end", end);
        if (const qint64 loop = dspresetPlayedPoint(z, g, F::LoopStart, z.loopstart, z.loopstart >= 0); loop >= 0)
            attribute(text, u"loopStart", loop);
        if (const qint64 loop = dspresetPlayedPoint(z, g, F::LoopEnd, z.loopend, z.loopend >= 0); loop >= 0)
            attribute(text, u"loopEnd", loop);
    }
    text += QStringView(u"/>\n");
}

QString withCrLf(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
    s.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return s;
}

} // namespace

QString xmlAttributeText(const QString& value)
{
    QString out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < n && value[i + 1].isLowSurrogate()) {
            out += c;
            out += value[++i];
            continue;
        }
        switch (u) {
        case u'&': out += QStringView(u"&amp;"); continue;
        case u'<': out += QStringView(u"&lt;"); continue;
        case u'>': out += QStringView(u"&gt;"); continue;
        case u'"': out += QStringView(u"&quot;"); continue;
        case u'\t': out += QStringView(u"&#9;"); continue;
        case u'\n': out += QStringView(u"&#10;"); continue;
        case u'\r': out += QStringView(u"&#13;"); continue;
        default: break;
        }
        if (u < 0x20 || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            out += QChar(0xFFFD);
        else
            out += c;
    }
    return out;
}

QString SaveDSPRESETFile(const Instrument& instrument, const Preferences& prefs, const QString& targetFile,
                         qint64 groupFilter)
{
    // The export reads the flags as the extra text overrides them, without
    // changing the instrument.
    Instrument in(instrument);
    Export ex{in, prefs, instrument.host(), {}, {}, {}, {}, {}, {}, -1, {}};

    if (!targetFile.isEmpty()) {
        in.UeberArbeiteTriggerConstantPitch();
        SamplePaths& adjusted = ex.paths;
        adjusted.complete = in.GetCompleteSamplePaths();
        const QString relative = in.GetDefaultPathForFile(adjusted.complete, targetFile, adjusted.commonFolder);
        adjusted.defaultPath = relative;
        const QString offset = in.offsetPath().trimmed();
        QString chosen = relative;
        // Asked only where the two answers write different paths.
        if (!in.CheckIfFilesExistFast(adjusted.complete) &&
            relative.trimmed().compare(offset, Qt::CaseInsensitive) != 0 &&
            !answersWriteAlike(in, adjusted, keptOffsetPaths(in, adjusted))) {
            const QString none = QStringLiteral("<none>");
            const QString explanation =
                QStringLiteral("You now save the DSPRESET instrument file different from its original path.\n"
                               "Do you want to adjust the file path relatively or do you want to keep the original "
                               "file path?\n\nAdjust relatively: \n") +
                (relative.trimmed().isEmpty() ? none : relative.trimmed()) + QStringLiteral("\n\nKeep original: \n") +
                (offset.isEmpty() ? none : offset);
            const int pressed =
                ex.host.ask(QStringLiteral("Sorry, but not all samples could be found in your current file path."),
                            {QStringLiteral("Keep original"), QStringLiteral("Adjust relatively")}, explanation);
            if (pressed == 0) {
                chosen = offset;
                ex.paths.keepOffsetPath = true;
            }
        }
        ex.base = chosen.trimmed();
    }

    if (in.ZoneSamples.empty())
        return {};

    const qint64 groupCount = static_cast<qint64>(in.mapGroups.size());
    std::vector<std::vector<qint64>> zonesOf(in.mapGroups.size());
    qint64 generators = 0;
    qint64 noNote = 0;
    NamedZones unheldTurns, neverTurn, noVelocity, unheld;
    NamedZones loopTuned;
    qint64 unheldCount = 0;
    std::vector<bool> namedOtherwise(in.ZoneSamples.size(), false);
    ex.groupKeys.reserve(in.mapGroups.size());
    for (const mp_Groups& g : in.mapGroups)
        ex.groupKeys.push_back(groupKeyswitch(g));
    ex.startSwitch = startSwitchOf(in);
    ex.velTracks.assign(in.mapGroups.size(), sfzEntryOf(F::AmpVeltrack).byDefault);
    const QHash<qint64, QString> controllerStarts = dspresetControllerStarts(in);
    std::vector<Turns> turns(in.ZoneSamples.size());
    std::vector<qint64> exported;
    for (qint64 i = 0; i < static_cast<qint64>(in.ZoneSamples.size()); ++i) {
        const mp_Zones& z = in.ZoneSamples[static_cast<size_t>(i)];
        if (z.GroupNumber < 0 || z.GroupNumber >= groupCount || z.Samplename.isEmpty())
            continue;
        if (in.isGeneratorZone(i)) {
            // The format plays files only.
            if (groupFilter < 0 || groupFilter == z.GroupNumber)
                ++generators;
            continue;
        }
        const mp_Groups& g = in.mapGroups[static_cast<size_t>(z.GroupNumber)];
        // Asked of what the preset holds: without the points, should it drop them.
        bool playsNoNote = false;
        if (prefs.prefs_deleteloopinfos) {
            mp_Zones withoutPoints = z;
            withoutPoints.Samplestart = withoutPoints.Sampleend = -1;
            playsNoNote = Instrument::playsOnNoNote(withoutPoints, &g);
        } else {
            playsNoNote = Instrument::playsOnNoNote(z, &g);
        }
        if (playsNoNote) {
            // The preset would play it on its keys.
            if (groupFilter < 0 || groupFilter == z.GroupNumber)
                ++noNote;
            continue;
        }
        const bool named = groupFilter < 0 || groupFilter == z.GroupNumber;
        const auto who = [&in, i] { return sfzZoneWho(in, i); };
        // A zone's own velocity bound wins over its group's, as for players.
        const DspresetVelocities v = dspresetPlayedVelocities(z, g);
        if (v.lo > v.hi) {
            if (named)
                noVelocity.add(QStringLiteral("lovel above hivel"),
                               [&] { return who() + QStringLiteral(": lovel=%1 hivel=%2").arg(v.lo).arg(v.hi); });
            continue;
        }
        Turns& turn = turns[static_cast<size_t>(i)];
        turn = turnsOf(z, g);
        if (turn.never()) {
            if (named)
                neverTurn.add(QStringLiteral("%1 beyond %2")
                                  .arg(dspresetNameOf(F::SeqPosition), dspresetNameOf(F::SeqLength)),
                              [&] { return who() + QStringLiteral(": ") + turn.roundRobin(); });
            continue;
        }
        std::vector<qint64>& ofGroup = zonesOf[static_cast<size_t>(z.GroupNumber)];
        // The preset tracks velocity by group: as its first zone does, where it can.
        double& groupTrack = ex.velTracks[static_cast<size_t>(z.GroupNumber)];
        const double track = dspresetPlayedVelTrack(z, g);
        if (ofGroup.empty())
            groupTrack = std::clamp(track, 0.0, 100.0);
        ofGroup.push_back(i);
        if (!named)
            continue;
        exported.push_back(i);
        std::vector<DspresetUnheld> why =
            dspresetUnheldSwitchesAndFades(z, g, ex.groupKeys[static_cast<size_t>(z.GroupNumber)]);
        const double tracking = sfzPlayedKeytrack(z, &g);
        if (tracking < 0.0 || tracking > 100.0)
            why.push_back({QStringLiteral("key tracking beyond the preset's 0 to 100 cents a key"),
                           QStringLiteral("%1=%2 (exported as %3)")
                               .arg(dspresetNameOf(F::PitchKeytrack), dspresetDecimalText(tracking),
                                    QLatin1String(tracking < 0.0 ? "0" : "100"))});
        for (DspresetUnheld& u : dspresetUnheldSound(z, g, dspresetPlayedLoopMode(z, g), controllerStarts))
            why.push_back(std::move(u));
        if (const QString beyond = beyondMidiControllers(z, g); !beyond.isEmpty())
            why.push_back({QStringLiteral("controllers from 128 up, an SFZ player's own (pitch bend, aftertouch, "
                                          "the note's velocity and key, random numbers; pitch bend and the "
                                          "bipolar random number run from -127 to 127 in these units), which "
                                          "the preset's MIDI controllers 0 to 127 do not reach"),
                           beyond + QStringLiteral(" (left out)")});
        if (track != groupTrack)
            why.push_back({QStringLiteral("velocity tracking the preset does not hold (one of 0 to 100 % a group)"),
                           QStringLiteral("amp_veltrack=%1 (exported as %2)")
                               .arg(dspresetDecimalText(track), dspresetDecimalText(groupTrack))});
        if (auto curve = dspresetUnheldVelocityCurve(z, g, track, groupTrack))
            why.push_back(std::move(*curve));
        if (dspresetPlayedTrigger(z, g) == sfzword::ReleaseKey)
            why.push_back({QStringLiteral("release triggers that do not wait for the sustain pedal"),
                           QStringLiteral("trigger=release_key (exported as release)")});
        // Players stop a zone by its own number on other notes alone; the
        // preset on its own note played again too.
        const SfzOpcodeEntry& offBy = sfzEntryOf(F::OffBy);
        if (double by = 0; sfzEntryNumber(offBy, dspresetPlayedItem(z, g, offBy).value, by) &&
                           by == dspresetPlayedNumber(z, g, F::Group))
            why.push_back({QStringLiteral("choke groups that silence themselves, on the same note played again too "
                                          "(players let that one ring)"),
                           QStringLiteral("group=%1 off_by=%1").arg(static_cast<qint64>(by))});
        for (DspresetUnheld& u : dspresetUnheldOpcodes(z, g))
            why.push_back(std::move(u));
        for (const DspresetUnheld& u : why)
            unheld.add(u.kind, [&] { return who() + QStringLiteral(": ") + u.detail; });
        if (!why.empty()) {
            ++unheldCount;
            namedOtherwise[static_cast<size_t>(i)] = true;
        }
        if (z.looptune != 0)
            loopTuned.add(QStringLiteral("a loop tune"),
                          [&] { return who() + QStringLiteral(": loop_tune=%1").arg(z.looptune); });
    }
    std::vector<qint64> notHeld;
    ex.turns = presetTurns(turns, exported, notHeld);
    ex.numberTags = dspresetTags(in, exported);
    for (const qint64 zi : exported)
        for (const DspresetTag& tag : ex.numberTags.ofZone[static_cast<size_t>(zi)])
            ex.carriedTags.insert(tag.name);
    // The players differ on a choke's off_time without off_mode=time; the
    // preset silences as sfizz does.
    for (const qint64 zi : exported) {
        const size_t k = static_cast<size_t>(zi);
        const mp_Zones& z = in.ZoneSamples[k];
        const DspresetSilencing s = dspresetPlayedSilencing(z, in.mapGroups[static_cast<size_t>(z.GroupNumber)]);
        if (ex.numberTags.silencedBy[k].isEmpty() || !ex.carriedTags.count(ex.numberTags.silencedBy[k]) ||
            s.mode != sfzword::Time || s.modeAlone == sfzword::Time)
            continue;
        unheld.add(QStringLiteral("chokes silenced over an off_time after no off_mode=time, which sfizz fades "
                                  "over that time, as the preset does, and liquidsfz silences by the off_mode "
                                  "alone (fast where there is none)"),
                   [&] {
                       return sfzZoneWho(in, zi) + QStringLiteral(": off_time=%1 (in liquidsfz %2)")
                                                       .arg(dspresetDecimalText(s.seconds),
                                                            QLatin1String(s.modeAlone == sfzword::Normal
                                                                              ? "through its release"
                                                                              : "fast"));
                   });
        unheldCount += namedOtherwise[k] ? 0 : 1;
    }
    for (const qint64 zi : notHeld) {
        const Turns& turn = turns[static_cast<size_t>(zi)];
        if (turn.inTurn())
            unheldTurns.add(QStringLiteral("a round robin with a random range"), [&] {
                return sfzZoneWho(in, zi) + QStringLiteral(": ") + turn.roundRobin() + u' ' + turn.chance();
            });
        else
            unheldTurns.add(QStringLiteral("random ranges that do not split 0 to 1 in even parts"),
                            [&] { return sfzZoneWho(in, zi) + QStringLiteral(": ") + turn.chance(); });
    }

    QString& t = ex.text;
    t.reserve(static_cast<qsizetype>(in.ZoneSamples.size()) * 160 + 1024);
    t += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    t += QStringLiteral("<!-- XML created by ") + commentText(instrument.host().strAppNameAndVersion()) +
         QStringLiteral("  -  ") + ProductInfo::makerWebAddress() + QStringLiteral(" -->\n");
    // The preset documents no default envelope: every sample takes SFZ's
    // from here where it states no stage of its own.
    t += QStringLiteral("<DecentSampler>\n    <groups");
    envelopeAttributes(t, ex.defaultEnvelope, nullptr);
    t += QStringLiteral(">\n");
    for (qint64 gi = 0; gi < groupCount; ++gi)
        if (groupFilter < 0 || groupFilter == gi)
            ex.group(gi, zonesOf[static_cast<size_t>(gi)]);
    t += QStringLiteral("    </groups>\n");
    if (!ex.tags.trimmed().isEmpty())
        t += QStringLiteral("    <tags>\n") + ex.tags + QStringLiteral("    </tags>\n");
    if (!ex.midi.trimmed().isEmpty())
        t += QStringLiteral("    <midi>\n") + ex.midi + QStringLiteral("    </midi>\n");
    t += QStringLiteral("</DecentSampler>\n");
    if (generators > 0)
        ex.host.showMessage(
            QStringLiteral("%1 zone(s) were left out of the DecentSampler preset.").arg(generators),
            QStringLiteral("Their sample names begin with \"*\": they name sounds an SFZ player makes itself "
                           "(such as *sine or *noise), and DecentSampler plays sample files only."));
    if (noNote > 0)
        ex.host.showMessage(
            QStringLiteral("%1 zone(s) that no note plays were left out of the DecentSampler preset.").arg(noNote),
            QStringLiteral("Their SFZ text leaves them to no key (such as key=-1, for a sound a controller "
                           "starts), crosses their keys (a low key above the high key, such as lokey=90 "
                           "hikey=85) or ends their sample at or before it starts (end=-1, or an end at or before "
                           "the offset, their own or their group's); the preset would play them on their keys."));
    if (!notHeld.empty())
        ex.host.showMessage(
            QStringLiteral("%1 zone(s) that an SFZ player sounds only in turn or by chance sound on every note "
                           "in the DecentSampler preset, together with the others.")
                .arg(notHeld.size()),
            QStringLiteral("The preset holds round robins, and random layers whose ranges split 0 to 1 in even "
                           "parts; these are not exported so:\n") +
                unheldTurns.text());
    if (!neverTurn.isEmpty())
        ex.host.showMessage(
            QStringLiteral("%1 zone(s) that no turn of their round robin plays were left out of the DecentSampler "
                           "preset.")
                .arg(neverTurn.count()),
            QStringLiteral("SFZ players never sound them:\n") + neverTurn.text());
    if (!noVelocity.isEmpty())
        ex.host.showMessage(
            QStringLiteral("%1 zone(s) that no velocity plays were left out of the DecentSampler preset.")
                .arg(noVelocity.count()),
            QStringLiteral("A zone's own velocity bound wins over its group's; these are left no velocity:\n") +
                noVelocity.text());
    if (!unheld.isEmpty())
        ex.host.showMessage(
            QStringLiteral("%1 zone(s) sound otherwise in the DecentSampler preset than an SFZ player sounds them, "
                           "together with the others.")
                .arg(unheldCount),
            QStringLiteral("The preset switches whole groups by their keys, fades no layer into another and has "
                           "no place for the rest: these are not exported as they play:\n") +
                unheld.text());
    if (!in.openValueChanges.isEmpty())
        ex.host.showMessage(
            QStringLiteral("%1 value(s) that an SFZ player plays otherwise than the editor shows them play as shown "
                           "in the DecentSampler preset.")
                .arg(in.openValueChanges.size()),
            QStringLiteral("The open named them so; the preset plays the values shown:\n") +
                in.openValueChanges.join(u'\n'));
    if (!loopTuned.isEmpty())
        ex.host.showMessage(
            QStringLiteral("%1 zone(s) play their loops at another tuning than in the DecentSampler preset.")
                .arg(loopTuned.count()),
            QStringLiteral("Their EXS24 loop tune (loop_tune) has no place in the preset; it plays their loops "
                           "untuned:\n") +
                loopTuned.text());
    return withCrLf(t);
}

TextFileWrite WriteDSPRESETFile(const QString& path, const QString& text, Host& host,
                                const fileio::MayReplace& mayReplace)
{
    return WriteTextFileSafely(path, text, host, QStringLiteral("The DecentSampler preset could not be written."),
                               mayReplace);
}
