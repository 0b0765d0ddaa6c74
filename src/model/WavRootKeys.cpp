#include "model/WavRootKeys.h"

#include "fileio/FileIo.h"
#include "fileio/FileLookups.h"
#include "fileio/Reasons.h"
#include "formats/wav/PendingSyncs.h"
#include "formats/wav/WavEdit.h"
#include "formats/wav/WavFiles.h"
#include "formats/wav/WavReader.h"
#include "model/Instrument.h"
#include "model/WavValues.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Probe {
    WavWriteResult why = WavWriteResult::Done; // NoFile, Locked or ReadFailed: the file gets no row
    qint64 fileKey = -1;
};

// Why a file the open refused gets no row, if it gets none: the looks the
// list takes, and the open's own reason. Another refusal (no read
// permission) leaves the write to say why.
Probe refused(const QString& path, int error)
{
    const QFileInfo file(path);
    if (error == fileio::kNotARegularFile || !file.exists() || !file.isFile())
        return {WavWriteResult::NoFile};
    if (wav::isLockedFile(path))
        return {WavWriteResult::Locked};
    return {error == fileio::kNoSafeOpen ? WavWriteResult::ReadFailed : WavWriteResult::Done};
}

// GetRootKeyFromFolderitem on a file the write may take. Opened as every
// reader opens, and looked at through what was opened: only a regular file,
// so a pipe put at the name is never opened (it would block the window), and
// nothing without /proc. A pipe or a device is no sample file: the write
// would refuse it too.
Probe probe(const QString& path)
{
    if (path.isEmpty())
        return {WavWriteResult::NoFile};
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    int error = 0;
    fileio::UniqueFd fd = fileio::openFile(AT_FDCWD, native.constData(), O_RDONLY, st, error);
    if (!fd.valid())
        return refused(path, error);
    if (::access(native.constData(), W_OK) != 0 || wav::isMarkedReadOnly(st.st_mode))
        return {WavWriteResult::Locked};
    Probe p;
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return p;
    fd.release();
    const qint64 note = wav::readHeaderInfo(file).unityNote;
    p.fileKey = note >= -1 ? note : -1;
    return p;
}

// Only files are read; the list is put together in zone order afterwards.
std::vector<Probe> probeAll(const QStringList& paths)
{
    std::vector<Probe> out(size_t(paths.size()));
    fileio::forEachFileIndex(paths.size(), [&](qsizetype k) { out[size_t(k)] = probe(paths[k]); });
    return out;
}

} // namespace

QString rootKeyFileProblem(const QString& path, WavWriteResult result)
{
    if (result == WavWriteResult::NoFile && !path.isEmpty()) {
        QString why = wav::whyNoRegularFile(QFileInfo(path));
        if (!why.isEmpty())
            return why;
    }
    return wavWriteProblem(result);
}

RootKeyFileList listRootKeyFiles(const Instrument& ins, qint64 group, bool allGroups)
{
    // The zones in scope, and each distinct complete path once, under its first zone.
    std::vector<std::pair<qint64, qsizetype>> firsts; // zone, index into paths
    QStringList paths;
    QSet<QString> seen;
    for (qint64 i = 0; i < qint64(ins.ZoneSamples.size()); ++i) {
        const mp_Zones& z = ins.ZoneSamples[size_t(i)];
        // A generator is no file to write into, nor one left out.
        if (!hasWavName(z.Samplename) || !(allGroups || z.GroupNumber == group) || Instrument::isGeneratorZone(z))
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

namespace {

WavWriteOutcome writeZoneRootKey(const Instrument& ins, qint64 zoneIndex, bool reorder, bool smplBeforeData,
                                 wav::PendingSyncs* syncs, size_t index)
{
    if (zoneIndex < 0 || zoneIndex >= qint64(ins.ZoneSamples.size()))
        return {WavWriteResult::NoFile, {}};
    wav::WavEditRequest request;
    request.key = ins.ZoneSamples[size_t(zoneIndex)].RootKey;
    request.smpl = wav::WavEditRequest::Smpl::AppendIfMissing;
    if (reorder)
        request.reorderSmplBeforeData = smplBeforeData;
    return wav::editWavFile(ins.GetCompleteSamplePath(zoneIndex), request, syncs, index);
}

} // namespace

WavWriteResult SchreibeRootKeyInSample(const Instrument& ins, qint64 zoneIndex, bool reorder, bool smplBeforeData,
                                       QString* reason)
{
    const WavWriteOutcome out = writeZoneRootKey(ins, zoneIndex, reorder, smplBeforeData, nullptr, 0);
    if (const QString why = out.why(); reason && !why.isEmpty())
        *reason = why;
    return out.result;
}

void SchreibeRootKeyInSample(const Instrument& ins, qint64 zoneIndex, bool reorder, bool smplBeforeData,
                             wav::PendingSyncs& syncs, size_t index)
{
    // A file handed over has no outcome yet; any other's is final, also
    // that of a write that threw.
    WavWriteOutcome out;
    try {
        out = writeZoneRootKey(ins, zoneIndex, reorder, smplBeforeData, &syncs, index);
    } catch (...) {
        out = wav::thrownWriteOutcome();
    }
    if (out.result != WavWriteResult::Done || !out.why().isEmpty())
        syncs.setOutcome(index, std::move(out));
}
