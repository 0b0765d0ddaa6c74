#include "formats/wav/WavSampleImport.h"

#include "fileio/FileIo.h"
#include "fileio/FileLookups.h"
#include "formats/wav/ChunkWalk.h"
#include "formats/wav/WavFiles.h"
#include "formats/wav/WavReader.h"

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
    if (!fd.valid())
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
        fileio::forEachFileIndex(paths.size(), [&](qsizetype k) { keys[size_t(k)] = importRootKeyFromFile(paths[k]); });
        return keys;
    }
    const qsizetype nameStart = folder.size();
    fileio::forEachFileIndex(paths.size(),
                             [&](qsizetype k) { keys[size_t(k)] = rootKeyAt(folderFd.get(), paths[k].mid(nameStart)); });
    return keys;
}

RootKeyReads::RootKeyReads(QStringList paths) : m_paths(std::move(paths))
{
    m_reader = fileio::HelperThread::start([this] { m_keys = importRootKeysFromFiles(m_paths); });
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
