#include "formats/wav/WavRootKeys.h"

#include "formats/wav/ByteReader.h"
#include "formats/wav/WavFiles.h"
#include "formats/wav/WavReader.h"
#include "model/FileLookups.h"
#include "model/Instrument.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    forEachFileIndex(paths.size(), [&](qsizetype k) { out[size_t(k)] = probe(paths[k]); });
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

namespace {

// A file with a smpl chunk, the common case, is looked at, tested and
// patched through one descriptor; the others take the long way.
void writeZoneRootKey(const Instrument& ins, qint64 zoneIndex, bool reorder, bool smplBeforeData,
                      wav::PendingSyncs* syncs, WavWriteOutcome& out)
{
    out = {};
    if (zoneIndex < 0 || zoneIndex >= qint64(ins.ZoneSamples.size())) {
        out.result = WavWriteResult::NoFile;
        return;
    }
    const QString path = ins.GetCompleteSamplePath(zoneIndex);
    const qint64 key = ins.ZoneSamples[size_t(zoneIndex)].RootKey;
    // Refused before the file is touched, so that no default chunk is added for it.
    if (key < 0 || key > 127) {
        out.result = WavWriteResult::OutOfRange;
        return;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        out.result = WavWriteResult::NoFile; // also a pipe or device, which would block the open
        return;
    }
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
        out.result = WavWriteResult::Locked;
        return;
    }
    // The sync must be done before a reorder reads the file.
    wav::PendingSyncs* later = reorder ? nullptr : syncs;
    if (later)
        later->beforePatch(quint64(st.st_dev), quint64(st.st_ino));
    bool patched = false;
    if (const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY); fd >= 0) {
        const wav::ByteReader r(fd, st.st_size);
        if (wav::hasSmplChunk(r)) {
            wav::writeRootKeyInPlace(fd, path, r, key, later, out);
            patched = true;
        } else {
            ::close(fd);
        }
    }
    if (!patched) {
        // A file that cannot be opened is locked when the system says so.
        if (wav::isLockedFile(path)) {
            out.result = WavWriteResult::Locked;
            return;
        }
        if (!CheckObEsSMPLAbschnittGibt(path)) {
            if (const WavWriteResult added = AddSMPLDummyHeaderToFile(path, &out.reason); added != WavWriteResult::Done) {
                out.result = added;
                return;
            }
        }
        out.result = WriteRK(path, key, &out.reason);
    }
    if (out.result == WavWriteResult::Done && reorder)
        out.result = WAVHeaderRichtigeReihenfolgeBringen(path, smplBeforeData, &out.reason);
}

} // namespace

WavWriteResult SchreibeRootKeyInSample(const Instrument& ins, qint64 zoneIndex, bool reorder, bool smplBeforeData,
                                       QString* reason)
{
    WavWriteOutcome out;
    writeZoneRootKey(ins, zoneIndex, reorder, smplBeforeData, nullptr, out);
    if (reason && !out.reason.isEmpty())
        *reason = out.reason;
    return out.result;
}

void SchreibeRootKeyInSample(const Instrument& ins, qint64 zoneIndex, bool reorder, bool smplBeforeData,
                             wav::PendingSyncs& syncs, WavWriteOutcome& outcome)
{
    writeZoneRootKey(ins, zoneIndex, reorder, smplBeforeData, &syncs, outcome);
}
