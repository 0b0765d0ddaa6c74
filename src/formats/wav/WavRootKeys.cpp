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

struct Probe {
    WavWriteResult why = WavWriteResult::Done; // NoFile or Locked: the file gets no row
    qint64 fileKey = -1;
};

Probe probe(const QString& path)
{
    Probe p;
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        p.why = WavWriteResult::NoFile;
    else if (wav::isLockedFile(path))
        p.why = WavWriteResult::Locked;
    else
        p.fileKey = fileRootKey(path, file);
    return p;
}

// Only files are read; the list is put together in zone order afterwards.
std::vector<Probe> probeAll(const QStringList& paths)
{
    std::vector<Probe> out(size_t(paths.size()));
    wav::forEachFileIndex(paths.size(), [&](qsizetype k) { out[size_t(k)] = probe(paths[k]); });
    return out;
}

} // namespace

RootKeyFileList listRootKeyFiles(const Instrument& ins, qint64 group, bool allGroups)
{
    // The zones in scope, and each distinct complete path once, under its first zone.
    std::vector<std::pair<qint64, qsizetype>> firsts; // zone, index into paths
    QStringList paths;
    QSet<QString> seen;
    for (qint64 i = 0; i < qint64(ins.ZoneSamples.size()); ++i) {
        const mp_Zones& z = ins.ZoneSamples[size_t(i)];
        if (!hasWavName(z.Samplename) || !(allGroups || z.GroupNumber == group))
            continue;
        QString path = ins.GetCompleteSamplePath(i);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        firsts.emplace_back(i, paths.size());
        paths.push_back(std::move(path));
    }
    const std::vector<Probe> probes = probeAll(paths);
    RootKeyFileList out;
    for (const auto& [i, k] : firsts) {
        const Probe& p = probes[size_t(k)];
        if (p.why != WavWriteResult::Done) {
            out.leftOut.emplace_back(paths[k], p.why);
            continue;
        }
        const mp_Zones& z = ins.ZoneSamples[size_t(i)];
        RootKeyFile f;
        f.zone = i;
        f.sampleName = z.Samplename;
        f.path = paths[k];
        f.zoneKey = z.RootKey;
        f.fileKey = p.fileKey;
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
    // A file with a smpl chunk, the common case, is tested and patched
    // through one open; the others take the long way.
    std::optional<WavWriteResult> written;
    {
        QFile rw(path);
        if (rw.open(QIODevice::ReadWrite | QIODevice::Unbuffered) && wav::hasSmplChunk(rw))
            written = wav::writeRootKeyInPlace(rw, key, reason);
    }
    if (!written) {
        if (!CheckObEsSMPLAbschnittGibt(path)) {
            const WavWriteResult added = AddSMPLDummyHeaderToFile(path, reason);
            if (added != WavWriteResult::Done)
                return added;
        }
        written = WriteRK(path, key, reason);
    }
    if (*written != WavWriteResult::Done || !reorder)
        return *written;
    return WAVHeaderRichtigeReihenfolgeBringen(path, smplBeforeData, reason);
}
