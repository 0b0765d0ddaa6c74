#include "formats/dspreset/DspresetPlayed.h"

#include "formats/sfz/SfzReaderHelpers.h"
#include "model/FieldNumbers.h"
#include "model/Instrument.h"
#include "model/SfzWords.h"

#include <QLocale>

#include <algorithm>
#include <set>

QString dspresetDecimalText(double v)
{
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

QString dspresetNameOf(SfzOpField field)
{
    return sfzEntryOf(field).name.toString();
}

QStringView dspresetLastItem(QStringView text, const SfzOpcodeEntry& entry)
{
    const QStringView v = sfzLastItemValue(text, entry.name);
    if (entry.otherName().isEmpty())
        return v;
    const QStringView a = sfzLastItemValue(text, entry.otherName());
    return v.isNull() || (!a.isNull() && a.data() > v.data()) ? a : v;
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
    if (const QStringView v = dspresetLastItem(z.ExtendedParameters, entry); !v.isNull())
        return item(v);
    if (const double own = savedNumber(z, *f); own != entry.byDefault)
        return own;
    if (const SavedGroupField* group = savedFieldOf(kSavedGroupFields, f->opcode))
        return savedNumber(g, *group);
    const QStringView v = dspresetLastItem(g.ExtendedParameters, entry);
    return v.isNull() ? entry.byDefault : item(v);
}

double dspresetPlayedItem(const mp_Zones& z, const mp_Groups& g, SfzOpField opcode)
{
    const SfzOpcodeEntry& entry = sfzEntryOf(opcode);
    QStringView v = dspresetLastItem(z.ExtendedParameters, entry);
    if (v.isNull())
        v = dspresetLastItem(g.ExtendedParameters, entry);
    return dspresetItemNumber(entry, v, entry.byDefault);
}

DspresetVelocities dspresetPlayedVelocities(const mp_Zones& z, const mp_Groups& g)
{
    return {static_cast<qint64>(dspresetPlayedValue(z, g, ZoneField::VeloLow)),
            static_cast<qint64>(dspresetPlayedValue(z, g, ZoneField::VeloHigh))};
}

qint64 dspresetKeyItem(QStringView text, SfzOpField field)
{
    const SfzOpcodeEntry& entry = sfzEntryOf(field);
    const QStringView v = sfzLastItemValue(text, entry.name);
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
    if (const QStringView v = dspresetLastItem(z.ExtendedParameters, entry); !v.isNull())
        return sfzEntryWord(entry, v.trimmed());
    if (z.OneShot)
        return sfzword::OneShot;
    const QStringView v = dspresetLastItem(g.ExtendedParameters, entry);
    return v.isNull() ? -1 : sfzEntryWord(entry, v.trimmed());
}

DspresetEnvelope dspresetPlayedEnvelope(const mp_Zones& z, const mp_Groups& g)
{
    // Players take a time below 0 as none and hold the sustain level in 0 to 100 %.
    const auto time = [&](SfzOpField opcode) { return std::max(0.0, dspresetPlayedItem(z, g, opcode)); };
    return {time(SfzOpField::AmpegAttack), time(SfzOpField::AmpegDecay),
            std::clamp(dspresetPlayedItem(z, g, SfzOpField::AmpegSustain), 0.0, 100.0) / 100.0,
            time(SfzOpField::AmpegRelease)};
}

DspresetEnvelope dspresetDefaultEnvelope()
{
    return dspresetPlayedEnvelope(mp_Zones{}, mp_Groups{});
}

QStringView dspresetPlayedText(const mp_Zones& z, const mp_Groups& g, QStringView opcode)
{
    const QStringView own = sfzLastItemValue(z.ExtendedParameters, opcode);
    return own.isNull() ? sfzLastItemValue(g.ExtendedParameters, opcode) : own;
}

double dspresetPlayedVolume(const mp_Zones& z, const mp_Groups& g)
{
    // Each stage's volume reads as a volume does; players add all of them.
    const SfzOpcodeEntry& volume = sfzEntryOf(SfzOpField::Volume);
    double sum = dspresetPlayedValue(z, g, ZoneField::Volume);
    for (const QStringView stage : {u"global_volume", u"master_volume", u"group_volume"})
        sum += dspresetItemNumber(volume, dspresetPlayedText(z, g, stage), 0.0);
    return sum;
}

qint64 dspresetPlayedWhole(const mp_Zones& z, const mp_Groups& g, QStringView opcode, qint64 fallback)
{
    const QStringView v = dspresetPlayedText(z, g, opcode);
    qint64 n = fallback;
    return !v.isNull() && ReadSfzWholeNumber(v, n) ? n : fallback;
}

int dspresetGroupTrigger(const mp_Groups& g)
{
    if (g.TriggerOnRelease)
        return sfzword::Release;
    const SfzOpcodeEntry& entry = sfzEntryOf(SfzOpField::Trigger);
    const QStringView v = sfzLastItemValue(g.ExtendedParameters, entry.name);
    return v.isNull() ? sfzword::Attack : std::max(0, sfzEntryWord(entry, v.trimmed()));
}

int dspresetPlayedTrigger(const mp_Zones& z, const mp_Groups& g)
{
    const SfzOpcodeEntry& entry = sfzEntryOf(SfzOpField::Trigger);
    const QStringView v = sfzLastItemValue(z.ExtendedParameters, entry.name);
    return v.isNull() ? dspresetGroupTrigger(g) : std::max(0, sfzEntryWord(entry, v.trimmed()));
}

double dspresetPlayedVelTrack(const mp_Zones& z, const mp_Groups& g)
{
    return dspresetPlayedItem(z, g, SfzOpField::AmpVeltrack);
}

qint64 dspresetPlayedPoint(const mp_Zones& z, const mp_Groups& g, SfzOpField opcode, qint64 field, bool fieldSet)
{
    const SfzOpcodeEntry& entry = sfzEntryOf(opcode);
    const auto read = [](QStringView v) {
        qint64 n = -1;
        return ReadSfzWholeNumber(v, n) && n >= 0 ? n : qint64(-1);
    };
    if (const QStringView v = dspresetLastItem(z.ExtendedParameters, entry); !v.isNull())
        return read(v);
    if (fieldSet)
        return field;
    const QStringView v = dspresetLastItem(g.ExtendedParameters, entry);
    return v.isNull() ? -1 : read(v);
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
    std::set<QString> own;
    const QString lo = prefix.toString() + QLatin1String("locc");
    const QString hi = prefix.toString() + QLatin1String("hicc");
    const auto take = [&](QStringView text, bool isOwn) {
        forEachSfzWord(text, [&](QStringView word) {
            const QStringView name = sfzWordOpcode(word);
            const bool low = name.startsWith(lo, Qt::CaseInsensitive);
            if (!low && !name.startsWith(hi, Qt::CaseInsensitive))
                return;
            const QString lower = name.toString().toLower();
            if (isOwn)
                own.insert(lower);
            else if (own.count(lower))
                return;
            qint64 cc = -1;
            const SfzOpcodeEntry* entry = sfzOpcodeEntry(QStringView(lower).mid(prefix.size()), &cc);
            double bound = 0;
            if (!entry || cc < 0 || (!isOwn && cc == heldByGroup) ||
                !sfzEntryNumber(*entry, word.mid(name.size() + 1), bound))
                return;
            auto it =
                out.try_emplace(cc, sfzEntryOf(SfzOpField::LoCC).byDefault, sfzEntryOf(SfzOpField::HiCC).byDefault)
                    .first;
            (low ? it->second.first : it->second.second) =
                cc < kDspresetMidiControllers ? sfzEntryFieldValue(*entry, bound) : bound;
        });
    };
    take(z.ExtendedParameters, true);
    take(g.ExtendedParameters, false);
    return out;
}

double dspresetPlayedReleaseDecay(const mp_Zones& z, const mp_Groups& g)
{
    const int trigger = dspresetPlayedTrigger(z, g);
    if (trigger != sfzword::Release && trigger != sfzword::ReleaseKey)
        return 0;
    return std::max(dspresetPlayedItem(z, g, SfzOpField::RtDecay), sfzEntryOf(SfzOpField::RtDecay).lo);
}

DspresetSilencing dspresetPlayedSilencing(const mp_Zones& z, const mp_Groups& g)
{
    const SfzOpcodeEntry& mode = sfzEntryOf(SfzOpField::OffMode);
    const SfzOpcodeEntry& time = sfzEntryOf(SfzOpField::OffTime);
    // The zone's own items come after its group's; within a text the later stands further on.
    const auto last = [&](const SfzOpcodeEntry& entry, bool& own) {
        QStringView v = dspresetLastItem(z.ExtendedParameters, entry);
        own = !v.isNull();
        return own ? v : dspresetLastItem(g.ExtendedParameters, entry);
    };
    bool modeOwn = false, timeOwn = false;
    const QStringView modeItem = last(mode, modeOwn);
    const QStringView timeItem = last(time, timeOwn);
    DspresetSilencing out;
    // A word players do not know is the default.
    out.modeAlone = modeItem.isNull() ? sfzword::Fast : std::max(0, sfzEntryWord(mode, modeItem.trimmed()));
    const bool timeLater =
        !timeItem.isNull() && (modeItem.isNull() || (timeOwn != modeOwn ? timeOwn : timeItem.data() > modeItem.data()));
    out.mode = timeLater ? sfzword::Time : out.modeAlone;
    out.seconds = dspresetItemNumber(time, timeItem, time.byDefault);
    return out;
}
