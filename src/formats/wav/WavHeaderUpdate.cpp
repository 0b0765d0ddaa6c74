/*
 * Copies tuning, root key, sample range and loop points from the headers of WAV files into the
 * zones of an instrument. The group and selection loops pick zones by index and pass each one to
 * updateZoneFromHeader, which reads the header once and applies only the fields the caller chose.
 * Tuning comes first, because a large pitch fraction can raise the unity note that is then stored
 * as root key. A warning shown on the way may let other code change the zone list, so indices are
 * checked against its current size and zone references are fetched again.
 */
#include "formats/wav/WavHeaderUpdate.h"

#include "formats/wav/WavReader.h"
#include "model/Instrument.h"
#include "model/UpdateGuards.h"

#include <QFileInfo>

QString fineTuneWarning(const QString& sampleName)
{
    return QStringLiteral("There is a problem with fine tuning in your file: ") + sampleName +
           QStringLiteral("\n\n"
                          "The MIDI Pitch Fraction value exceeds the value range of Fine Tune. "
                          "This means that the root key of your audio files must also be increased by one. "
                          "Since the root key does not correspond to the values of the original file, an automatic "
                          "change is not possible."
                          "\n\n"
                          "Please check the value manually or re-import "
                          "both values (Root Key and Pitch Fraction / Fine Tune) from the original files.");
}

// Goes by the name alone, in upper or lower case: a .wav file that is missing still passes, a
// folder of that name does not.
bool zoneHasWavPath(const Instrument& ins, qint64 zoneIndex)
{
    const QString path = ins.GetCompleteSamplePath(zoneIndex);
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    return !file.isDir() && file.fileName().right(4).toLower() == QLatin1String(".wav");
}

namespace {

bool isNote(qint64 n)
{
    return n >= 0 && n <= 127;
}

// Splits the pitch fraction between TuneOffset and the root key. `unity` is raised in place, so
// the caller's later root key step stores the raised note as well. With unity 60 and 70 cents, the
// offset becomes -30 and the key 61, which is the same pitch.
void tuneStep(Instrument& ins, mp_Zones& z, const QString& path, qint64& unity, qint64 cents,
              const HeaderReadChoice& choice)
{
    if (!choice.tune)
        return;
    // This source takes the inst chunk's fine tune, with 0 for a value outside -50..50, and leaves
    // `unity` as it was read.
    if (choice.fineTuneSource == 2) {
        qint64 pos, note, fine, gain, lowNote, highNote, lowVel, highVel;
        GetInstHeaderInfosFromFolderItem(path, pos, note, fine, gain, lowNote, highNote, lowVel, highVel);
        z.TuneOffset = fine >= -50 && fine <= 50 ? fine : 0;
        return;
    }
    if (cents <= 50) {
        z.TuneOffset = cents;
        return;
    }
    if (!isNote(unity) || unity == 127) {
        // No key above to carry into: the fraction stays with the unity
        // note, so the zone keeps its pitch.
        z.TuneOffset = cents;
        return;
    }
    z.TuneOffset = cents - 100;
    // The key may move only where it still equals the file's note or is about to be overwritten. A
    // key already one above the note needs no change; any other was set independently, so only the
    // offset changes and the user is told.
    if (z.RootKey == unity || choice.rootKey) {
        ++unity;
        z.RootKey = unity;
    } else if (z.RootKey != unity + 1) {
        ins.host().showMessage(fineTuneWarning(z.Samplename));
    }
}

} // namespace

void updateZoneFromHeader(Instrument& ins, qint64 zoneIndex, const HeaderReadChoice& choice)
{
    if (zoneIndex < 0 || zoneIndex >= qint64(ins.ZoneSamples.size()))
        return;
    const QString path = ins.GetCompleteSamplePath(zoneIndex);
    qint64 dataSizePos, unity, cents, frames, loopStart, loopEnd;
    GetHeaderInfosFromFolderItem(path, dataSizePos, unity, cents, frames, loopStart, loopEnd);

    tuneStep(ins, ins.ZoneSamples[size_t(zoneIndex)], path, unity, cents, choice);
    // The warning box may have let other code run: the zone is looked up again.
    if (zoneIndex >= qint64(ins.ZoneSamples.size()))
        return;
    mp_Zones& z = ins.ZoneSamples[size_t(zoneIndex)];
    // A unity note outside 0..127 leaves the zone's key alone.
    if (choice.rootKey && isNote(unity))
        z.RootKey = unity;
    if (choice.sampleStart)
        z.Samplestart = 0;
    // The end is the index of the last frame: 1000 frames give 999. A negative count means unknown
    // and keeps the old end.
    if (choice.sampleEnd && frames >= 0)
        z.Sampleend = frames > 0 ? frames - 1 : 0;
    if (choice.loopStart && loopStart >= 0) {
        z.loopstart = loopStart;
        z.looptune = 0;
    }
    if (choice.loopEnd && loopEnd >= 0) {
        z.loopend = loopEnd;
        z.looptune = 0;
    }
}

void updateGroupZonesFromHeaders(Instrument& ins, const HeaderReadChoice& choice, qint64 group, bool allGroups)
{
    // The count is taken once, so zones added during the loop are not visited; the second test in
    // the loop covers a list that has shrunk.
    const qint64 last = qint64(ins.ZoneSamples.size()) - 1;
    if (last < 0)
        return;
    const UpdateFlagGuard hold(ins);
    ins.SelectNone();
    for (qint64 i = 0; i <= last && i < qint64(ins.ZoneSamples.size()); ++i)
        if (zoneHasWavPath(ins, i) && (allGroups || ins.ZoneSamples[size_t(i)].GroupNumber == group))
            updateZoneFromHeader(ins, i, choice);
}

// Reads the Selected flags as it goes, so unlike the group update it must not clear the selection
// first.
void updateSelectedZonesFromHeaders(Instrument& ins, const HeaderReadChoice& choice)
{
    const qint64 last = qint64(ins.ZoneSamples.size()) - 1;
    if (last < 0)
        return;
    const UpdateFlagGuard hold(ins);
    for (qint64 i = 0; i <= last && i < qint64(ins.ZoneSamples.size()); ++i)
        if (zoneHasWavPath(ins, i) && ins.ZoneSamples[size_t(i)].Selected)
            updateZoneFromHeader(ins, i, choice);
}
