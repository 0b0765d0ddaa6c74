#include "model/WavHeaderUpdate.h"

#include "fileio/FileLookups.h"
#include "formats/wav/WavFiles.h"
#include "formats/wav/WavReader.h"
#include "model/Instrument.h"
#include "model/UpdateGuards.h"
#include "model/WavValues.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <vector>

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

namespace {

bool isWavPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    return !file.isDir() && hasWavName(file.fileName());
}

bool isNote(qint64 n)
{
    return n >= 0 && n <= 127;
}

// Whether it showed the warning.
bool tuneStep(Instrument& ins, mp_Zones& z, const QString& path, qint64& unity, qint64 cents,
              const HeaderReadChoice& choice)
{
    if (!choice.tune)
        return false;
    if (choice.fineTuneSource == 2) {
        qint64 pos, note, fine, gain, lowNote, highNote, lowVel, highVel;
        GetInstHeaderInfosFromFolderItem(path, pos, note, fine, gain, lowNote, highNote, lowVel, highVel);
        z.TuneOffset = fine >= -50 && fine <= 50 ? fine : 0;
        return false;
    }
    // Without a key above to carry into, the fraction stays with the unity
    // note, so the zone keeps its pitch.
    const CarriedTune carried = carriedFineTune(unity, cents);
    z.TuneOffset = carried.cents;
    if (carried.key == unity)
        return false;
    if (z.RootKey == unity || choice.rootKey) {
        unity = carried.key;
        z.RootKey = unity;
    } else if (z.RootKey != carried.key) {
        ins.host().showMessage(fineTuneWarning(z.Samplename));
        return true;
    }
    return false;
}

// What a zone's file gives, read for the path it had.
struct HeaderRead {
    QString path;
    bool wav = false;  // a ".wav" name that is no folder: the zone takes its values
    QString failure;   // why nothing was read from a ".wav" name; empty when read
    // The header reader's not-found values until the file gives others.
    qint64 dataSizePos = -1, unity = -1, cents = 0, frames = -1, loopStart = -1, loopEnd = -1;
};

HeaderRead readHeader(const QString& path)
{
    HeaderRead h;
    h.path = path;
    if (path.isEmpty())
        return h;
    const QFileInfo info(path);
    if (!hasWavName(info.fileName()))
        return h;
    h.failure = wav::whyNoRegularFile(info);
    // A folder's values stay the zone's own.
    h.wav = !info.isDir();
    if (!h.failure.isEmpty())
        return h;
    QFile file;
    QString whyNot;
    if (!wav::openExistingFile(path, file, QIODevice::ReadOnly, &whyNot)) {
        h.failure = QStringLiteral("the file could not be read (") + whyNot + u')';
    } else {
        const WavHeaderInfo v = wav::readHeaderInfo(file);
        h.dataSizePos = v.dataSizePos;
        h.unity = v.unityNote;
        h.cents = v.pitchCents;
        h.frames = v.frameCount;
        h.loopStart = v.loopStart;
        h.loopEnd = v.loopEnd;
        if (h.dataSizePos < 0)
            h.failure = QStringLiteral("it is no RIFF/WAVE file with a data chunk");
    }
    return h;
}

void applyHeader(Instrument& ins, qint64 zoneIndex, HeaderRead h, const HeaderReadChoice& choice)
{
    // The warning box may have let other code run: the zone is looked up
    // again, and takes the rest only while it still names the file read.
    if (tuneStep(ins, ins.ZoneSamples[size_t(zoneIndex)], h.path, h.unity, h.cents, choice) &&
        (zoneIndex >= qint64(ins.ZoneSamples.size()) || ins.GetCompleteSamplePath(zoneIndex) != h.path))
        return;
    mp_Zones& z = ins.ZoneSamples[size_t(zoneIndex)];
    if (choice.rootKey && isNote(h.unity))
        z.RootKey = h.unity;
    if (choice.sampleStart)
        z.Samplestart = 0;
    if (choice.sampleEnd && h.frames >= 0)
        z.Sampleend = sampleEndOf(h.frames);
    if (choice.loopStart && h.loopStart >= 0) {
        z.loopstart = h.loopStart;
        z.looptune = 0;
    }
    if (choice.loopEnd && h.loopEnd >= 0) {
        z.loopend = h.loopEnd;
        z.looptune = 0;
    }
}

// Reads the files of the zones `wanted` picks, all at once on a few threads,
// then updates those zones in order. A zone whose path moved meanwhile (a
// warning box lets other code run) has its file read again on the spot.
std::vector<HeaderReadFailure> updateZonesFromHeaders(Instrument& ins, const HeaderReadChoice& choice,
                                                      const std::function<bool(const mp_Zones&)>& wanted)
{
    const auto takesPart = [&](const mp_Zones& z) { return !Instrument::isGeneratorZone(z) && wanted(z); };
    std::vector<HeaderReadFailure> failures;
    const qint64 last = qint64(ins.ZoneSamples.size()) - 1;
    if (last < 0)
        return failures;
    std::vector<qint64> zones;
    QStringList paths;
    for (qint64 i = 0; i <= last; ++i)
        if (takesPart(ins.ZoneSamples[size_t(i)])) {
            zones.push_back(i);
            paths << ins.GetCompleteSamplePath(i);
        }
    std::vector<HeaderRead> read(zones.size());
    fileio::forEachFileIndex(paths.size(), [&](qsizetype k) { read[size_t(k)] = readHeader(paths[k]); });
    for (size_t k = 0; k < zones.size(); ++k) {
        const qint64 i = zones[k];
        if (i >= qint64(ins.ZoneSamples.size()))
            break;
        if (!takesPart(ins.ZoneSamples[size_t(i)]))
            continue;
        const QString path = ins.GetCompleteSamplePath(i);
        HeaderRead h = path == read[k].path ? std::move(read[k]) : readHeader(path);
        if (!h.failure.isEmpty())
            failures.push_back({i, h.path, h.failure});
        if (h.wav)
            applyHeader(ins, i, std::move(h), choice);
    }
    return failures;
}

} // namespace

bool zoneHasWavPath(const Instrument& ins, qint64 zoneIndex)
{
    return isWavPath(ins.GetCompleteSamplePath(zoneIndex));
}

void updateZoneFromHeader(Instrument& ins, qint64 zoneIndex, const HeaderReadChoice& choice)
{
    if (zoneIndex < 0 || zoneIndex >= qint64(ins.ZoneSamples.size()))
        return;
    HeaderRead h;
    h.path = ins.GetCompleteSamplePath(zoneIndex);
    GetHeaderInfosFromFolderItem(h.path, h.dataSizePos, h.unity, h.cents, h.frames, h.loopStart, h.loopEnd);
    applyHeader(ins, zoneIndex, std::move(h), choice);
}

std::vector<HeaderReadFailure> updateGroupZonesFromHeaders(Instrument& ins, const HeaderReadChoice& choice,
                                                           qint64 group, bool allGroups)
{
    if (ins.ZoneSamples.empty())
        return {};
    const UpdateFlagGuard hold(ins);
    ins.SelectNone();
    return updateZonesFromHeaders(ins, choice, [&](const mp_Zones& z) { return allGroups || z.GroupNumber == group; });
}

std::vector<HeaderReadFailure> updateSelectedZonesFromHeaders(Instrument& ins, const HeaderReadChoice& choice)
{
    if (ins.ZoneSamples.empty())
        return {};
    const UpdateFlagGuard hold(ins);
    return updateZonesFromHeaders(ins, choice, [](const mp_Zones& z) { return z.Selected; });
}
