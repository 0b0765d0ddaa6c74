#include "formats/wav/WavSampleImport.h"

#include "fileio/FileIo.h"
#include "formats/wav/ChunkWalk.h"
#include "formats/wav/WavFiles.h"
#include "formats/wav/WavReader.h"
#include "model/FileLookups.h"
#include "model/Instrument.h"
#include "model/SampleImportRules.h"
#include "model/UpdateGuards.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace wav {

qint64 smplUnityNote(QIODevice& device)
{
    return smplUnityNote(ByteReader(device));
}

qint64 smplUnityNote(const ByteReader& r)
{
    const ChunkLayout layout = scanChunks(r);
    const Chunk* smpl = layout.keySmpl();
    const auto note = smpl ? fieldI32(r, *smpl, kSmplUnityNoteOffset) : std::nullopt;
    return note && *note >= 0 && *note <= 127 ? qint64(*note) : -1;
}

namespace {

// One open and one fstat: thousands of these are read at a time, where
// QFile and QFileInfo would each look the path up again.
qint64 rootKeyAt(int folderFd, const QString& path)
{
    if (path.isEmpty())
        return -1;
    struct stat st {};
    int error = 0;
    const fileio::UniqueFd fd = fileio::openFile(folderFd, QFile::encodeName(path).constData(), O_RDONLY, st, error);
    if (!fd.valid() || !S_ISREG(st.st_mode))
        return -1;
    return smplUnityNote(ByteReader(fd.get(), qint64(st.st_size)));
}

// The folder that every path names its file in, or nothing.
QString sharedFolder(const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    const qsizetype slash = paths.first().lastIndexOf(u'/');
    if (slash <= 0)
        return {};
    const QStringView folder = QStringView(paths.first()).left(slash + 1);
    for (const QString& path : paths)
        if (!path.startsWith(folder) || path.indexOf(u'/', folder.size()) >= 0 || path.size() == folder.size())
            return {};
    return folder.toString();
}

} // namespace

qint64 importRootKeyFromFile(const QString& path)
{
    return rootKeyAt(AT_FDCWD, path);
}

std::vector<qint64> importRootKeysFromFiles(const QStringList& paths)
{
    std::vector<qint64> keys(size_t(paths.size()), -1);
    // The files of one folder, the usual case, are opened by their names in
    // it: the folder's path is looked up once, not once per file.
    const QString folder = sharedFolder(paths);
    const fileio::UniqueFd folderFd(
        folder.isEmpty() ? -1 : ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.valid()) {
        forEachFileIndex(paths.size(), [&](qsizetype k) { keys[size_t(k)] = importRootKeyFromFile(paths[k]); });
        return keys;
    }
    const qsizetype nameStart = folder.size();
    forEachFileIndex(paths.size(),
                     [&](qsizetype k) { keys[size_t(k)] = rootKeyAt(folderFd.get(), paths[k].mid(nameStart)); });
    return keys;
}

RootKeyReads::RootKeyReads(QStringList paths) : m_paths(std::move(paths))
{
    m_reader = HelperThread::start([this] { m_keys = importRootKeysFromFiles(m_paths); });
}

RootKeyReads::~RootKeyReads() = default;

const std::vector<qint64>& RootKeyReads::keys()
{
    if (!m_read) {
        if (m_reader.started())
            m_reader.join();
        else
            m_keys = importRootKeysFromFiles(m_paths);
        m_read = true;
    }
    return m_keys;
}

} // namespace wav

namespace {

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
            if (instFineTune < -50 || instFineTune > 50)
                instFineTune = 0;
        } else if (prefs.prefs_importfinetune == 1) {
            header = headerOf(path);
            headerRead = true;
            pitchCents = header.pitchCents;
        }
    }

    ins.LegeNeueZoneAn(sampleFolder, file.fileName, key, options.veloLow, options.veloHigh, options.drumMode);
    mp_Zones& z = ins.ZoneSamples.back();

    if (prefs.prefs_importfinetune == 2) {
        if (instFineTune != 0)
            z.TuneOffset = instFineTune;
    } else if (prefs.prefs_importfinetune == 1) {
        // More than half a semitone sharp is the next key a little flat; on
        // key 127 there is no next key, so the zone keeps its sharp tune.
        if (pitchCents > 50 && z.RootKey < 127) {
            z.RootKey += 1;
            z.TuneOffset = pitchCents - 100;
        } else {
            z.TuneOffset = pitchCents;
        }
    }

    if (!prefs.prefs_alwaysimportloopinfo)
        return;
    if (!headerRead)
        header = headerOf(path);
    if (header.frameCount >= 0)
        z.Sampleend = header.frameCount - 1;
    if (options.drumMode)
        return;
    if (header.loopStart >= 0) {
        z.loopstart = header.loopStart;
        z.looptune = 0;
    }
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
        UpdateFlagSetClear flag(ins);
        if (intoNewGroup)
            SampleImport::CheckIfNewGroupAndCreate(ins);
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
