#include "model/WavZoneRefresh.h"

#include "formats/wav/WavReader.h"
#include "model/Instrument.h"
#include "model/WavValues.h"
#include "settings/Preferences.h"

#include <QFileInfo>

void AktualisiereAlleWerteAusWAVDateien(Instrument& ins, const Preferences& prefs)
{
    if (!prefs.prefs_alwaysupdateloopinfofromwavfiles)
        return;
    const qint64 last = qint64(ins.ZoneSamples.size()) - 1;
    if (last < 0)
        return;
    ins.GeraedeLaeuftUpdate = true;
    ins.SelectNone();

    const bool takeNewLoops = prefs.prefs_alwaysimportnewloopsfromwav;
    for (qint64 i = 0; i <= last; ++i) {
        const QString path = ins.GetCompleteSamplePath(i);
        if (path.isEmpty())
            continue;
        const QFileInfo file(path);
        if (file.isDir() || !hasWavName(file.fileName()))
            continue;

        qint64 dataSizePos, unityNote, cents, frames, loopStart, loopEnd;
        GetHeaderInfosFromFolderItem(path, dataSizePos, unityNote, cents, frames, loopStart, loopEnd);

        mp_Zones& z = ins.ZoneSamples[size_t(i)];
        if (z.Sampleend > 0 && frames >= 0)
            z.Sampleend = sampleEndOf(frames);

        // Without the second setting only a loop the zone already has is refreshed;
        // a start at frame 0 is a set start, so start and end come from the same file.
        if (loopStart >= 0 && (takeNewLoops || z.loopstart >= 0)) {
            z.loopstart = loopStart;
            z.looptune = 0;
        }
        if (loopEnd >= 0 && (takeNewLoops || z.loopend >= 0)) {
            z.loopend = loopEnd;
            z.looptune = 0;
        }
    }
}

namespace {

// One zone from its own WAV file; the points are measured against that file
// whenever its frame count is known.
void refreshZoneFromItsFile(Instrument& ins, qint64 zoneIndex, bool takeHeaderValues)
{
    const QString path = ins.GetCompleteSamplePath(zoneIndex);
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !hasWavName(file.fileName()))
        return;

    qint64 dataSizePos, unityNote, cents, frames, loopStart, loopEnd;
    GetHeaderInfosFromFolderItem(path, dataSizePos, unityNote, cents, frames, loopStart, loopEnd);
    mp_Zones& z = ins.ZoneSamples[size_t(zoneIndex)];
    if (takeHeaderValues) {
        if (frames >= 0)
            z.Sampleend = sampleEndOf(frames);
        if (loopStart >= 0) {
            z.loopstart = loopStart;
            z.looptune = 0;
        }
        if (loopEnd >= 0) {
            z.loopend = loopEnd;
            z.looptune = 0;
        }
    }
    if (frames < 0)
        return; // no frame count: nothing to measure the points against
    const qint64 lastFrame = frames - 1;
    for (qint64* point : {&z.Sampleend, &z.loopstart, &z.loopend})
        if (*point > lastFrame)
            *point = -1;
}

} // namespace

void AktualisiereWerteNachSampleWechsel(Instrument& ins, qint64 zoneIndex, bool takeHeaderValues)
{
    const qint64 count = qint64(ins.ZoneSamples.size());
    if (zoneIndex >= 0 && zoneIndex < count)
        refreshZoneFromItsFile(ins, zoneIndex, takeHeaderValues);
    if (!takeHeaderValues)
        return;
    for (qint64 i = 0; i < count; ++i)
        if (i != zoneIndex && ins.ZoneSamples[size_t(i)].Selected)
            refreshZoneFromItsFile(ins, i, true);
}
