#include "model/ExtendedParamsEdit.h"

#include "model/Instrument.h"

namespace ExtendedParamsEdit {

Target targetOf(const Instrument& ins)
{
    Target t;
    t.group = ins.SelectedGroup;
    for (size_t i = 0; i < ins.ZoneSamples.size(); ++i) {
        const mp_Zones& z = ins.ZoneSamples[i];
        if (z.GroupNumber == ins.SelectedGroup && z.Selected)
            t.zones.push_back(static_cast<qint64>(i));
    }
    return t;
}

QString storedForm(const QString& text)
{
    return text.trimmed().replace(QLatin1String(kCrLf), QStringLiteral(" "));
}

QString appendTemplate(const QString& text, const QString& row)
{
    const QString entry = row.trimmed();
    if (text.isEmpty())
        return entry;
    return text + QLatin1String(kCrLf) + entry;
}

void apply(Instrument& ins, const Target& target, const QString& zoneText, const QString& groupText,
           const QString& instrumentText)
{
    // Unchanged, the text shown was one zone's: writing it would overwrite
    // the other selected zones' own texts.
    if (zoneText != target.zoneTextShown) {
        const QString zones = storedForm(zoneText);
        for (qint64 i : target.zones) {
            if (i < 0 || i >= static_cast<qint64>(ins.ZoneSamples.size()))
                continue;
            mp_Zones& z = ins.ZoneSamples[static_cast<size_t>(i)];
            if (z.GroupNumber == target.group)
                z.ExtendedParameters = zones;
        }
    }
    if (target.group >= 0 && target.group < static_cast<qint64>(ins.mapGroups.size()))
        ins.mapGroups[static_cast<size_t>(target.group)].ExtendedParameters = storedForm(groupText);
    ins.GlobalAdditionals = storedForm(instrumentText);
    ins.UeberArbeiteTriggerConstantPitch();
}

} // namespace ExtendedParamsEdit
