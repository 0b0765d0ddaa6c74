#include "formats/dspreset/DspresetPlayed.h"

#include "formats/sfz/SfzReaderHelpers.h"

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
