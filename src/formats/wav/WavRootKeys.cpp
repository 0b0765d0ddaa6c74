#include "formats/wav/WavRootKeys.h"

#include "formats/wav/WavFiles.h"
#include "formats/wav/WavReader.h"
#include "model/Instrument.h"

#include <QFileInfo>

namespace {

bool hasWavName(const QString& sampleName)
{
    return sampleName.right(4).compare(QLatin1String(".wav"), Qt::CaseInsensitive) == 0;
}

bool listed(const std::vector<RootKeyFile>& files, const QString& path)
{
    for (const RootKeyFile& f : files)
        if (f.path == path)
            return true;
    return false;
}

} // namespace

RootKeyFileList listRootKeyFiles(const Instrument& ins, qint64 group, bool allGroups)
{
    RootKeyFileList out;
    for (qint64 i = 0; i < qint64(ins.ZoneSamples.size()); ++i) {
        const mp_Zones& z = ins.ZoneSamples[size_t(i)];
        if (!hasWavName(z.Samplename) || !(allGroups || z.GroupNumber == group))
            continue;
        const QString path = ins.GetCompleteSamplePath(i);
        if (listed(out.files, path))
            continue;
        const QFileInfo file(path);
        if (path.isEmpty() || !file.exists() || wav::isLockedFile(path)) {
            const WavWriteResult why = path.isEmpty() || !file.exists() ? WavWriteResult::NoFile : WavWriteResult::Locked;
            bool known = false;
            for (const auto& [p, w] : out.leftOut)
                known = known || p == path;
            if (!known)
                out.leftOut.emplace_back(path, why);
            continue;
        }
        RootKeyFile f;
        f.zone = i;
        f.sampleName = z.Samplename;
        f.path = path;
        f.zoneKey = z.RootKey;
        f.fileKey = GetRootKeyFromFolderitem(path);
        out.files.push_back(f);
    }
    return out;
}

WavWriteResult SchreibeRootKeyInSample(const Instrument& ins, qint64 zoneIndex, bool reorder, bool smplBeforeData,
                                       QString* reason)
{
    if (zoneIndex < 0 || zoneIndex >= qint64(ins.ZoneSamples.size()))
        return WavWriteResult::NoFile;
    const QString path = ins.GetCompleteSamplePath(zoneIndex);
    const qint64 key = ins.ZoneSamples[size_t(zoneIndex)].RootKey;
    // Refused before the file is touched, so that no default chunk is added for it.
    if (key < 0 || key > 127)
        return WavWriteResult::OutOfRange;
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return WavWriteResult::NoFile;
    if (wav::isLockedFile(path))
        return WavWriteResult::Locked;
    if (!CheckObEsSMPLAbschnittGibt(path)) {
        const WavWriteResult added = AddSMPLDummyHeaderToFile(path, reason);
        if (added != WavWriteResult::Done)
            return added;
    }
    const WavWriteResult written = WriteRK(path, key, reason);
    if (written != WavWriteResult::Done || !reorder)
        return written;
    return WAVHeaderRichtigeReihenfolgeBringen(path, smplBeforeData, reason);
}
