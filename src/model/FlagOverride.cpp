// Extra opcode text overrides the built-in playback flags.
#include "model/Instrument.h"
#include "model/SfzWords.h"

Instrument::FlagOverrides Instrument::TriggerConstantPitchOverrides() const
{
    const auto has = [](const QString& text, const char16_t* opcode) {
        // Most texts hold no item of the name anywhere: no split for them.
        return text.contains(QStringView(opcode), Qt::CaseInsensitive) && sfzTextHoldsOpcode(text, opcode);
    };
    const qint64 groupCount = static_cast<qint64>(mapGroups.size());
    // Each text is written behind the flags of its own line: a zone's one-shot
    // and constant pitch go into its region line, where only the zone's own
    // text comes later (players let a region's opcode win over its group's);
    // the release trigger goes into the group line with the group's text.
    std::vector<bool> groupTrigger;
    groupTrigger.reserve(mapGroups.size());
    for (const mp_Groups& g : mapGroups)
        groupTrigger.push_back(g.TriggerOnRelease && has(g.ExtendedParameters, u"trigger"));
    FlagOverrides out;
    out.oneShot.assign(ZoneSamples.size(), false);
    out.constantPitch.assign(ZoneSamples.size(), false);
    out.trigger.assign(mapGroups.size(), false);
    for (size_t i = 0; i < ZoneSamples.size(); ++i) {
        const mp_Zones& z = ZoneSamples[i];
        // A zone pointing at no group is not written; it is left as it is.
        if (z.GroupNumber < 0 || z.GroupNumber >= groupCount)
            continue;
        const QString& zt = z.ExtendedParameters;
        // Only a flag that is set can be cleared: the texts of the others
        // need no search.
        if (z.OneShot && (has(zt, u"loopmode") || has(zt, u"loop_mode")))
            out.oneShot[i] = true;
        if (z.ConstantPitch && has(zt, u"pitch_keytrack"))
            out.constantPitch[i] = true;
        if (groupTrigger[static_cast<size_t>(z.GroupNumber)])
            out.trigger[static_cast<size_t>(z.GroupNumber)] = true;
    }
    return out;
}

void Instrument::UeberArbeiteTriggerConstantPitch()
{
    const FlagOverrides cleared = TriggerConstantPitchOverrides();
    for (size_t i = 0; i < ZoneSamples.size(); ++i) {
        if (cleared.oneShot[i])
            ZoneSamples[i].OneShot = false;
        if (cleared.constantPitch[i])
            ZoneSamples[i].ConstantPitch = false;
    }
    for (size_t g = 0; g < mapGroups.size(); ++g)
        if (cleared.trigger[g])
            mapGroups[g].TriggerOnRelease = false;
}
