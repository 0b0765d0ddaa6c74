/*
 * Turns chosen sample files into zones of an instrument, filling tune, sample end and loop points
 * from the WAV data. importSampleFiles prepares the instrument first (group, then folder paths),
 * has makeImportedZone append one zone per file, and names, widens and redisplays afterwards.
 * Header values are applied only after the append, since they overwrite fields of the new last
 * zone.
 */
#include "model/SampleImportZones.h"

#include "formats/wav/WavFiles.h"
#include "formats/wav/WavReader.h"
#include "model/Instrument.h"
#include "model/SampleImportRules.h"
#include "model/UpdateGuards.h"
#include "model/WavValues.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QFile>

namespace {

// A file that cannot be opened gives a default WavHeaderInfo, so the caller goes on without an
// error path.
WavHeaderInfo headerOf(const QString& path)
{
    QFile file;
    return wav::openExistingFile(path, file, QIODevice::ReadOnly) ? wav::readHeaderInfo(file) : WavHeaderInfo{};
}

WavInstInfo instOf(const QString& path)
{
    QFile file;
    return wav::openExistingFile(path, file, QIODevice::ReadOnly) ? wav::readInstInfo(file) : WavInstInfo{};
}

} // namespace

void makeImportedZone(Instrument& ins, const QString& folder, const SampleImportFile& file,
                      const SampleImportOptions& options, const Preferences& prefs)
{
    const QString sampleFolder = SampleImport::withClosingSlash(folder);
    const QString path = sampleFolder + file.fileName;
    const qint64 key = file.rootKey < 0 ? 60 : file.rootKey;

    // The fine tune belongs to a key the list showed; a file without one is
    // placed on 60 untuned.
    qint64 instFineTune = 0;
    qint64 pitchCents = 0;
    WavHeaderInfo header;
    bool headerRead = false;
    if (file.rootKey >= 0) {
        if (prefs.prefs_importfinetune == 2) {
            instFineTune = instOf(path).fineTune;
            // An out-of-range tune is dropped, not clamped: 60 becomes 0, not 50.
            if (instFineTune < -50 || instFineTune > 50)
                instFineTune = 0;
        } else if (prefs.prefs_importfinetune == 1) {
            header = headerOf(path);
            headerRead = true;
            pitchCents = header.pitchCents;
        }
    }

    ins.LegeNeueZoneAn(sampleFolder, file.fileName, key, options.veloLow, options.veloHigh, options.drumMode);
    // The reference holds only until the next zone is appended, as the vector may then move its
    // elements.
    mp_Zones& z = ins.ZoneSamples.back();

    if (prefs.prefs_importfinetune == 2) {
        if (instFineTune != 0)
            z.TuneOffset = instFineTune;
    } else if (prefs.prefs_importfinetune == 1) {
        // The carry can change the root key too, so key and cents must be stored together.
        const CarriedTune carried = carriedFineTune(z.RootKey, pitchCents);
        z.RootKey = carried.key;
        z.TuneOffset = carried.cents;
    }

    if (!prefs.prefs_alwaysimportloopinfo)
        return;
    // Tune mode 1 has already read the header of a file with a key; the other cases read it here.
    if (!headerRead)
        header = headerOf(path);
    if (header.frameCount >= 0)
        z.Sampleend = sampleEndOf(header.frameCount);
    if (options.drumMode)
        return;
    if (header.loopStart >= 0) {
        z.loopstart = header.loopStart;
        z.looptune = 0;
    }
    // Start and end are tested separately, so a header with just one of them still sets that one.
    if (header.loopEnd >= 0) {
        z.loopend = header.loopEnd;
        z.looptune = 0;
    }
}

qint64 importSampleFiles(Instrument& ins, const QString& folder, const QList<SampleImportFile>& files,
                         bool intoNewGroup, const SampleImportOptions& options, const Preferences& prefs)
{
    if (files.isEmpty() || folder.isEmpty())
        return 0;
    qint64 made = 0;
    {
        // The inner block ends this guard's life before the deselecting and redisplay below.
        UpdateFlagSetClear flag(ins);
        if (intoNewGroup)
            SampleImport::CheckIfNewGroupAndCreate(ins);
        // Taken before the loop adds zones. The conversion below returns early when there are none
        // and leaves the offset path set, hence the separate reset.
        const bool hadZones = !ins.ZoneSamples.empty();
        ins.ConvertAlleFilenativepathToComplete();
        // The new zones carry complete folders: an offset path kept for an
        // instrument without zones would lead every one of them astray.
        if (!hadZones && !ins.offsetPath().isEmpty())
            ins.setOffsetPath({});
        for (const SampleImportFile& file : files) {
            makeImportedZone(ins, folder, file, options, prefs);
            ++made;
        }
        if (ins.instrumentName().isEmpty())
            ins.setInstrumentName(SampleImport::instrumentNameFromFolder(QDir(folder).dirName()));
        if (!options.drumMode)
            ins.CorrectMapUpDown(QStringLiteral("UpDown"), prefs);
    }
    ins.SelectNone();
    ins.host().CheckGroupsUndPasseFelderAn();
    ins.host().RefreshZoneImage();
    return made;
}
