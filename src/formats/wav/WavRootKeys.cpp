#include "formats/wav/WavRootKeys.h"

#include "formats/wav/WavFiles.h"
#include "formats/wav/WavReader.h"
#include "model/Instrument.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>

namespace {

bool hasWavName(const QString& sampleName)
{
    return sampleName.right(4).compare(QLatin1String(".wav"), Qt::CaseInsensitive) == 0;
}

// GetRootKeyFromFolderitem on a file already looked at, without asking again what it is.
qint64 fileRootKey(const QString& path, const QFileInfo& info)
{
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 note = wav::readHeaderInfo(file).unityNote;
    return note >= -1 ? note : -1;
}

} // namespace

RootKeyFileList listRootKeyFiles(const Instrument& ins, qint64 group, bool allGroups)
{
    RootKeyFileList out;
    QSet<QString> listed;
    QSet<QString> leftOut;
    for (qint64 i = 0; i < qint64(ins.ZoneSamples.size()); ++i) {
        const mp_Zones& z = ins.ZoneSamples[size_t(i)];
        if (!hasWavName(z.Samplename) || !(allGroups || z.GroupNumber == group))
            continue;
        const QString path = ins.GetCompleteSamplePath(i);
        if (listed.contains(path))
            continue;
        const QFileInfo file(path);
        if (path.isEmpty() || !file.exists() || wav::isLockedFile(path)) {
            const WavWriteResult why = path.isEmpty() || !file.exists() ? WavWriteResult::NoFile : WavWriteResult::Locked;
            if (!leftOut.contains(path)) {
                leftOut.insert(path);
                out.leftOut.emplace_back(path, why);
            }
            continue;
        }
        listed.insert(path);
        RootKeyFile f;
        f.zone = i;
        f.sampleName = z.Samplename;
        f.path = path;
        f.zoneKey = z.RootKey;
        f.fileKey = fileRootKey(path, file);
        out.files.push_back(f);
    }
    return out;
}

WavWriteResult SchreibeRootKeyInSample(const Instrument& ins, qint64 zoneIndex, bool reorder, bool smplBeforeData)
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
    // A file with a smpl chunk, the common case, is tested and patched
    // through one open; the others take the long way.
    std::optional<WavWriteResult> written;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) && wav::hasSmplChunk(file))
            written = wav::writeRootKeyInPlace(file, key);
    }
    if (!written) {
        if (!CheckObEsSMPLAbschnittGibt(path)) {
            const WavWriteResult added = AddSMPLDummyHeaderToFile(path);
            if (added != WavWriteResult::Done)
                return added;
        }
        written = WriteRK(path, key);
    }
    if (*written != WavWriteResult::Done || !reorder)
        return *written;
    return WAVHeaderRichtigeReihenfolgeBringen(path, smplBeforeData);
}
