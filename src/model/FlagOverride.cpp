// Extra opcode text overrides the built-in playback flags.
#include "model/Instrument.h"

Instrument::FlagOverrides Instrument::TriggerConstantPitchOverrides() const
{
    const auto has = [](const QString& text, const char* what) {
        return text.contains(QLatin1String(what), Qt::CaseInsensitive);
    };
    const qint64 groupCount = static_cast<qint64>(mapGroups.size());
    // Each group's text is asked once, not once for every zone in it.
    struct GroupTexts {
        bool loopMode, pitchKeytrack, trigger;
    };
    std::vector<GroupTexts> groupTexts;
    groupTexts.reserve(mapGroups.size());
    for (const mp_Groups& g : mapGroups) {
        const QString& gt = g.ExtendedParameters;
        groupTexts.push_back({has(gt, "loopmode=") || has(gt, "loop_mode="), has(gt, "pitch_keytrack="),
                              has(gt, "trigger=")});
    }
    FlagOverrides out;
    out.oneShot.assign(ZoneSamples.size(), false);
    out.constantPitch.assign(ZoneSamples.size(), false);
    out.trigger.assign(mapGroups.size(), false);
    for (size_t i = 0; i < ZoneSamples.size(); ++i) {
        const mp_Zones& z = ZoneSamples[i];
        // A zone pointing at no group has no group text to consult; it is
        // left as it is rather than judged by some other group's text.
        if (z.GroupNumber < 0 || z.GroupNumber >= groupCount)
            continue;
        const GroupTexts& gt = groupTexts[static_cast<size_t>(z.GroupNumber)];
        const QString& zt = z.ExtendedParameters;
        // Only a flag that is set can be cleared: the texts of the others
        // need no search.
        if (z.OneShot && (gt.loopMode || has(zt, "loopmode=") || has(zt, "loop_mode=")))
            out.oneShot[i] = true;
        if (z.ConstantPitch && (gt.pitchKeytrack || has(zt, "pitch_keytrack=")))
            out.constantPitch[i] = true;
        if (gt.trigger)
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
