#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "fileio/HelperThread.h"

#include <vector>

class QIODevice;

// The root key a WAV header gives a file the sample import lists.
namespace wav {

// The unity note of a RIFF/WAVE file's smpl chunk, the one that the header
// reader and the root-key writer take too; -1 when the file has none (or a
// note outside 0..127).
qint64 smplUnityNote(QIODevice& device);
class ByteReader;
qint64 smplUnityNote(const ByteReader& reader);
qint64 importRootKeyFromFile(const QString& path);
// importRootKeyFromFile of each path, in the paths' order.
std::vector<qint64> importRootKeysFromFiles(const QStringList& paths);

// importRootKeysFromFiles on threads of its own while the caller goes on;
// keys() waits for them (or, with no thread to be had, reads the keys
// itself). Going, it waits for them too.
class RootKeyReads {
public:
    explicit RootKeyReads(QStringList paths);
    ~RootKeyReads();
    RootKeyReads(const RootKeyReads&) = delete;
    RootKeyReads& operator=(const RootKeyReads&) = delete;

    const QStringList& paths() const { return m_paths; }
    // The keys in the order of paths(), once all are read.
    const std::vector<qint64>& keys();

private:
    const QStringList m_paths;
    std::vector<qint64> m_keys;
    bool m_read = false;
    fileio::HelperThread m_reader;
};

} // namespace wav
