// Extra opcode text overrides the built-in playback flags.
#include "model/Instrument.h"

#include <vector>

void Instrument::UeberArbeiteTriggerConstantPitch()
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
    for (mp_Zones& z : ZoneSamples) {
        // A zone pointing at no group has no group text to consult; it is
        // left as it is rather than judged by some other group's text.
        if (z.GroupNumber < 0 || z.GroupNumber >= groupCount)
            continue;
        mp_Groups& g = mapGroups[static_cast<size_t>(z.GroupNumber)];
        const GroupTexts& gt = groupTexts[static_cast<size_t>(z.GroupNumber)];
        const QString& zt = z.ExtendedParameters;
        if (gt.loopMode || has(zt, "loopmode=") || has(zt, "loop_mode="))
            z.OneShot = false;
        if (gt.pitchKeytrack || has(zt, "pitch_keytrack="))
            z.ConstantPitch = false;
        if (gt.trigger)
            g.TriggerOnRelease = false;
    }
}
