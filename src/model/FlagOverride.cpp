// Extra opcode text overrides the built-in playback flags.
#include "model/Instrument.h"
#include "model/SfzWords.h"

#include <initializer_list>

bool Instrument::textOverrides(const QString& text, OverriddenFlag flag)
{
    const auto has = [&](std::initializer_list<QStringView> opcodes) {
        for (const QStringView opcode : opcodes)
            // Most texts hold no item of the name anywhere: no split for them.
            if (text.contains(opcode, Qt::CaseInsensitive) && sfzTextHoldsOpcode(text, opcode))
                return true;
        return false;
    };
    switch (flag) {
    case OverriddenFlag::OneShot:
        return has({u"loopmode", u"loop_mode"});
    case OverriddenFlag::ConstantPitch:
        return has({u"pitch_keytrack"});
    case OverriddenFlag::TriggerOnRelease:
        return has({u"trigger"});
    }
    return false;
}

Instrument::FlagOverrides Instrument::TriggerConstantPitchOverrides() const
{
    using F = OverriddenFlag;
    const qint64 groupCount = static_cast<qint64>(mapGroups.size());
    // Each text is written behind the flags of its own line: a zone's one-shot
    // and constant pitch go into its region line, where only the zone's own
    // text comes later (players let a region's opcode win over its group's);
    // the release trigger goes into the group line with the group's text.
    std::vector<bool> groupTrigger;
    groupTrigger.reserve(mapGroups.size());
    for (const mp_Groups& g : mapGroups)
        groupTrigger.push_back(g.TriggerOnRelease && textOverrides(g.ExtendedParameters, F::TriggerOnRelease));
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
        if (z.OneShot && textOverrides(zt, F::OneShot))
            out.oneShot[i] = true;
        if (z.ConstantPitch && textOverrides(zt, F::ConstantPitch))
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
