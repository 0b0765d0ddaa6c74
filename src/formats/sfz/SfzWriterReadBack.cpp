#include "formats/sfz/SfzWriterReadBack.h"

#include "formats/sfz/SfzComments.h"
#include "formats/sfz/SfzKeys.h"
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "model/FieldNumbers.h"
#include "model/Instrument.h"
#include "model/SavedFields.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

// A bit for each field (SfzStated).
static_assert(kSavedZoneFields.size() <= 32 && kSavedGroupFields.size() <= 32);

namespace {

std::vector<QStringView> wordsOf(QStringView text)
{
    std::vector<QStringView> words;
    forEachSfzWord(text, [&words](QStringView word) { words.push_back(word); });
    return words;
}

// One word as another: its opcode name (up to the "=") in any letter case.
bool sameWord(QStringView a, QStringView b)
{
    const qsizetype eq = a.indexOf(u'=');
    if (eq < 0)
        return a == b;
    return b.size() > eq && b[eq] == u'=' && a.mid(eq) == b.mid(eq) &&
           a.left(eq).compare(b.left(eq), Qt::CaseInsensitive) == 0;
}

// Whose extra text it is: the reader takes some items of a zone's or a
// group's into their values, none of the instrument's.
enum class ExtraOf {
    Instrument,
    Group,
    Zone,
};

bool takenIntoAValue(QStringView word, ExtraOf of)
{
    const QStringView name = sfzWordOpcode(word);
    if (name.isEmpty())
        return false;
    switch (of) {
    case ExtraOf::Group:
        return sfzGroupTakesOpcode(name);
    case ExtraOf::Zone:
        return sfzRegionTakesOpcode(name);
    case ExtraOf::Instrument:
        break;
    }
    return false;
}

// How the items of an extra text read back, word by word.
enum class ItemsRead {
    Same,
    Fewer, // only items the reader takes into values went; the rest are as they were
    Other,
};

ItemsRead itemsRead(QStringView meant, QStringView read, ExtraOf of)
{
    if (meant == read)
        return ItemsRead::Same;
    const std::vector<QStringView> m = wordsOf(meant), r = wordsOf(read);
    size_t k = 0;
    bool lost = false;
    for (size_t i = 0; i < m.size(); ++i) {
        if (k < r.size() && sameWord(m[i], r[k]))
            ++k;
        else
            lost = lost || !takenIntoAValue(m[i], of);
    }
    if (k < r.size() || lost)
        return ItemsRead::Other;
    return m.size() == r.size() ? ItemsRead::Same : ItemsRead::Fewer;
}

// A text on one line, trimmed: each line break a blank.
QString oneLine(QStringView text)
{
    QString s = text.trimmed().toString();
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(u'\r', u' ').replace(u'\n', u' ');
    return s;
}

// An extra text as a list line shows it.
QString shown(QStringView text)
{
    return u'"' + oneLine(text) + u'"';
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

QString number(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The lines of one group or zone: "who: what meant value, reads back as
// value". who is made only for a line: nearly every zone has none.
//
// A value the text states reads back as itself, or is named. A value left
// out (at its default) that an item of the extra text gives on the open is
// the same text read into another place: the player makes the same of it,
// so that alone is not named (a file's <global> and <master> items come to
// the groups as extra text, and the reopen takes them into the fields).
class Lines {
public:
    // extraGoes: the extra text the values may take items from loses some.
    Lines(QStringList& out, std::function<QString()> who, bool extraGoes)
        : m_out(out), m_who(std::move(who)), m_extraGoes(extraGoes)
    {
    }

    void same(const char* what, bool written, qint64 meant, qint64 read)
    {
        if (meant != read && named(written))
            add(what, QString::number(meant), QString::number(read));
    }
    void same(const char* what, bool written, double meant, double read)
    {
        if (meant != read && !(meant != meant && read != read) && named(written))
            add(what, number(meant), number(read));
    }
    void sameFlag(const char* what, bool meant, bool read)
    {
        if (meant != read && named(meant))
            add(what, onOff(meant), onOff(read));
    }
    // Last: items that went into values not named stay unnamed too.
    void sameItemsIn(const char* what, QStringView meant, QStringView read, ExtraOf of)
    {
        const ItemsRead how = itemsRead(meant, read, of);
        if (how == ItemsRead::Other || (how == ItemsRead::Fewer && m_added))
            add(what, shown(meant), shown(read));
    }
    void differs(const char* what, bool written, const QString& meant, const QString& read)
    {
        if (named(written))
            add(what, meant, read);
    }
    // Kept comments: written as they stand wherever their record is.
    void sameComments(const char* what, const QString& meant, const QString& read)
    {
        if (meant != read)
            add(what, meant.isEmpty() ? QStringLiteral("none") : shown(meant),
                read.isEmpty() ? QStringLiteral("none") : shown(read));
    }
    void add(const char* what, const QString& meant, const QString& read)
    {
        m_out << QStringLiteral("%1: %2 %3, reads back as %4").arg(m_who(), QLatin1String(what), meant, read);
        m_added = true;
    }

private:
    bool named(bool written) const { return written || !m_extraGoes; }

    QStringList& m_out;
    std::function<QString()> m_who;
    bool m_extraGoes;
    bool m_added = false;
};

// One value of a group as its line states it (w), or as the open gives it
// when the line leaves it out, against the value read.
void compareGroupField(const SavedGroupField& f, const mp_Groups& g, const SfzWrittenGroup& w, const mp_Groups& r,
                       Lines& lines)
{
    const char* what = f.caption;
    if (w.valuesInZones && f.id != GroupField::Name && f.id != GroupField::CommentsBefore &&
        f.id != GroupField::CommentsInside)
        return; // its regions carry them
    const bool stated = w.stated.has(f.id);
    const auto value = [&](auto meant, auto unstated, auto read) {
        lines.same(what, stated, stated ? meant : unstated, read);
    };
    const auto randomBound = [&](const QString& meant, const QString& read) {
        // The line states the number it reads as, when there is one.
        const std::optional<double> bound = sfzWrittenRandomBound(meant);
        const QString readShown = read.isEmpty() ? QStringLiteral("none") : u'"' + read + u'"';
        if (!bound && !meant.trimmed().isEmpty())
            lines.add(what, u'"' + meant + u'"', readShown); // not written: no number from 0 to 1
        else if (bound ? read.isEmpty() || sfzWrittenRandomBound(read) != bound : !read.isEmpty())
            lines.differs(what, bound.has_value(), bound ? number(*bound) : QStringLiteral("none"), readShown);
    };
    // A polyphony shared under a <master> or <global>, or its header's number:
    // stated where a header in front of the group holds it (set, as the open
    // counts those headers).
    const auto sharedVoices = [&](qint64 set, qint64 meant, qint64 read) {
        lines.same(what, set != 0, set != 0 ? meant : qint64(0), read);
    };
    if (f.rule == SavedRule::ByEntry) {
        lines.same(what, stated, stated ? savedNumber(g, f) : sfzEntryOf(f.opcode).byDefault, savedNumber(r, f));
        return;
    }
    switch (f.id) {
    case GroupField::Name: {
        const QString name = sfzWrittenGroupName(g.Name);
        if (!name.isEmpty() && name != r.Name)
            lines.add(what, u'"' + name + u'"', u'"' + r.Name + u'"');
        return;
    }
    case GroupField::ReleaseTrigger:
        lines.sameFlag(what, stated, r.TriggerOnRelease);
        return;
    case GroupField::Controller:
        value(g.sw_controllernr, qint64(-1), r.sw_controllernr);
        return;
    case GroupField::ControllerLow:
        value(g.sw_controllerlow, qint64(-1), r.sw_controllerlow);
        return;
    case GroupField::ControllerHigh:
        value(g.sw_controllerhigh, qint64(-1), r.sw_controllerhigh);
        return;
    case GroupField::LoRand:
        randomBound(g.lorand, r.lorand);
        return;
    case GroupField::HiRand:
        randomBound(g.hirand, r.hirand);
        return;
    case GroupField::ExtraText:
        lines.sameItemsIn(what, stated ? QStringView(g.ExtendedParameters) : QStringView(), r.ExtendedParameters,
                          ExtraOf::Group);
        return;
    case GroupField::CommentsBefore:
        lines.sameComments(what, g.CommentsBefore, r.CommentsBefore);
        return;
    case GroupField::CommentsInside:
        lines.sameComments(what, sfzCommentTexts(g.CommentsInside), sfzCommentTexts(r.CommentsInside));
        return;
    case GroupField::MasterVoices:
        sharedVoices(w.masterSet, g.MasterVoices, r.MasterVoices);
        return;
    case GroupField::MasterVoicesSet:
        sharedVoices(w.masterSet, w.masterSet, r.MasterVoicesSet);
        return;
    case GroupField::GlobalVoices:
        sharedVoices(w.globalSet, g.GlobalVoices, r.GlobalVoices);
        return;
    case GroupField::GlobalVoicesSet:
        sharedVoices(w.globalSet, w.globalSet, r.GlobalVoicesSet);
        return;
    default:
        return; // by its entry, above
    }
}

// Which key values the key items of an extra text set: "key" all three.
struct KeyItems {
    bool root = false, low = false, high = false;
};

KeyItems keyItemsIn(QStringView extra)
{
    KeyItems k;
    forEachSfzWord(extra, [&k](QStringView word) {
        const QStringView name = sfzWordOpcode(word);
        QString lowered;
        SfzKeyOp op;
        if (!sfzKeyOpOf(sfzOpcodeNameLowered(name, lowered), op))
            return;
        switch (op) {
        case SfzKeyOp::Key: k.root = k.low = k.high = true; break;
        // "sample" takes the root key from the file, which no read-back reads.
        case SfzKeyOp::Root: k.root = k.root || !sfzRootFromSample(word.mid(name.size() + 1)); break;
        case SfzKeyOp::Lokey: k.low = true; break;
        case SfzKeyOp::Hikey: k.high = true; break;
        }
    });
    return k;
}

// One value of a zone of in as its line states it (w), or as the open gives
// it when the line leaves it out, against the value read, a zone of readIn;
// extra: the zone's extra text as written.
void compareZoneField(const SavedZoneField& f, const Instrument& in, const mp_Zones& z, const SfzWrittenZone& w,
                      QStringView extra, const Instrument& readIn, const mp_Zones& r, Lines& lines)
{
    const char* what = f.caption;
    const bool stated = w.stated.has(f.id);
    const auto value = [&](auto meant, auto unstated, auto read) {
        lines.same(what, stated, stated ? meant : unstated, read);
    };
    const auto extraKeys = [extra] { return keyItemsIn(extra); };
    // A zone no note plays states only the keys its text leaves as they are:
    // each reads back as itself.
    if (w.noNote && (f.id == ZoneField::RootKey || f.id == ZoneField::KeyLow || f.id == ZoneField::KeyHigh)) {
        const qint64 meant = f.id == ZoneField::RootKey ? z.RootKey : f.id == ZoneField::KeyLow ? z.KeyLow : z.KeyHigh;
        const qint64 read = f.id == ZoneField::RootKey ? r.RootKey : f.id == ZoneField::KeyLow ? r.KeyLow : r.KeyHigh;
        lines.same(what, true, meant, read);
        return;
    }
    if (f.rule == SavedRule::ByEntry) {
        const double meant = stated ? sfzWrittenValue(w, f.id, savedNumber(z, f)) : sfzEntryOf(f.opcode).byDefault;
        lines.same(what, stated, meant, savedNumber(r, f));
        return;
    }
    switch (f.id) {
    // SavedCheck::Text: the text read back names what a sample and its
    // folder lose. SavedCheck::Comment: nothing opens from it.
    case ZoneField::Sample:
    case ZoneField::SampleIsFile:
    case ZoneField::Folder:
    case ZoneField::LoopTune:
        return;
    // What the line leaves out, a key item of the extra text may set.
    case ZoneField::RootKey:
        if (w.root || extraKeys().root)
            lines.same(what, true, w.root.value_or(z.RootKey), r.RootKey);
        return;
    // A bound left out is the key "key=" gives, which a key centre after it
    // does not move (in Unify that centre carries the transpose); without
    // "key=" it follows the root key as written, and the open widens it.
    case ZoneField::KeyLow:
        if (w.low || w.keyOpcode || extraKeys().low)
            lines.same(what, true, w.low ? z.KeyLow : w.keyOpcode ? z.RootKey : w.root.value_or(z.RootKey), r.KeyLow);
        return;
    case ZoneField::KeyHigh:
        if (w.high || w.keyOpcode || extraKeys().high)
            lines.same(what, true, w.high ? z.KeyHigh : w.keyOpcode ? z.RootKey : w.root.value_or(z.RootKey),
                       r.KeyHigh);
        return;
    case ZoneField::Group:
        // The groups by their numbers in each instrument, the read one's as the text has them.
        if (r.GroupNumber != w.group)
            lines.add(what, sfzGroupWho(in, z.GroupNumber),
                      QStringLiteral("the text's ") + sfzGroupWho(readIn, r.GroupNumber));
        return;
    case ZoneField::OneShot:
        lines.sameFlag(what, stated, r.OneShot);
        return;
    case ZoneField::ConstantPitch:
        lines.sameFlag(what, stated, r.ConstantPitch);
        return;
    case ZoneField::Offset:
        // Left out, it plays from the start, as a kept "offset=0" does.
        value(z.Samplestart, r.Samplestart == 0 ? qint64(0) : qint64(-1), r.Samplestart);
        return;
    case ZoneField::End:
        // An end of 0 reads back as the text that leaves the region silent.
        value(z.Sampleend == 0 ? qint64(-1) : z.Sampleend, qint64(-1), r.Sampleend);
        return;
    case ZoneField::LoopStart:
        value(z.loopstart, qint64(-1), r.loopstart);
        return;
    case ZoneField::LoopEnd:
        value(z.loopend, qint64(-1), r.loopend);
        return;
    case ZoneField::ExtraText:
        lines.sameItemsIn(what, extra, r.ExtendedParameters, ExtraOf::Zone);
        return;
    case ZoneField::CommentsBefore:
        lines.sameComments(what, z.CommentsBefore, r.CommentsBefore);
        return;
    case ZoneField::CommentsInside:
        lines.sameComments(what, sfzCommentTexts(z.CommentsInside), sfzCommentTexts(r.CommentsInside));
        return;
    default:
        return; // by its entry, above
    }
}

} // namespace

QString sfzGroupWho(const Instrument& in, qint64 g)
{
    if (g < 0 || static_cast<size_t>(g) >= in.mapGroups.size())
        return QStringLiteral("no group");
    // Counted from 1, as the group popup's rows and the default group names count.
    const QString number = QString::number(g + 1);
    const QString name = in.mapGroups[static_cast<size_t>(g)].Name.trimmed();
    return name.isEmpty() ? QStringLiteral("group %1").arg(number) : QStringLiteral("group %1 (%2)").arg(number, name);
}

QString sfzZoneWho(const Instrument& in, qint64 zone)
{
    const mp_Zones& z = in.ZoneSamples[static_cast<size_t>(zone)];
    // By its index, as the zone list shows it.
    const QString who = z.Samplename.isEmpty() ? QStringLiteral("zone %1").arg(zone)
                                               : QStringLiteral("zone %1 (%2)").arg(QString::number(zone), z.Samplename);
    return who + QStringLiteral(" in ") + sfzGroupWho(in, z.GroupNumber);
}

QString sfzWrittenGroupName(const QString& name)
{
    return oneLine(name);
}

double sfzWrittenValue(const SfzWrittenZone& written, ZoneField field, double own)
{
    if (!written.combined) [[likely]]
        return own;
    switch (field) {
    case ZoneField::VeloLow: return static_cast<double>(written.veloLow);
    case ZoneField::VeloHigh: return static_cast<double>(written.veloHigh);
    case ZoneField::Volume: return written.volume;
    case ZoneField::Pan: return written.pan;
    default: return own;
    }
}

std::optional<double> sfzWrittenRandomBound(const QString& text)
{
    // "," reads as the decimal point, as in every number field (the open
    // makes a file's comma the number players read). A bound beyond 0..1 is
    // written too: players read it as it stands (hirand=1.5 plays as 1,
    // hirand=-0.5 never).
    bool found = false;
    const double v = ReadLeadingNumber(QString(text).replace(u',', u'.').trimmed(), &found);
    if (found && std::isfinite(v))
        return v;
    return std::nullopt;
}

namespace {

bool isComments(GroupField f)
{
    return f == GroupField::CommentsBefore || f == GroupField::CommentsInside;
}
bool isComments(ZoneField f)
{
    return f == ZoneField::CommentsBefore || f == ZoneField::CommentsInside;
}

// Every comment line of what was written (the written groups and zones) or
// read, trimmed, in one sorted list: where it is the same, every comment
// reads back, if maybe as the next record's (one a group that writes no
// opcode had on an opcode's line).
QStringList commentLines(const Instrument& in, const SfzWritten* written)
{
    QString all = in.openingComments + in.closingComments;
    const auto add = [&all](const QString& before, const QString& inside) {
        all += before;
        all += sfzCommentTexts(inside);
    };
    if (written) {
        for (const SfzWrittenGroup& w : written->groups)
            add(in.mapGroups[static_cast<size_t>(w.group)].CommentsBefore,
                in.mapGroups[static_cast<size_t>(w.group)].CommentsInside);
        for (const SfzWrittenZone& w : written->zones)
            add(in.ZoneSamples[static_cast<size_t>(w.zone)].CommentsBefore,
                in.ZoneSamples[static_cast<size_t>(w.zone)].CommentsInside);
    } else {
        for (const mp_Groups& g : in.mapGroups)
            add(g.CommentsBefore, g.CommentsInside);
        for (const mp_Zones& z : in.ZoneSamples)
            add(z.CommentsBefore, z.CommentsInside);
    }
    for (const SfzKeptSection& k : in.keptSfzSections)
        all += k.commentsBefore;
    QStringList lines;
    for (const QStringView line : QStringView(all).split(u'\n', Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed().toString();
    lines.sort();
    return lines;
}

} // namespace

QStringList sfzInstrumentDifferences(const Instrument& saved, const Instrument& read, const SfzWritten& written)
{
    const bool commentsRead = commentLines(saved, &written) == commentLines(read, nullptr);
    QStringList out;
    const size_t groups = std::min(written.groups.size(), read.mapGroups.size());
    const size_t zones = std::min(written.zones.size(), read.ZoneSamples.size());
    if (written.groups.size() != read.mapGroups.size())
        out << QStringLiteral("%1 group(s), reads back as %2").arg(written.groups.size()).arg(read.mapGroups.size());
    if (written.zones.size() != read.ZoneSamples.size())
        out << QStringLiteral("%1 zone(s), reads back as %2").arg(written.zones.size()).arg(read.ZoneSamples.size());
    if (!commentsRead && (saved.openingComments != read.openingComments || saved.closingComments != read.closingComments)) {
        Lines lines(out, [] { return QStringLiteral("instrument"); }, false);
        lines.sameComments("comments in front", saved.openingComments, read.openingComments);
        lines.sameComments("comments behind", saved.closingComments, read.closingComments);
    }
    if (!written.looseText.isEmpty() || !read.GlobalAdditionals.isEmpty()) {
        Lines lines(out, [] { return QStringLiteral("instrument"); }, false);
        lines.sameItemsIn("extra text", written.looseText, read.GlobalAdditionals, ExtraOf::Instrument);
    }
    // Per group read back: whether its extra text lost items, which its
    // values and its zones' may have taken.
    std::vector<bool> groupExtraGoes(read.mapGroups.size(), false);
    for (size_t k = 0; k < groups; ++k) {
        const SfzWrittenGroup& w = written.groups[k];
        const mp_Groups& meant = saved.mapGroups[static_cast<size_t>(w.group)];
        groupExtraGoes[k] =
            itemsRead(meant.ExtendedParameters, read.mapGroups[k].ExtendedParameters, ExtraOf::Group) !=
            ItemsRead::Same;
        Lines lines(out, [&saved, &w] { return sfzGroupWho(saved, w.group); }, groupExtraGoes[k]);
        for (const SavedGroupField& f : kSavedGroupFields)
            if (!(commentsRead && isComments(f.id)))
                compareGroupField(f, meant, w, read.mapGroups[k], lines);
    }
    for (size_t k = 0; k < zones; ++k) {
        const SfzWrittenZone& w = written.zones[k];
        const mp_Zones& z = saved.ZoneSamples[static_cast<size_t>(w.zone)];
        const mp_Zones& r = read.ZoneSamples[k];
        QStringView extra = w.stated.has(ZoneField::ExtraText) ? QStringView(z.ExtendedParameters) : QStringView();
        // A written end=0 reads back as an item in front of the zone's own.
        QString silentEnd;
        if (w.stated.has(ZoneField::End) && z.Sampleend == 0) {
            silentEnd = QStringLiteral(" end=0") + extra.toString();
            extra = silentEnd;
        }
        const bool extraGoes = itemsRead(extra, r.ExtendedParameters, ExtraOf::Zone) != ItemsRead::Same ||
                               (r.GroupNumber >= 0 && static_cast<size_t>(r.GroupNumber) < groupExtraGoes.size() &&
                                groupExtraGoes[static_cast<size_t>(r.GroupNumber)]);
        Lines lines(out, [&saved, &w] { return sfzZoneWho(saved, w.zone); }, extraGoes);
        for (const SavedZoneField& f : kSavedZoneFields)
            if (!(commentsRead && isComments(f.id)))
                compareZoneField(f, saved, z, w, extra, read, r, lines);
    }
    return out;
}
