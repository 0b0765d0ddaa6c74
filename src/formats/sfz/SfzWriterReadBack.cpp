#include "formats/sfz/SfzWriterReadBack.h"

#include "model/Instrument.h"
#include "settings/Preferences.h"

#include <QLocale>

#include <algorithm>
#include <functional>

namespace {

// The number at the start of a text, as a lenient number parse reads it:
// leading blanks, a sign, digits with an optional point and exponent; 0 when
// nothing reads as a number.
double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (t[j] == u'+' || t[j] == u'-'))
            ++j;
        qsizetype expDigits = 0;
        while (j < n && t[j].isDigit() && t[j].unicode() < 128) {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            i = j;
    }
    bool ok = false;
    const double v = t.left(i).toDouble(&ok);
    return ok ? v : 0;
}

bool isBreakOrBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Whether two extra texts hold the same items: the same words in the same
// order, their opcode names (up to the "=") in any letter case. The reader
// keeps its own blanks between items.
bool sameItems(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    qsizetype i = 0, j = 0;
    for (;;) {
        while (i < a.size() && isBreakOrBlank(a[i]))
            ++i;
        while (j < b.size() && isBreakOrBlank(b[j]))
            ++j;
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        qsizetype ei = i, ej = j;
        while (ei < a.size() && !isBreakOrBlank(a[ei]))
            ++ei;
        while (ej < b.size() && !isBreakOrBlank(b[ej]))
            ++ej;
        const QStringView wa = a.mid(i, ei - i), wb = b.mid(j, ej - j);
        const qsizetype eq = wa.indexOf(u'=');
        const bool same = eq < 0 ? wa == wb
                                 : wb.size() > eq && wb[eq] == u'=' && wa.mid(eq) == wb.mid(eq) &&
                                       wa.left(eq).compare(wb.left(eq), Qt::CaseInsensitive) == 0;
        if (!same)
            return false;
        i = ei;
        j = ej;
    }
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
class Lines {
public:
    Lines(QStringList& out, std::function<QString()> who) : m_out(out), m_who(std::move(who)) {}

    void same(const char* what, qint64 meant, qint64 read)
    {
        if (meant != read)
            add(what, QString::number(meant), QString::number(read));
    }
    void same(const char* what, double meant, double read)
    {
        if (meant != read && !(meant != meant && read != read))
            add(what, number(meant), number(read));
    }
    void sameFlag(const char* what, bool meant, bool read)
    {
        if (meant != read)
            add(what, onOff(meant), onOff(read));
    }
    void sameItemsIn(const char* what, QStringView meant, QStringView read)
    {
        if (!sameItems(meant, read))
            add(what, shown(meant), shown(read));
    }
    void add(const char* what, const QString& meant, const QString& read)
    {
        m_out << QStringLiteral("%1: %2 %3, reads back as %4").arg(m_who(), QLatin1String(what), meant, read);
    }

private:
    QStringList& m_out;
    std::function<QString()> m_who;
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
    lines.same("low velocity", g.VeloLow > 0 ? g.VeloLow : 0, r.VeloLow);
    lines.same("high velocity", g.VeloHigh < 127 ? g.VeloHigh : 127, r.VeloHigh);
    lines.same("volume", g.Volume, r.Volume);
    lines.same("pan", g.Pan, r.Pan);
    lines.same("polyphony", g.Voices > 0 ? g.Voices : 0, r.Voices);
    lines.sameFlag("release trigger", g.TriggerOnRelease, r.TriggerOnRelease);
    lines.same("sw_last", g.sw_last_notenr >= 0 ? g.sw_last_notenr : -1, r.sw_last_notenr);
    const bool cc = g.sw_controllernr >= 0;
    lines.same("controller", cc ? g.sw_controllernr : -1, r.sw_controllernr);
    lines.same("controller low", cc ? g.sw_controllerlow : -1, r.sw_controllerlow);
    lines.same("controller high", cc ? g.sw_controllerhigh : -1, r.sw_controllerhigh);
    const auto randomBound = [&](const char* what, const QString& meant, const QString& read) {
        const std::optional<double> bound = sfzWrittenRandomBound(meant);
        if (!bound && !read.isEmpty())
            lines.add(what, QStringLiteral("none"), u'"' + read + u'"');
        else if (bound && (read.isEmpty() || leadingNumber(read) != *bound))
            lines.add(what, number(*bound), read.isEmpty() ? QStringLiteral("none") : u'"' + read + u'"');
    };
    randomBound("lorand", g.lorand, r.lorand);
    randomBound("hirand", g.hirand, r.hirand);
    lines.sameItemsIn("extra text", g.ExtendedParameters, r.ExtendedParameters);
}

void compareZone(const Instrument& in, const mp_Zones& z, const SfzWrittenZone& w, const mp_Zones& r, Lines& lines,
                 const Preferences& prefs)
{
    if (w.root)
        lines.same("root key", *w.root, r.RootKey);
    // A bound left out follows the root key as written (in Unify the key
    // centre carries the transpose, and the bounds with it); without "key="
    // the open widens it.
    if (w.low || w.keyOpcode)
        lines.same("low key", w.low ? z.KeyLow : w.root.value_or(z.RootKey), r.KeyLow);
    if (w.high || w.keyOpcode)
        lines.same("high key", w.high ? z.KeyHigh : w.root.value_or(z.RootKey), r.KeyHigh);

    const mp_Groups& g = in.mapGroups[static_cast<size_t>(z.GroupNumber)];
    const bool unify = prefs.prefs_unifyplugingurumode;
    const qint64 veloLow = unify ? std::max(z.VeloLow, g.VeloLow) : z.VeloLow;
    const qint64 veloHigh = unify ? std::min(z.VeloHigh, g.VeloHigh) : z.VeloHigh;
    lines.same("low velocity", veloLow > 0 ? veloLow : 0, r.VeloLow);
    lines.same("high velocity", veloHigh <= 126 ? veloHigh : 127, r.VeloHigh);
    lines.same("tune", z.TuneOffset, r.TuneOffset);
    if (!unify) { // there the group's level and the transpose go into other values
        lines.same("transpose", z.SemitoneOffset, r.SemitoneOffset);
        lines.same("volume", z.Volume, r.Volume);
        lines.same("pan", z.pan, r.pan);
    }
    lines.sameFlag("one shot", z.OneShot, r.OneShot);
    lines.sameFlag("constant pitch", z.ConstantPitch, r.ConstantPitch);
    const bool points = !prefs.prefs_deleteloopinfos;
    lines.same("offset", points && z.Samplestart > 0 ? z.Samplestart : -1, r.Samplestart);
    lines.same("end", points && z.Sampleend >= 0 ? z.Sampleend : -1, r.Sampleend);
    lines.same("loop start", points && z.loopstart >= 0 ? z.loopstart : -1, r.loopstart);
    lines.same("loop end", points && z.loopend >= 0 ? z.loopend : -1, r.loopend);
    const QStringView extra = prefs.prefs_skipextendedparams ? QStringView() : QStringView(z.ExtendedParameters);
    lines.sameItemsIn("extra text", extra, r.ExtendedParameters);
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
    const double v = leadingNumber(text);
    if (v > 0 && v < 1)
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
        Lines lines(out, [] { return QStringLiteral("instrument"); });
        lines.sameItemsIn("extra text", written.looseText, read.GlobalAdditionals);
    }
    for (size_t k = 0; k < groups; ++k) {
        const qint64 g = written.groups[k];
        Lines lines(out, [&saved, g] { return groupWho(saved, g); });
        compareGroup(saved.mapGroups[static_cast<size_t>(g)], read.mapGroups[k], lines, prefs);
    }
    for (size_t k = 0; k < zones; ++k) {
        const SfzWrittenZone& w = written.zones[k];
        const mp_Zones& z = saved.ZoneSamples[static_cast<size_t>(w.zone)];
        const mp_Zones& r = read.ZoneSamples[k];
        Lines lines(out, [&w, &z] { return QStringLiteral("zone %1 (%2)").arg(w.zone).arg(z.Samplename); });
        // The groups by their numbers in each instrument, the read one's as the text has them.
        if (r.GroupNumber != w.group)
            lines.add("in", groupWho(saved, z.GroupNumber),
                      QStringLiteral("the text's ") + groupWho(read, r.GroupNumber));
        compareZone(saved, z, w, r, lines, prefs);
    }
    return out;
}
