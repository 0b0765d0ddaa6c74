#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QFileDevice;
class QIODevice;

// What became of a WAV file handed to a writer. Anything but Done leaves the
// file exactly as it was.
enum class WavWriteResult {
    Done,
    NoFile,      // empty path, missing file or a folder
    NotWav,      // not RIFF/WAVE
    HasSmpl,     // the default smpl chunk is appended only where none is
    Malformed,   // the chunk walk does not reach the end of the file cleanly
    Locked,      // the file is not writable
    ReadFailed,  // the file could not be opened or read
    WriteFailed, // the new content could not be written
    NoKeyChunk,  // neither a smpl nor an inst chunk holds a root key field
    OutOfRange,  // the value to write lies outside its field's range
};

// What became of one file of a walk over many, with the system's reason of
// a WriteFailed.
struct WavWriteOutcome {
    WavWriteResult result = WavWriteResult::Done;
    QString reason;
};

// What a result means for the file, for a report to the user; empty for Done.
// The writers of a file by path below also give the system's reason of a
// WriteFailed to `reason` when it is given.
QString wavWriteProblem(WavWriteResult result);

namespace wav {
// The writers on devices: `in` open for reading; `out` (open for writing)
// receives the new file only when the result is Done.
WavWriteResult appendDefaultSmpl(QIODevice& in, QIODevice& out);
WavWriteResult reorderChunks(QIODevice& in, QIODevice& out, bool smplBeforeData);
// The root key into the last smpl chunk's unity note (32 bits) and the last
// inst chunk's unshifted note (8 bits); every other byte, the RIFF size and
// every chunk size stay. A chunk too short for its field is passed over.
WavWriteResult writeRootKey(QIODevice& in, QIODevice& out, qint64 key);
// The same fields patched in place in `file` (open for reading and writing,
// unbuffered): one positioned write per chunk, then the file is synced; the
// length and every other byte stay. A failed write puts back what it changed
// and gives the system's reason to `reason` when it is given.
WavWriteResult writeRootKeyInPlace(QFileDevice& file, qint64 key, QString* reason = nullptr);

class ByteReader;
class PendingSyncs;
// The same on the file at `path`, open for reading and writing as `fd` and
// read through `r`. The call owns `fd`: it is closed here, or by `syncs`
// once its data is synced. Without `syncs` the file is synced here and
// `outcome` is final; with it, the sync is left to `syncs`, and `outcome`
// is final once syncs.finish() has returned.
void writeRootKeyInPlace(int fd, const QString& path, const ByteReader& r, qint64 key, PendingSyncs* syncs,
                         WavWriteOutcome& outcome);

// One field of a root key written in place.
struct KeyPatch {
    qint64 pos = 0;
    QByteArray bytes; // written there
    QByteArray old;   // the bytes they replaced
};

// Files whose root key was patched in place, synced on a few threads while
// the caller goes on with the next file. A failed sync puts back the bytes
// that were changed and makes the file's outcome WriteFailed with the
// system's reason. Only a few files are held open at once: a hand-over
// waits while the window is full.
class PendingSyncs {
public:
    PendingSyncs();
    ~PendingSyncs(); // finishes
    PendingSyncs(const PendingSyncs&) = delete;
    PendingSyncs& operator=(const PendingSyncs&) = delete;

    // To be called before a file is read for its patch, with its device and
    // inode: when the file may have been handed over already (two paths to
    // one file), waits for the syncs, so that a put-back never undoes a
    // later patch.
    void beforePatch(quint64 device, quint64 inode);
    // Takes over `fd`, whose patches are written; `outcome` must outlive finish().
    void add(int fd, const QString& path, std::vector<KeyPatch> patches, WavWriteOutcome* outcome);
    // Returns when every file handed over is synced or put back, and closed.
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Tests only: makes the data sync of a patched file fail with the errno
// that `failure` gives for its path (0: no failure). An empty function ends it.
void setRootKeySyncFailureForTesting(std::function<int(const QString& path)> failure);
} // namespace wav

// Appends a smpl chunk with unity note 60 and no loops to a WAV file without
// one, and enlarges its RIFF size by 44. Only a file whose chunk walk ends
// exactly at its length is extended, so the walk always reaches the new chunk.
// The file is replaced as a whole or not at all.
WavWriteResult AddSMPLDummyHeaderToFile(const QString& path, QString* reason = nullptr);

// Rewrites a WAV file with its chunks in the order fmt, data, smpl, inst (or
// fmt, smpl, inst, data when smplBeforeData), acid, then the others in file
// order; odd chunks get a zero pad byte and the RIFF size is made true.
// A malformed file is refused; the file is replaced as a whole or not at all.
WavWriteResult WAVHeaderRichtigeReihenfolgeBringen(const QString& path, bool smplBeforeData,
                                                  QString* reason = nullptr);

// Writes a root key of 0..127 into the smpl and inst chunks of a WAV file in
// place (wav::writeRootKeyInPlace): no copy, hard links keep seeing the file.
// A malformed or locked file is refused untouched. A failed write gives the
// system's reason to `reason` when it is given.
WavWriteResult WriteRK(const QString& path, qint64 key, QString* reason = nullptr);
