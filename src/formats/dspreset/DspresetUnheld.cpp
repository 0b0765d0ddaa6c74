#include "formats/dspreset/DspresetUnheld.h"

#include "formats/dspreset/DspresetCarried.h"
#include "formats/dspreset/DspresetPlayed.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "model/Instrument.h"
#include "model/SfzWords.h"

#include <QSet>

#include <cmath>
#include <cstring>

using F = SfzOpField;

std::vector<DspresetUnheld> dspresetUnheldSwitchesAndFades(const mp_Zones& z, const mp_Groups& g, qint64 groupKey)
{
    std::vector<DspresetUnheld> why;
    // One that names no key leaves the zone none, which differs only from
    // a group's keyswitch.
    const QStringView ownItem = dspresetLastItem(z.ExtendedParameters, sfzEntryOf(F::SwLast));
    const qint64 own = dspresetKeyItem(F::SwLast, ownItem);
    if ((own >= 0 || (own == -2 && groupKey >= 0)) && own != groupKey)
        why.push_back({QStringLiteral("a keyswitch of the zone's own (the preset switches whole groups)"),
                       dspresetNameOf(F::SwLast) + u'=' + ownItem.toString().trimmed() +
                           (groupKey >= 0 ? QStringLiteral(" (its group's: %1)").arg(groupKey) : QString())});
    // sfizz passes over the keyswitch range; players that keep its keys for
    // keyswitches differ only on a zone whose keys lie in it.
    if (sfzMayHoldSwitchOrFade(z.ExtendedParameters) || sfzMayHoldSwitchOrFade(g.ExtendedParameters)) {
        QStringList items;
        const auto bound = [&](SfzOpField field) {
            const SfzOpcodeEntry& entry = sfzEntryOf(field);
            const QStringView v = dspresetPlayedItem(z, g, entry).value;
            if (!v.isNull())
                items << entry.name.toString() + u'=' + v.toString().trimmed();
            return static_cast<qint64>(dspresetItemNumber(entry, v, entry.byDefault));
        };
        const qint64 lo = bound(F::SwLokey), hi = bound(F::SwHikey);
        if (!items.isEmpty() && z.KeyLow <= hi && z.KeyHigh >= lo)
            why.push_back({QString::fromLatin1(kDspresetSwitchRange),
                           items.join(u' ') + QStringLiteral(" (its keys %1 to %2)").arg(z.KeyLow).arg(z.KeyHigh)});
    }
    static const SfzOpField kUnheld[] = {
        F::SwLolast,   F::SwHilast,   F::SwUp,        F::SwDown,      F::SwPrevious, F::XfinLokey, F::XfinHikey,
        F::XfoutLokey, F::XfoutHikey, F::XfinLovel,   F::XfinHivel,   F::XfoutLovel, F::XfoutHivel,
    };
    if (!sfzMayHoldSwitchOrFade(z.ExtendedParameters) && !sfzMayHoldSwitchOrFade(g.ExtendedParameters))
        return why;
    for (const SfzOpField opcode : kUnheld) {
        const SfzOpcodeEntry& entry = sfzEntryOf(opcode);
        const char* kind = dspresetOpcodeRow(entry.name)->as;
        const QStringView v = dspresetPlayedItem(z, g, entry).value;
        if (v.isNull())
            continue;
        // A keyswitch players read as optional sets none where its value
        // names no key.
        if (entry.kind == SfzValueKind::Key && dspresetItemNumber(entry, v, -1) < 0)
            continue;
        const QString item = entry.name.toString() + u'=' + v.toString().trimmed();
        if (!why.empty() && why.back().kind == QLatin1String(kind))
            why.back().detail += u' ' + item;
        else
            why.push_back({QString::fromLatin1(kind), item});
    }
    return why;
}

namespace {

// The controller an opcode's name holds behind one of the prefixes (in
// lower case), or -1: "locc64" of "locc" is 64.
qint64 controllerIn(QStringView name, std::initializer_list<QStringView> prefixes)
{
    const SfzNumberedName numbered = sfzNumberedName(name);
    for (const QStringView prefix : prefixes)
        if (!numbered.stem.isEmpty() && numbered.stem.compare(prefix, Qt::CaseInsensitive) == 0)
            return numbered.number;
    return -1;
}

// Whether the export names an opcode by the kind of its row.
bool namedAs(QStringView name, const char* kind)
{
    const DspresetOpcodeRow* row = dspresetOpcodeRow(name);
    return row && row->how == DspresetCarry::Named && std::strcmp(row->as, kind) == 0;
}

// Calls f with the name and the whole item of each item of a text, its
// value's words all (as the editor splits items).
template <class F>
void forEachItem(QStringView text, F&& f)
{
    forEachSfzItem(text, [&](QStringView name, qsizetype, qsizetype start, qsizetype end) {
        f(name, text.mid(start, end - start));
    });
}

// The items the zone plays with that pass the test, one text.
template <class Test>
QString itemsOf(const mp_Zones& z, const mp_Groups& g, Test test)
{
    QStringList out;
    dspresetForEachPlayedItem(z, g, [&](QStringView name, QStringView item, bool) {
        if (test(name))
            out << item.toString();
    });
    return out.join(u' ');
}

} // namespace

QHash<qint64, QString> dspresetControllerStarts(const Instrument& in)
{
    QHash<qint64, QString> starts;
    for (const SfzKeptSection& section : in.keptSfzSections) {
        if (!section.text.trimmed().startsWith(QLatin1String("<control>")))
            continue;
        forEachItem(section.text, [&starts](QStringView name, QStringView item) {
            const qint64 cc = controllerIn(name, {u"set_cc", u"set_hdcc", u"set_realcc"});
            if (cc >= 0)
                starts.insert(cc, item.toString());
        });
    }
    return starts;
}

std::vector<DspresetUnheld> dspresetUnheldSound(const mp_Zones& z, const mp_Groups& g, int loopMode,
                                                const QHash<qint64, QString>& controllerStarts)
{
    std::vector<DspresetUnheld> why;
    const QString stages =
        itemsOf(z, g, [](QStringView name) { return namedAs(name, kDspresetEnvelopeStages); });
    if (!stages.isEmpty())
        why.push_back({QString::fromLatin1(kDspresetEnvelopeStages), stages});
    if (loopMode == sfzword::LoopSustain)
        why.push_back({QStringLiteral("sustain loops (the preset loops on after the key is let go)"),
                       dspresetNameOf(F::LoopMode) + QStringLiteral("=loop_sustain")});
    const QString ranges = itemsOf(z, g, [](QStringView name) { return namedAs(name, kDspresetFineRanges); });
    if (!ranges.isEmpty())
        why.push_back({QString::fromLatin1(kDspresetFineRanges), ranges});
    if (g.sw_controllernr >= 0 && controllerStarts.contains(g.sw_controllernr))
        why.push_back({QStringLiteral("controller start values of <control> (the preset starts no controller "
                                      "at a value)"),
                       QStringLiteral("%1, on which its group's range of controller %2 depends")
                           .arg(controllerStarts.value(g.sw_controllernr))
                           .arg(g.sw_controllernr)});
    return why;
}

const DspresetOpcodeRow* dspresetOpcodeRow(QStringView name)
{
    const QString lower = name.toString().toLower();
    // A number at the end stands as "&".
    const SfzNumberedName numbered = sfzNumberedName(lower);
    const DspresetOpcodeRow* byPrefix = nullptr;
    for (const DspresetOpcodeRow& row : kDspresetOpcodes) {
        if (row.name == lower || (!numbered.stem.isEmpty() && row.name.endsWith(u'&') &&
                                  row.name.chopped(1) == numbered.stem))
            return &row;
        if (!byPrefix && row.name.endsWith(u'*') && lower.startsWith(row.name.chopped(1)))
            byPrefix = &row;
    }
    return byPrefix;
}

std::vector<DspresetUnheld> dspresetUnheldOpcodes(const mp_Zones& z, const mp_Groups& g)
{
    std::vector<DspresetUnheld> why;
    const auto add = [&why](QStringView name, QStringView item) {
        const QString kind = name.toString().toLower() + QStringLiteral(" (the preset has no place for it)");
        for (DspresetUnheld& u : why)
            if (u.kind == kind) {
                u.detail += u' ' + item.toString();
                return;
            }
        why.push_back({kind, item.toString()});
    };
    dspresetForEachPlayedItem(z, g, [&](QStringView name, QStringView item, bool) {
        if (!dspresetOpcodeRow(name))
            add(name, item);
    });
    return why;
}

std::optional<DspresetUnheld> dspresetUnheldVelocityCurve(const mp_Zones& z, const mp_Groups& g, double track,
                                                          double presetTrack)
{
    // Tracking players invert, or the preset's none, is named as tracking.
    if (track <= 0.0 || presetTrack <= 0.0)
        return std::nullopt;
    bool curve = false;
    for (const QString* text : {&z.ExtendedParameters, &g.ExtendedParameters})
        forEachItem(*text, [&curve](QStringView name, QStringView) {
            const qint64 point = controllerIn(name, {u"amp_velcurve_"});
            curve = curve || (point >= 0 && point <= 127);
        });
    if (curve)
        return std::nullopt;
    // Players' gain is 1 - t (1 - v^2), the preset's 1 - t (1 - v), of the
    // fraction t; past 100 % players' falls below 0 and sounds inverted.
    constexpr double kHalf = 0.5;
    const auto below = [](double gain) {
        return dspresetDecimalText(std::round(-200.0 * std::log10(std::abs(gain))) / 10) + QStringLiteral(" dB");
    };
    const double played = 1.0 - track / 100 * (1.0 - kHalf * kHalf);
    return DspresetUnheld{
        QStringLiteral("velocity an SFZ player squares where no amp_velcurve_N gives a curve (at amp_veltrack=100 "
                       "half velocity about 12 dB below full), which the preset tracks in a straight line (about "
                       "6 dB) and so plays soft notes louder"),
        QStringLiteral("amp_veltrack=%1, half velocity %2 (in the preset %3)")
            .arg(dspresetDecimalText(track),
                 std::abs(played) < 1e-6 ? QStringLiteral("silent") : below(played) + QStringLiteral(" below full"),
                 below(1.0 - presetTrack / 100 * (1.0 - kHalf)))};
}
