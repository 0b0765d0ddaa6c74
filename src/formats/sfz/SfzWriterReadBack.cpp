#include "formats/sfz/SfzWriterReadBack.h"

#include "formats/sfz/SfzReaderHelpers.h"
#include "model/FieldNumbers.h"
#include "model/Instrument.h"
#include "settings/Preferences.h"

#include <QLocale>

#include <algorithm>
#include <functional>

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

// An extra text as a list line shows it: on one line, trimmed.
QString shown(QStringView text)
{
    QString s = text.trimmed().toString();
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(u'\r', u' ').replace(u'\n', u' ');
    return u'"' + s + u'"';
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

QString groupWho(const Instrument& in, qint64 g)
{
    if (g < 0 || static_cast<size_t>(g) >= in.mapGroups.size())
        return QStringLiteral("no group");
    const QString name = in.mapGroups[static_cast<size_t>(g)].Name.trimmed();
    return name.isEmpty() ? QStringLiteral("group %1").arg(g) : QStringLiteral("group %1 (%2)").arg(g).arg(name);
}

void compareGroup(const mp_Groups& g, const mp_Groups& r, Lines& lines, const Preferences& prefs)
{
    const QString name = sfzWrittenGroupName(g.Name);
    if (!name.isEmpty() && name != r.Name)
        lines.add("name", u'"' + name + u'"', u'"' + r.Name + u'"');
    if (prefs.prefs_unifyplugingurumode)
        return; // the group values went into the regions
    lines.same("low velocity", g.VeloLow > 0, g.VeloLow > 0 ? g.VeloLow : 0, r.VeloLow);
    lines.same("high velocity", g.VeloHigh < 127, g.VeloHigh < 127 ? g.VeloHigh : 127, r.VeloHigh);
    lines.same("volume", g.Volume != 0.0, g.Volume, r.Volume);
    lines.same("pan", g.Pan != 0.0, g.Pan, r.Pan);
    lines.same("polyphony", g.Voices > 0, g.Voices > 0 ? g.Voices : 0, r.Voices);
    lines.sameFlag("release trigger", g.TriggerOnRelease, r.TriggerOnRelease);
    const bool note = g.sw_last_notenr >= 0;
    lines.same("sw_last", note, note ? g.sw_last_notenr : -1, r.sw_last_notenr);
    const bool cc = g.sw_controllernr >= 0;
    lines.same("controller", cc, cc ? g.sw_controllernr : -1, r.sw_controllernr);
    lines.same("controller low", cc, cc ? g.sw_controllerlow : -1, r.sw_controllerlow);
    lines.same("controller high", cc, cc ? g.sw_controllerhigh : -1, r.sw_controllerhigh);
    const auto randomBound = [&](const char* what, const QString& meant, const QString& read) {
        const std::optional<double> bound = sfzWrittenRandomBound(meant);
        const QString readShown = read.isEmpty() ? QStringLiteral("none") : u'"' + read + u'"';
        if (!bound && !meant.trimmed().isEmpty())
            lines.add(what, u'"' + meant + u'"', readShown); // not written: no number from 0 to 1
        else if (bound ? read.isEmpty() || sfzWrittenRandomBound(read) != bound : !read.isEmpty())
            lines.differs(what, bound.has_value(), bound ? number(*bound) : QStringLiteral("none"), readShown);
    };
    randomBound("lorand", g.lorand, r.lorand);
    randomBound("hirand", g.hirand, r.hirand);
    lines.sameItemsIn("extra text", g.ExtendedParameters, r.ExtendedParameters, ExtraOf::Group);
}

void compareZone(const Instrument& in, const mp_Zones& z, const SfzWrittenZone& w, const mp_Zones& r, Lines& lines,
                 const Preferences& prefs)
{
    if (w.root)
        lines.same("root key", true, *w.root, r.RootKey);
    // A bound left out follows the root key as written (in Unify the key
    // centre carries the transpose, and the bounds with it); without "key="
    // the open widens it.
    if (w.low || w.keyOpcode)
        lines.same("low key", true, w.low ? z.KeyLow : w.root.value_or(z.RootKey), r.KeyLow);
    if (w.high || w.keyOpcode)
        lines.same("high key", true, w.high ? z.KeyHigh : w.root.value_or(z.RootKey), r.KeyHigh);

    const mp_Groups& g = in.mapGroups[static_cast<size_t>(z.GroupNumber)];
    const bool unify = prefs.prefs_unifyplugingurumode;
    const qint64 veloLow = unify ? std::max(z.VeloLow, g.VeloLow) : z.VeloLow;
    const qint64 veloHigh = unify ? std::min(z.VeloHigh, g.VeloHigh) : z.VeloHigh;
    lines.same("low velocity", veloLow > 0, veloLow > 0 ? veloLow : 0, r.VeloLow);
    lines.same("high velocity", veloHigh <= 126, veloHigh <= 126 ? veloHigh : 127, r.VeloHigh);
    lines.same("tune", z.TuneOffset != 0, z.TuneOffset, r.TuneOffset);
    if (!unify) { // there the group's level and the transpose go into other values
        lines.same("transpose", z.SemitoneOffset != 0, z.SemitoneOffset, r.SemitoneOffset);
        lines.same("volume", z.Volume != 0.0, z.Volume, r.Volume);
        lines.same("pan", z.pan != 0.0, z.pan, r.pan);
    }
    lines.sameFlag("one shot", z.OneShot, r.OneShot);
    lines.sameFlag("constant pitch", z.ConstantPitch, r.ConstantPitch);
    const bool points = !prefs.prefs_deleteloopinfos;
    const auto point = [&](const char* what, bool written, qint64 meant, qint64 read) {
        lines.same(what, points && written, points && written ? meant : -1, read);
    };
    point("offset", z.Samplestart > 0, z.Samplestart, r.Samplestart);
    point("end", z.Sampleend >= 0, z.Sampleend, r.Sampleend);
    point("loop start", z.loopstart >= 0, z.loopstart, r.loopstart);
    point("loop end", z.loopend >= 0, z.loopend, r.loopend);
    const QStringView extra = prefs.prefs_skipextendedparams ? QStringView() : QStringView(z.ExtendedParameters);
    lines.sameItemsIn("extra text", extra, r.ExtendedParameters, ExtraOf::Zone);
}

} // namespace

QString sfzWrittenGroupName(const QString& name)
{
    QString s = name.trimmed();
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(u'\r', u' ').replace(u'\n', u' ');
    return s;
}

std::optional<double> sfzWrittenRandomBound(const QString& text)
{
    // "," reads as the decimal point, as in every number field.
    bool found = false;
    const double v = ReadLeadingNumber(QString(text).replace(u',', u'.').trimmed(), &found);
    if (found && v >= 0 && v <= 1)
        return v;
    return std::nullopt;
}

QStringList sfzInstrumentDifferences(const Instrument& saved, const Instrument& read, const SfzWritten& written,
                                     const Preferences& prefs)
{
    QStringList out;
    const size_t groups = std::min(written.groups.size(), read.mapGroups.size());
    const size_t zones = std::min(written.zones.size(), read.ZoneSamples.size());
    if (written.groups.size() != read.mapGroups.size())
        out << QStringLiteral("%1 group(s), reads back as %2").arg(written.groups.size()).arg(read.mapGroups.size());
    if (written.zones.size() != read.ZoneSamples.size())
        out << QStringLiteral("%1 zone(s), reads back as %2").arg(written.zones.size()).arg(read.ZoneSamples.size());
    if (!written.looseText.isEmpty() || !read.GlobalAdditionals.isEmpty()) {
        Lines lines(out, [] { return QStringLiteral("instrument"); }, false);
        lines.sameItemsIn("extra text", written.looseText, read.GlobalAdditionals, ExtraOf::Instrument);
    }
    // Per group read back: whether its extra text lost items, which its
    // values and its zones' may have taken.
    std::vector<bool> groupExtraGoes(read.mapGroups.size(), false);
    for (size_t k = 0; k < groups; ++k) {
        const qint64 g = written.groups[k];
        const mp_Groups& meant = saved.mapGroups[static_cast<size_t>(g)];
        groupExtraGoes[k] =
            itemsRead(meant.ExtendedParameters, read.mapGroups[k].ExtendedParameters, ExtraOf::Group) !=
            ItemsRead::Same;
        Lines lines(out, [&saved, g] { return groupWho(saved, g); }, groupExtraGoes[k]);
        compareGroup(meant, read.mapGroups[k], lines, prefs);
    }
    for (size_t k = 0; k < zones; ++k) {
        const SfzWrittenZone& w = written.zones[k];
        const mp_Zones& z = saved.ZoneSamples[static_cast<size_t>(w.zone)];
        const mp_Zones& r = read.ZoneSamples[k];
        const QStringView extra = prefs.prefs_skipextendedparams ? QStringView() : QStringView(z.ExtendedParameters);
        const bool extraGoes = itemsRead(extra, r.ExtendedParameters, ExtraOf::Zone) != ItemsRead::Same ||
                               (r.GroupNumber >= 0 && static_cast<size_t>(r.GroupNumber) < groupExtraGoes.size() &&
                                groupExtraGoes[static_cast<size_t>(r.GroupNumber)]);
        Lines lines(out, [&w, &z] { return QStringLiteral("zone %1 (%2)").arg(w.zone).arg(z.Samplename); },
                    extraGoes);
        // The groups by their numbers in each instrument, the read one's as the text has them.
        if (r.GroupNumber != w.group)
            lines.add("in", groupWho(saved, z.GroupNumber),
                      QStringLiteral("the text's ") + groupWho(read, r.GroupNumber));
        compareZone(saved, z, w, r, lines, prefs);
    }
    return out;
}
