#include "formats/dspreset/DspresetPlayed.h"

#include "formats/sfz/SfzReaderHelpers.h"
#include "model/FieldNumbers.h"
#include "model/Instrument.h"
#include "model/SfzWords.h"

#include <QLocale>

#include <algorithm>

QString dspresetDecimalText(double v)
{
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

QString dspresetNameOf(SfzOpField field)
{
    return sfzEntryOf(field).name.toString();
}

namespace {

// The last item of either name (other empty for one name) in a text.
QStringView lastItem(QStringView text, QStringView name, QStringView other)
{
    const QStringView v = sfzLastItemValue(text, name);
    if (other.isEmpty())
        return v;
    const QStringView a = sfzLastItemValue(text, other);
    return v.isNull() || (!a.isNull() && a.data() > v.data()) ? a : v;
}

DspresetItem playedItem(const mp_Zones& z, const mp_Groups& g, QStringView name, QStringView other)
{
    if (const QStringView own = lastItem(z.ExtendedParameters, name, other); !own.isNull())
        return {own, true};
    return {lastItem(g.ExtendedParameters, name, other), false};
}

} // namespace

QStringView dspresetLastItem(QStringView text, const SfzOpcodeEntry& entry)
{
    return lastItem(text, entry.name, entry.otherName());
}

DspresetItem dspresetPlayedItem(const mp_Zones& z, const mp_Groups& g, const SfzOpcodeEntry& entry)
{
    return playedItem(z, g, entry.name, entry.otherName());
}

DspresetItem dspresetPlayedItem(const mp_Zones& z, const mp_Groups& g, QStringView opcode)
{
    return playedItem(z, g, opcode, {});
}

double dspresetItemNumber(const SfzOpcodeEntry& entry, QStringView value, double fallback)
{
    if (value.isNull())
        return fallback;
    double number = entry.byDefault;
    return sfzEntryNumber(entry, value, number) ? number : entry.byDefault;
}

// Its line's where that states it (an item of its text, or the field off
// the opcode's default), else its group's (the group's field of that
// opcode, or an item of the group's text), else the default. A fraction in
// a velocity bound plays from (up to) the next whole velocity, in the
// keyboard's range.
double dspresetPlayedValue(const mp_Zones& z, const mp_Groups& g, ZoneField id)
{
    const SavedZoneField* f = nullptr;
    for (const SavedZoneField& field : kSavedZoneFields)
        if (field.id == id)
            f = &field;
    Q_ASSERT(f && f->rule == SavedRule::ByEntry);
    if (!f || f->rule != SavedRule::ByEntry)
        return f ? savedNumber(z, *f) : 0.0; // no entry to play it by: the zone's own
    const SfzOpcodeEntry& entry = sfzEntryOf(f->opcode);
    const auto item = [&entry](QStringView v) {
        return sfzEntryFieldValue(entry, dspresetItemNumber(entry, v, entry.byDefault));
    };
    const DspresetItem played = dspresetPlayedItem(z, g, entry);
    if (played.own)
        return item(played.value);
    if (const double own = savedNumber(z, *f); own != entry.byDefault)
        return own;
    if (const SavedGroupField* group = savedFieldOf(kSavedGroupFields, f->opcode))
        return savedNumber(g, *group);
    return played.isNull() ? entry.byDefault : item(played.value);
}

double dspresetPlayedNumber(const mp_Zones& z, const mp_Groups& g, SfzOpField opcode)
{
    const SfzOpcodeEntry& entry = sfzEntryOf(opcode);
    return dspresetItemNumber(entry, dspresetPlayedItem(z, g, entry).value, entry.byDefault);
}

DspresetVelocities dspresetPlayedVelocities(const mp_Zones& z, const mp_Groups& g)
{
    return {static_cast<qint64>(dspresetPlayedValue(z, g, ZoneField::VeloLow)),
            static_cast<qint64>(dspresetPlayedValue(z, g, ZoneField::VeloHigh))};
}

qint64 dspresetKeyItem(SfzOpField field, QStringView v)
{
    const SfzOpcodeEntry& entry = sfzEntryOf(field);
    if (v.isNull())
        return -1;
    const double key = dspresetItemNumber(entry, v, -1);
    return key >= 0 ? static_cast<qint64>(key) : -2;
}

int dspresetPlayedLoopMode(const mp_Zones& z, const mp_Groups& g)
{
    // The region's own item is written behind its one-shot flag and wins
    // over it; a word players do not know still replaces the group's.
    const SfzOpcodeEntry& entry = sfzEntryOf(SfzOpField::LoopMode);
    const DspresetItem item = dspresetPlayedItem(z, g, entry);
    if (!item.own && z.OneShot)
        return sfzword::OneShot;
    return item.isNull() ? -1 : sfzEntryWord(entry, item.value.trimmed());
}

DspresetEnvelope dspresetPlayedEnvelope(const mp_Zones& z, const mp_Groups& g)
{
    // Players take a time below 0 as none and hold the sustain level in 0 to 100 %.
    const auto time = [&](SfzOpField opcode) { return std::max(0.0, dspresetPlayedNumber(z, g, opcode)); };
    return {time(SfzOpField::AmpegAttack), time(SfzOpField::AmpegDecay),
            std::clamp(dspresetPlayedNumber(z, g, SfzOpField::AmpegSustain), 0.0, 100.0) / 100.0,
            time(SfzOpField::AmpegRelease)};
}

DspresetEnvelope dspresetDefaultEnvelope()
{
    return dspresetPlayedEnvelope(mp_Zones{}, mp_Groups{});
}

double dspresetPlayedVolume(const mp_Zones& z, const mp_Groups& g)
{
    // Each stage's volume reads as a volume does; players add all of them.
    const SfzOpcodeEntry& volume = sfzEntryOf(SfzOpField::Volume);
    double sum = dspresetPlayedValue(z, g, ZoneField::Volume);
    for (const QStringView stage : {u"global_volume", u"master_volume", u"group_volume"})
        sum += dspresetItemNumber(volume, dspresetPlayedItem(z, g, stage).value, 0.0);
    return sum;
}

int dspresetGroupTrigger(const mp_Groups& g)
{
    if (g.TriggerOnRelease)
        return sfzword::Release;
    const SfzOpcodeEntry& entry = sfzEntryOf(SfzOpField::Trigger);
    const QStringView v = dspresetLastItem(g.ExtendedParameters, entry);
    return v.isNull() ? sfzword::Attack : std::max(0, sfzEntryWord(entry, v.trimmed()));
}

int dspresetPlayedTrigger(const mp_Zones& z, const mp_Groups& g)
{
    // The group's flag stands behind its text's items.
    const SfzOpcodeEntry& entry = sfzEntryOf(SfzOpField::Trigger);
    const DspresetItem item = dspresetPlayedItem(z, g, entry);
    return item.own ? std::max(0, sfzEntryWord(entry, item.value.trimmed())) : dspresetGroupTrigger(g);
}

double dspresetPlayedVelTrack(const mp_Zones& z, const mp_Groups& g)
{
    return dspresetPlayedNumber(z, g, SfzOpField::AmpVeltrack);
}

qint64 dspresetPlayedPoint(const mp_Zones& z, const mp_Groups& g, SfzOpField opcode, qint64 field, bool fieldSet)
{
    const SfzOpcodeEntry& entry = sfzEntryOf(opcode);
    const auto read = [](QStringView v) {
        qint64 n = -1;
        return ReadSfzWholeNumber(v, n) && n >= 0 ? n : qint64(-1);
    };
    const DspresetItem item = dspresetPlayedItem(z, g, entry);
    if (!item.own && fieldSet)
        return field;
    return item.isNull() ? -1 : read(item.value);
}

std::pair<double, double> dspresetControllerValues(qint64 cc)
{
    constexpr double kUnit = 127;
    switch (cc) {
    case 128:
    case 136: return {-kUnit, kUnit};
    case 140: return {-127 * kUnit, 127 * kUnit};
    case 141: return {0, 127 * kUnit};
    default: return {0, kUnit};
    }
}

std::map<qint64, std::pair<double, double>> dspresetControllerRanges(const mp_Zones& z, const mp_Groups& g,
                                                                    QStringView prefix, qint64 heldByGroup)
{
    std::map<qint64, std::pair<double, double>> out;
    const QString lo = prefix.toString() + QLatin1String("locc");
    const QString hi = prefix.toString() + QLatin1String("hicc");
    const SfzOpcodeEntry& loEntry = sfzEntryOf(SfzOpField::LoCC);
    const SfzOpcodeEntry& hiEntry = sfzEntryOf(SfzOpField::HiCC);
    dspresetForEachPlayedItem(z, g, [&](QStringView name, QStringView item, bool own) {
        const bool low = name.startsWith(lo, Qt::CaseInsensitive);
        if (!low && !name.startsWith(hi, Qt::CaseInsensitive))
            return;
        qint64 cc = -1;
        const SfzOpcodeEntry* entry = sfzOpcodeEntry(name.mid(prefix.size()).toString().toLower(), &cc);
        // A bound is the value's first word.
        QStringView value = item.mid(name.size() + 1);
        for (qsizetype i = 0; i < value.size(); ++i)
            if (isSfzBlankOrBreak(value[i])) {
                value = value.first(i);
                break;
            }
        double bound = 0;
        if (!entry || cc < 0 || (!own && cc == heldByGroup) || !sfzEntryNumber(*entry, value, bound))
            return;
        auto it = out.try_emplace(cc, loEntry.byDefault, hiEntry.byDefault).first;
        (low ? it->second.first : it->second.second) =
            cc < kSfzFirstPlayerController ? sfzEntryFieldValue(*entry, bound) : bound;
    });
    return out;
}

double dspresetPlayedReleaseDecay(const mp_Zones& z, const mp_Groups& g)
{
    const int trigger = dspresetPlayedTrigger(z, g);
    if (trigger != sfzword::Release && trigger != sfzword::ReleaseKey)
        return 0;
    return std::max(dspresetPlayedNumber(z, g, SfzOpField::RtDecay), sfzEntryOf(SfzOpField::RtDecay).lo);
}

DspresetSilencing dspresetPlayedSilencing(const mp_Zones& z, const mp_Groups& g)
{
    const SfzOpcodeEntry& mode = sfzEntryOf(SfzOpField::OffMode);
    const SfzOpcodeEntry& time = sfzEntryOf(SfzOpField::OffTime);
    const DspresetItem modeItem = dspresetPlayedItem(z, g, mode);
    const DspresetItem timeItem = dspresetPlayedItem(z, g, time);
    DspresetSilencing out;
    // A word players do not know is the default.
    out.modeAlone =
        modeItem.isNull() ? sfzword::Fast : std::max(0, sfzEntryWord(mode, modeItem.value.trimmed()));
    out.mode = timeItem.after(modeItem) ? sfzword::Time : out.modeAlone;
    out.seconds = dspresetItemNumber(time, timeItem.value, time.byDefault);
    return out;
}
