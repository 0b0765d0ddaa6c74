// Extra opcode text overrides the built-in playback flags.
#include "model/Instrument.h"

void Instrument::UeberArbeiteTriggerConstantPitch()
{
    const auto has = [](const QString& text, const char* what) {
        return text.contains(QLatin1String(what), Qt::CaseInsensitive);
    };
    const qint64 groupCount = static_cast<qint64>(mapGroups.size());
    for (mp_Zones& z : ZoneSamples) {
        // A zone pointing at no group has no group text to consult; it is
        // left as it is rather than judged by some other group's text.
        if (z.GroupNumber < 0 || z.GroupNumber >= groupCount)
            continue;
        mp_Groups& g = mapGroups[static_cast<size_t>(z.GroupNumber)];
        const QString& zt = z.ExtendedParameters;
        const QString& gt = g.ExtendedParameters;
        if (has(zt, "loopmode=") || has(zt, "loop_mode=") || has(gt, "loopmode=") || has(gt, "loop_mode="))
            z.OneShot = false;
        if (has(zt, "pitch_keytrack=") || has(gt, "pitch_keytrack="))
            z.ConstantPitch = false;
        if (has(gt, "trigger="))
            g.TriggerOnRelease = false;
    }
}
