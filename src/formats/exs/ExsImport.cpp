#include "formats/exs/ExsImport.h"

#include "fileio/FileIo.h"
#include "fileio/Reasons.h"
#include "formats/exs/ExsFormat.h"
#include "formats/exs/GroupFolding.h"
#include "model/Instrument.h"
#include "model/UpdateGuards.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace exs {

namespace {

// Names and paths: UTF-8 when they are valid UTF-8, else Windows-1252.
QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid()) {
        text = ansi.decode(bytes);
        if (!ansi.hasError())
            return text;
    }
    return QString::fromLatin1(bytes);
}

double clampedPan(qint64 pan)
{
    return static_cast<double>(std::clamp<qint64>(pan, -100, 100));
}

mp_Zones zoneFrom(const ExsZoneRecord& r, qint64 groupRecords)
{
    mp_Zones z;
    z.Samplenr4EXS = r.sampleIndex;
    // A group index that names no group record of the file lands in "Group 01".
    z.GroupNumber = r.groupIndex >= 0 && r.groupIndex < groupRecords ? r.groupIndex + 1 : 0;
    z.RootKey = r.rootKey;
    z.KeyLow = r.keyLow;
    z.KeyHigh = r.keyHigh;
    z.VeloLow = r.veloLow;
    z.VeloHigh = r.veloHigh;
    z.pan = clampedPan(r.pan);
    z.looptune = r.loopTune;
    z.SemitoneOffset = r.coarseTune;
    z.TuneOffset = r.fineTune;
    z.Volume = static_cast<double>(r.volume);
    z.Samplestart = r.sampleStart;
    z.Sampleend = r.sampleEnd;
    z.loopstart = r.loopStart;
    z.loopend = r.loopStart < r.loopEnd ? r.loopEnd - 1 : r.loopEnd;
    z.OneShot = r.oneShot();
    z.ConstantPitch = r.constantPitch();
    return z;
}

mp_Groups groupFrom(const ExsGroupRecord& r)
{
    mp_Groups g;
    if (r.deleted) {
        g.Name = QStringLiteral("(deleted)");
        return g;
    }
    g.Name = decodeText(r.name);
    g.Volume = static_cast<double>(r.volume);
    g.Pan = clampedPan(r.pan);
    g.Voices = r.voices;
    g.VeloLow = r.veloLow;
    g.VeloHigh = r.veloHigh;
    if (r.hasTriggerFields) {
        g.TriggerOnRelease = r.releaseTrigger;
        if (r.selectBy == 1) {
            g.sw_last_notenr = r.selectNote;
        } else if (r.selectBy == 3) {
            g.sw_controllernr = r.controllerNr;
            g.sw_controllerlow = r.controllerLow;
            g.sw_controllerhigh = r.controllerHigh;
        }
    }
    if (r.hasKeyRange) {
        g.KeyLow = r.keyLow;
        g.KeyHi = r.keyHigh;
    }
    return g;
}

// Zones, groups and samples of a parsed file, into a scratch instrument whose
// groups start with "Group 01". Samples are matched once the whole file is
// read, so their records may stand before or after the zones.
void buildModel(const ExsFile& file, Instrument& out)
{
    out.mapGroups.push_back(Instrument::defaultGroup());
    for (const ExsGroupRecord& r : file.groups)
        out.mapGroups.push_back(groupFrom(r));

    const qint64 groupRecords = static_cast<qint64>(file.groups.size());
    for (const ExsZoneRecord& r : file.zones)
        if (!r.deleted && r.sampleIndex >= 0)
            out.ZoneSamples.push_back(zoneFrom(r, groupRecords));

    std::vector<QString> names(file.samples.size());
    std::vector<QString> paths(file.samples.size());
    for (size_t i = 0; i < file.samples.size(); ++i) {
        const ExsSampleRecord& s = file.samples[i];
        if (s.deleted)
            continue;
        names[i] = decodeText(s.name);
        QString path = decodeText(s.path);
        if (!file.littleEndian)
            path.replace(QLatin1Char(':'), QLatin1Char('/'));
        paths[i] = Instrument::strCorrectWinMacPathDirs(path);
    }
    for (mp_Zones& z : out.ZoneSamples) {
        if (z.Samplenr4EXS < 0 || z.Samplenr4EXS >= static_cast<qint64>(file.samples.size()))
            continue;
        const size_t i = static_cast<size_t>(z.Samplenr4EXS);
        const ExsSampleRecord& s = file.samples[i];
        if (s.deleted)
            continue;
        z.Samplenr4EXS = -1;
        z.Samplename = names[i];
        z.SampleIsFile = true;
        z.pathtosample = paths[i];
        if (s.length >= 1 && z.Sampleend >= s.length - 1)
            z.Sampleend = s.length - 1;
    }
    // Zones that no sample record reached.
    std::erase_if(out.ZoneSamples, [](const mp_Zones& z) { return z.Samplenr4EXS >= 0; });
}

} // namespace

void TesteAufLoopTune(Instrument& ins)
{
    for (const mp_Zones& z : ins.ZoneSamples) {
        if (z.looptune != 0) {
            ins.host().showMessage(QString::fromLatin1(kLoopTuneMessage));
            return;
        }
    }
}

bool importExsBytes(Instrument& ins, const QByteArray& bytes, const QString& fileName)
{
    Host& host = ins.host();
    // Off from here, on again when the import ends, however it ends.
    TimerGuard timerOff(host);

    const ExsParseResult parsed = parseExs(bytes);
    if (parsed.error != ExsError::None) {
        host.showMessage(QString::fromLatin1(parsed.error == ExsError::NoZonesOrSamples ? kNoZonesMessage
                                                                                        : kNoValidExsMessage));
        return false;
    }

    // Built and folded apart from the instrument, so that a file without a
    // zone that can play leaves the instrument as it was.
    Instrument scratch;
    buildModel(parsed.file, scratch);
    CombineGroupsIntoZones(scratch);
    if (scratch.ZoneSamples.empty()) {
        host.showMessage(QString::fromLatin1(kNoZonesMessage));
        return false;
    }

    ins.InitClearMultisample();
    ins.GeraedeLaeuftUpdate = true;
    ins.ZoneSamples = std::move(scratch.ZoneSamples);
    ins.mapGroups = std::move(scratch.mapGroups);

    host.setWindowTitle(host.strAppNameAndVersion() + QStringLiteral(" - ") + fileName);
    QString name = fileName;
    if (name.right(4).toLower() == QLatin1String(".exs"))
        name.chop(4);
    ins.setInstrumentName(name);

    ins.BereinigeUngenutzteGruppen();
    ins.GeraedeLaeuftUpdate = false;
    ins.SelectNone();
    TesteAufLoopTune(ins);
    host.CheckGroupsUndPasseFelderAn();
    return true;
}

bool OpenEXSFileEndian(Instrument& ins, const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Nothing there is nothing to read; a file this user may not read is
    // refused by the open, which says so.
    if (!info.exists() || info.isDir())
        return false;
    const auto refused = [&](const QString& why) {
        ins.host().showMessage(QStringLiteral("The file \"%1\" could not be read.").arg(info.fileName()), why);
        return false;
    };
    // Opened as every reader opens: only a regular file, told from the
    // descriptor, so a pipe put at the path since the look is never opened
    // (it would block the read), and nothing without /proc.
    struct stat st {};
    int error = 0;
    fileio::UniqueFd fd = fileio::openFile(AT_FDCWD, QFile::encodeName(path).constData(), O_RDONLY, st, error);
    if (!fd.valid())
        return refused(fileio::reasonText(error));
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return refused(file.errorString());
    fd.release();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return refused(file.errorString());
    file.close();
    return importExsBytes(ins, bytes, info.fileName());
}

} // namespace exs
