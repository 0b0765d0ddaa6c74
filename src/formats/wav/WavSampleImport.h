#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "model/HelperThread.h"

#include <vector>

class Instrument;
class QIODevice;
struct Preferences;

// The import of sample files as zones, as the sample import window does it:
// the root key a WAV header gives a listed file, and the zones with their
// fine tune, sample end and loops read from the files' headers.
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
    HelperThread m_reader;
};

} // namespace wav

struct SampleImportOptions {
    qint64 veloLow = 0;
    qint64 veloHigh = 127;
    bool drumMode = false; // one-shot zones, no loops, no widening of key ranges
};

// One chosen file and the root key shown for it (-1: none shown, imported on 60).
struct SampleImportFile {
    QString fileName;
    qint64 rootKey = -1;
};

// Appends the zone for one file of the folder (a path ending in "/"): the
// root key (60 for -1), the velocities and drum mode of the options; the
// fine tune as prefs_importfinetune asks (read only when the file had a key),
// and with prefs_alwaysimportloopinfo the sample end and, outside drum mode,
// the first loop. A missing or unreadable file still gets its zone.
void makeImportedZone(Instrument& ins, const QString& folder, const SampleImportFile& file,
                      const SampleImportOptions& options, const Preferences& prefs);

// The whole import of the chosen files of one folder, in their order: into a
// new group "Import Group - n" when asked, with the offset path folded into
// the existing zones first (and emptied for an instrument without zones, as
// the new zones' folders are complete). When it made zones it names an
// unnamed instrument after the folder, widens the shown group's key ranges
// (not in drum mode), deselects every zone and redisplays. The update flag is
// clear again on every way out. Returns the number of zones made.
qint64 importSampleFiles(Instrument& ins, const QString& folder, const QList<SampleImportFile>& files,
                         bool intoNewGroup, const SampleImportOptions& options, const Preferences& prefs);
